/*
 * Climbs the sound engine's group tree from one group towards the root, gathering the groups
 * passed and picking the top one.
 */
#include "debug/dpsound/GroupChain.h"

#include "sound/GroupTree.h"

#include <algorithm>

namespace dpsound {

SGroupChain WalkGroupChain(zure::IGroupTree* tree, std::int32_t group)
{
    SGroupChain chain;
    chain.top = group;
    for (std::int32_t g = group;;) {
        const std::int32_t parent = tree ? tree->GetParentGroup(g) : -1;
        if (std::find(chain.groups.begin(), chain.groups.end(), g) != chain.groups.end())
            break;
        if (g == 0) {
            if (parent == -1)
                chain.groups.push_back(0);
            break;
        }
        chain.groups.push_back(g);
        if (parent == -1)
            break;
        // A parent of -1 has already left the loop, so it cannot become the top; 12 under 7 under
        // 3 gives 3.
        if (chain.top > 5 && parent <= 5)
            chain.top = parent;
        g = parent;
    }
    chain.groups.push_back(0);
    return chain;
}

} // namespace dpsound

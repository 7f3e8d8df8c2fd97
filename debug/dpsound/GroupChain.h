#pragma once

#include <cstdint>
#include <vector>

namespace zure {
class IGroupTree;
}

namespace dpsound {

// A channel's group with its ancestors up to the root, as the sound viewer
// shows it: the chain ends with 0, and the top is the first group of 5 or
// less met on the way up (the group itself when it is one), else the group.
struct SGroupChain {
    std::int32_t top = 0;
    std::vector<std::int32_t> groups;
};

// Parents come from the tree; without one (no sound system) every parent
// is -1 and the chain is the group and 0. A group met twice ends the walk
// with 0.
SGroupChain WalkGroupChain(zure::IGroupTree* tree, std::int32_t group);

} // namespace dpsound

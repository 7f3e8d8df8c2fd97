/*
 * Looks up part nodes and child names in an activity's tree, so that callers need not build paths
 * themselves; FindChildNode is FindNode applied below the children node.
 */
#include "parts/flat/activity/ActivityNodes.h"

#include "data/exfile/EXPath.h"
#include "foundation/common/EXReader.h"
#include "parts/flat/activity/ActivityKeys.h"

namespace partsengine::activitynodes {

std::vector<std::string> GetChildNames(IEXTreeReader* node)
{
    const common::CEXArrayReader names(common::CEXTreeReader(node).GetArray(activitykeys::kChildList));
    std::vector<std::string> out;
    const int count = names.GetCount();
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.push_back(names.GetString(i, ""));
    return out;
}

IEXTreeReader* FindNode(IEXTreeReader* node, const std::string& name)
{
    // GetTree takes a path, so a raw name such as "a.b" would be read as two steps.
    return node ? node->GetTree(exfile::MakeEXPathComponent(name).c_str()) : nullptr;
}

IEXTreeReader* FindChildNode(IEXTreeReader* node, const std::string& name)
{
    return FindNode(common::CEXTreeReader(node).GetTree(activitykeys::kChildren), name);
}

} // namespace partsengine::activitynodes

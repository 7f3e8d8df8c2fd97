#pragma once

#include <string>
#include <vector>

class IEXTreeReader;

// The part nodes of an activity file, shared by its reader and the restore.
namespace partsengine::activitynodes {

// The names of the node's "子パーツリスト", in order ("" for an element that
// is no string).
std::vector<std::string> GetChildNames(IEXTreeReader* node);

// The sub-node of the node's "子パーツ" named like the child; the whole name
// is one component, a "." in it included. Null when either is missing.
IEXTreeReader* FindChildNode(IEXTreeReader* node, const std::string& name);

// The node's sub-node of that name, looked up the same way.
IEXTreeReader* FindNode(IEXTreeReader* node, const std::string& name);

} // namespace partsengine::activitynodes

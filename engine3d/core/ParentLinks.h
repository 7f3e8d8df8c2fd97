#pragma once

#include <cstdint>
#include <vector>

namespace sealengine {

// Parent links of bones by index (-1 for a root; any other value outside
// the list counts as a root too). Every bone on a cycle of links becomes a
// root, so that every walk up a chain ends; links off a cycle stay. Linear
// in the number of bones.
void BreakParentCycles(std::vector<std::int32_t>& parents);

// The bones in an order that puts every bone after all of its ancestors,
// for links without cycles; roots and chains keep their index order where
// they can.
std::vector<std::int32_t> ParentsFirstOrder(const std::vector<std::int32_t>& parents);

} // namespace sealengine

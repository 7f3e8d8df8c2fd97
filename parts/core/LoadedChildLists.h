#pragma once

#include <cstdint>
#include <vector>

namespace partsengine {

class CGUIComponentList;

// The stored child lists of a list's parts, copied as a load reads them:
// the checks that run before the tree is linked walk these few compact
// arrays instead of the thousands of parts just made.
class CLoadedChildLists {
public:
    // Starts over, with room for the parts of a record.
    void Reset(std::size_t parts);
    // The part's child list, when the parts come by ascending number; a
    // part out of that order makes the copy take every part from the list
    // once the load is done (see TakeFromListIfUnordered).
    void Add(int number, const std::vector<std::int32_t>& children);
    // After a load whose records did not run by ascending number (a part
    // read twice, or out of turn): the child lists as the list now holds
    // them.
    void TakeFromListIfUnordered(const CGUIComponentList& list);

    // Whether every path down the child lists stays within maxDepth links
    // and none loops. Numbers without a part end a path.
    bool Within(int maxDepth) const;

private:
    // The place of a part's number, or -1.
    std::ptrdiff_t IndexOf(int number) const;

    // Ascending; the children of m_numbers[i] are m_children from
    // m_starts[i] to m_starts[i + 1].
    std::vector<int> m_numbers;
    std::vector<std::uint32_t> m_starts{0};
    std::vector<std::int32_t> m_children;
    bool m_unordered = false;
};

} // namespace partsengine

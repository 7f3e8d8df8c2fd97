/*
 * Packs the child lists of many parts into flat arrays and tests the depth of the tree they
 * describe. Reset comes first, then Add appends one part at a time, relying on ascending numbers
 * so that IndexOf can search them. An out-of-order number stops the copying, and
 * TakeFromListIfUnordered then rebuilds the arrays from the component list. It has to run before
 * Within, which would otherwise judge only the parts copied up to that point.
 */
#include "parts/core/LoadedChildLists.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"

#include <algorithm>

namespace partsengine {

void CLoadedChildLists::Reset(std::size_t parts)
{
    m_numbers.clear();
    m_numbers.reserve(parts);
    // One entry more than there are parts, so m_starts[i + 1] ends the children of the last part
    // too.
    m_starts.assign(1, 0);
    m_starts.reserve(parts + 1);
    m_children.clear();
    m_unordered = false;
}

void CLoadedChildLists::Add(int number, const std::vector<std::int32_t>& children)
{
    if (m_unordered)
        return;
    // An equal number counts as out of order as well: a part read twice would otherwise have two
    // entries.
    if (!m_numbers.empty() && number <= m_numbers.back()) {
        m_unordered = true;
        return;
    }
    m_numbers.push_back(number);
    m_children.insert(m_children.end(), children.begin(), children.end());
    m_starts.push_back(std::uint32_t(m_children.size()));
}

void CLoadedChildLists::TakeFromListIfUnordered(const CGUIComponentList& list)
{
    if (!m_unordered)
        return;
    // Also clears m_unordered; Add would ignore every part otherwise.
    Reset(list.GetCount());
    list.VisitComponents(
        [this](const CGUIComponent& part) { Add(part.GetNumber(), part.GetModel().GetChildNumbers()); });
}

std::ptrdiff_t CLoadedChildLists::IndexOf(int number) const
{
    // Numbers mostly run without gaps from the first one: a number's place
    // is tried there before it is searched for.
    const std::size_t guess = std::size_t(std::int64_t(number) - m_numbers.front());
    if (guess < m_numbers.size() && m_numbers[guess] == number)
        return std::ptrdiff_t(guess);
    const auto at = std::lower_bound(m_numbers.begin(), m_numbers.end(), number);
    return at != m_numbers.end() && *at == number ? at - m_numbers.begin() : -1;
}

bool CLoadedChildLists::Within(int maxDepth) const
{
    // Depth first without recursion: each part's height (the parts on the
    // longest path down from it) is found once; a part met again while it
    // is still on the path closes a loop.
    constexpr int kUnknown = 0;
    constexpr int kOnPath = -1;
    std::vector<int> heights(m_numbers.size(), kUnknown);
    struct SFrame {
        std::size_t index;
        std::uint32_t next;
        int height;
    };
    std::vector<SFrame> path;
    for (std::size_t top = 0; top < m_numbers.size(); ++top) {
        if (heights[top] != kUnknown)
            continue;
        heights[top] = kOnPath;
        path.push_back({top, m_starts[top], 1});
        while (!path.empty()) {
            SFrame& frame = path.back();
            if (frame.next == m_starts[frame.index + 1]) {
                // Copied out because pop_back ends the frame's life.
                const int height = frame.height;
                heights[frame.index] = height;
                path.pop_back();
                if (!path.empty())
                    path.back().height = std::max(path.back().height, height + 1);
                continue;
            }
            const std::ptrdiff_t child = IndexOf(m_children[frame.next++]);
            if (child < 0)
                continue;
            const int known = heights[std::size_t(child)];
            if (known == kUnknown) {
                // The path's size equals the links down to this child.
                if (int(path.size()) > maxDepth)
                    return false;
                heights[std::size_t(child)] = kOnPath;
                path.push_back({std::size_t(child), m_starts[std::size_t(child)], 1});
            } else if (known == kOnPath || int(path.size()) + known > maxDepth + 1) {
                return false;
            } else {
                frame.height = std::max(frame.height, known + 1);
            }
        }
    }
    return true;
}

} // namespace partsengine

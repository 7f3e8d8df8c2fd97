#pragma once

#include "parts/core/GUIComponentList.h"

#include <cstdint>
#include <vector>

namespace partsengine {

class CGUIComponent;

// A part's children found by number, kept while the list has made and
// deleted no part and the child numbers stay the same: the frame walks the
// tree twice or three times, and most trees do not change between frames.
class CKeptChildren {
public:
    // Before a walk: the children looked up again unless nothing changed.
    void Refresh(const CGUIComponentList& list, const std::vector<std::int32_t>& numbers)
    {
        if (!IsKept(list) || m_numbers != numbers)
            LookUp(list, numbers);
    }
    // The child of the number at the index, or null; looked up again when
    // the list or that number changed since Refresh (the walk itself may
    // change them).
    CGUIComponent* At(const CGUIComponentList& list, const std::vector<std::int32_t>& numbers,
                      std::size_t index) const
    {
        if (IsKept(list) && index < m_numbers.size() && m_numbers[index] == numbers[index])
            return m_parts[index];
        return Find(list, numbers[index]);
    }

private:
    bool IsKept(const CGUIComponentList& list) const
    {
        return m_list == &list && m_generation == list.GetGeneration();
    }
    void LookUp(const CGUIComponentList& list, const std::vector<std::int32_t>& numbers);
    static CGUIComponent* Find(const CGUIComponentList& list, int number) { return list.FindComponent(number); }

    const CGUIComponentList* m_list = nullptr;
    std::uint64_t m_generation = 0;
    std::vector<std::int32_t> m_numbers;
    std::vector<CGUIComponent*> m_parts;
};

} // namespace partsengine

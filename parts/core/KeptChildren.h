#pragma once

#include "parts/core/GUIComponentList.h"
#include "parts/core/ZSortData.h"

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
    // The same numbers while no part's child numbers changed anywhere (the
    // keys' epoch stayed) are not compared again.
    void Refresh(const CGUIComponentList& list, const std::vector<std::int32_t>& numbers)
    {
        if (IsKept(list) && IsUnchanged(numbers))
            return;
        if (!IsKept(list) || m_numbers != numbers)
            LookUp(list, numbers);
        m_source = &numbers;
        m_epoch = CZSortData::GetKeysEpoch();
    }
    // The child of the number at the index, or null; looked up again when
    // the list or that number changed since Refresh (the walk itself may
    // change them).
    CGUIComponent* At(const CGUIComponentList& list, const std::vector<std::int32_t>& numbers,
                      std::size_t index) const
    {
        if (IsKept(list) && index < m_numbers.size() && (IsUnchanged(numbers) || m_numbers[index] == numbers[index]))
            return m_parts[index];
        return Find(list, numbers[index]);
    }

private:
    bool IsKept(const CGUIComponentList& list) const
    {
        return m_list == &list && m_generation == list.GetGeneration();
    }
    // The numbers Refresh last saw as the kept ones, not written since.
    bool IsUnchanged(const std::vector<std::int32_t>& numbers) const
    {
        return m_source == &numbers && m_epoch == CZSortData::GetKeysEpoch();
    }
    void LookUp(const CGUIComponentList& list, const std::vector<std::int32_t>& numbers);
    static CGUIComponent* Find(const CGUIComponentList& list, int number) { return list.FindComponent(number); }

    const CGUIComponentList* m_list = nullptr;
    std::uint64_t m_generation = 0;
    // The numbers m_numbers were last found equal to, and the keys' epoch
    // then; null before.
    const std::vector<std::int32_t>* m_source = nullptr;
    std::uint64_t m_epoch = 0;
    std::vector<std::int32_t> m_numbers;
    std::vector<CGUIComponent*> m_parts;
};

} // namespace partsengine

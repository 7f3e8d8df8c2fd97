/*
 * Looks up each child number and keeps the list's generation with the results, so that a later
 * change of the list shows the pointers as outdated.
 */
#include "parts/core/KeptChildren.h"

namespace partsengine {

void CKeptChildren::LookUp(const CGUIComponentList& list, const std::vector<std::int32_t>& numbers)
{
    m_list = &list;
    m_generation = list.GetGeneration();
    m_numbers = numbers;
    m_parts.resize(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        m_parts[i] = list.FindComponent(numbers[i]);
}

} // namespace partsengine

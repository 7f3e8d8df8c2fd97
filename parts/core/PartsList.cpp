#include "parts/core/PartsList.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/MakeGUIComponent.h"

#include <algorithm>

namespace partsengine {

CPartsList::CPartsList(CGUIComponentList* list, int pageIndex) : m_base(pageIndex * kCapacity), m_list(list) {}

CPartsList::~CPartsList()
{
    DeleteAll();
}

std::vector<CPartsList::SSlot>::iterator CPartsList::LowerBound(int number)
{
    return std::lower_bound(m_slots.begin(), m_slots.end(), number,
                            [](const SSlot& slot, int n) { return slot.number < n; });
}

std::vector<CPartsList::SSlot>::const_iterator CPartsList::LowerBound(int number) const
{
    return std::lower_bound(m_slots.begin(), m_slots.end(), number,
                            [](const SSlot& slot, int n) { return slot.number < n; });
}

CGUIComponent* CPartsList::Find(int number) const
{
    const auto it = LowerBound(number);
    return it != m_slots.end() && it->number == number ? it->part : nullptr;
}

CGUIComponent* CPartsList::CreateComponent(int number)
{
    if (!Contains(number))
        return nullptr;
    auto it = LowerBound(number);
    if (it != m_slots.end() && it->number == number)
        return it->part;
    auto* part = new CGUIComponent(number, m_list, m_list->GetFactory(), nullptr);
    if (IEventObserver* observer = m_list->GetObserver())
        part->AddObserver(observer);
    m_slots.insert(it, SSlot{number, part});
    m_list->GetNumberAllocator().Reserve(number);
    if (IMakeGUIComponent* stack = m_list->GetControllerStack())
        stack->OnComponentCreated(part);
    return part;
}

bool CPartsList::DeleteComponent(int number)
{
    if (!Contains(number))
        return false;
    const auto it = LowerBound(number);
    if (it == m_slots.end() || it->number != number)
        return false;
    CGUIComponent* part = it->part;
    // The slot goes first: what the part's release does must not find it.
    m_slots.erase(it);
    if (IMakeGUIComponent* stack = m_list->GetControllerStack())
        stack->OnComponentDeleted(part);
    part->RemoveObserver(m_list->GetObserver());
    part->LeaveList();
    part->Release();
    m_list->ReleaseNumber(number);
    return true;
}

void CPartsList::DeleteAll()
{
    while (!m_slots.empty())
        DeleteComponent(m_slots.front().number);
}

void CPartsList::DeleteAllButLayerParts()
{
    std::vector<int> numbers;
    for (const SSlot& slot : m_slots) {
        if (!slot.part->IsLayerRoot() && !slot.part->IsSystemPart())
            numbers.push_back(slot.number);
    }
    DeleteNumbers(numbers);
}

void CPartsList::DeleteNumbers(const std::vector<int>& numbers)
{
    for (int number : numbers)
        DeleteComponent(number);
}

void CPartsList::ForEachComponent(const std::function<void(CGUIComponent*)>& function) const
{
    // A copy: the function may create or delete parts.
    std::vector<SSlot> slots = m_slots;
    for (const SSlot& slot : slots) {
        if (Find(slot.number) == slot.part)
            function(slot.part);
    }
}

void CPartsList::CollectNumbers(std::vector<int>& numbers) const
{
    for (const SSlot& slot : m_slots)
        numbers.push_back(slot.number);
}

} // namespace partsengine

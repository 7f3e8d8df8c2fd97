#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace partsengine {

class CGUIComponent;
class CGUIComponentList;

// One page of 10000 part numbers of a component list. Only occupied slots
// are stored: a page costs what it holds, not 10000 references.
class CPartsList {
public:
    static constexpr int kCapacity = 10000;

    CPartsList(CGUIComponentList* list, int pageIndex);
    virtual ~CPartsList();
    CPartsList(const CPartsList&) = delete;
    CPartsList& operator=(const CPartsList&) = delete;

    int GetBaseNumber() const { return m_base; }
    bool Contains(int number) const { return number >= m_base && number - m_base < kCapacity; }
    // Null for a free slot or a number of another page.
    CGUIComponent* Find(int number) const;
    // A new part in the free slot of the number; callers check the slot.
    CGUIComponent* CreateComponent(int number);
    // False when the number is outside the page or has no part.
    bool DeleteComponent(int number);
    void DeleteAll();
    void DeleteAllButLayerParts();
    void DeleteNumbers(const std::vector<int>& numbers);
    void ForEachComponent(const std::function<void(CGUIComponent*)>& function) const;
    void CollectNumbers(std::vector<int>& numbers) const;
    bool IsEmpty() const { return m_slots.empty(); }

private:
    // Occupied slots by number, ascending.
    struct SSlot {
        int number;
        CGUIComponent* part;
    };
    std::vector<SSlot>::iterator LowerBound(int number);
    std::vector<SSlot>::const_iterator LowerBound(int number) const;

    int m_base;
    std::vector<SSlot> m_slots;
    CGUIComponentList* m_list;
};

} // namespace partsengine

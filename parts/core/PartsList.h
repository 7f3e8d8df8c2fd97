#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace partsengine {

class CGUIComponent;
class CGUIComponentList;

// One page of 10000 part numbers of a component list.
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
    // The same for parts that may leave their trees unseen (see
    // CGUIComponentList::UnhangLeavingParts): each drops its child list and
    // parent number as it goes, and its children and parent keep theirs.
    void DeleteAllButLayerPartsUnhung();
    void DeleteNumbers(const std::vector<int>& numbers);
    void ForEachComponent(const std::function<void(CGUIComponent*)>& function) const;
    // Every part by ascending number, for a function that makes and deletes
    // no part (ForEachComponent takes the numbers first for those that do).
    template <class Function>
    void VisitComponents(Function&& function) const
    {
        VisitNumberedComponents([&function](int, CGUIComponent& part) { function(part); });
    }
    // The same with each part's number.
    template <class Function>
    void VisitNumberedComponents(Function&& function) const
    {
        for (int b = 0; b < kBlockCount; ++b) {
            const SBlock* block = m_blocks[b].get();
            if (!block)
                continue;
            for (int i = 0; i < kBlockSize; ++i) {
                if (CGUIComponent* part = block->slots[i])
                    function(m_base + b * kBlockSize + i, *part);
            }
        }
    }
    void CollectNumbers(std::vector<int>& numbers) const;
    bool IsEmpty() const { return m_count == 0; }
    int GetCount() const { return m_count; }

private:
    // The page's numbers in blocks of kBlockSize; a block exists only while
    // one of its numbers has a part, so a page holds what is occupied (and
    // its neighbours in the block), not 10000 references.
    static constexpr int kBlockSize = 100;
    static constexpr int kBlockCount = kCapacity / kBlockSize;
    struct SBlock {
        CGUIComponent* slots[kBlockSize] = {};
        int count = 0;
    };
    CGUIComponent** Slot(int number) const;
    // The part in the page's slot of the index (0 for the page's base
    // number); null for an empty slot or an index past the page.
    const CGUIComponent* PartAt(int index) const;
    // Asks for the lines the releases of the parts in the next slots will
    // write, each as far ahead as the part's steps need.
    void AskAheadForRelease(int index) const;
    // Lets go of the part in the slot of the number.
    void DeleteInSlot(CGUIComponent** slot, int number);
    int FirstNumber() const;

    int m_base;
    std::unique_ptr<SBlock> m_blocks[kBlockCount];
    int m_count = 0;
    CGUIComponentList* m_list;
};

} // namespace partsengine

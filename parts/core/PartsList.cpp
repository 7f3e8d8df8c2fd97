/*
 * Holds the parts of one range of 10000 numbers in blocks of 100 slots, which are allocated on
 * first use and freed with their last part. A number becomes an index by subtracting the page's
 * base, and the index splits into a block and a slot. Creation fills a slot and then tells the
 * owning list and its controller stack; deletion ends in DeleteInSlot, which undoes this in a
 * fixed order. Releasing a part can run other code, so the loops here look parts or blocks up
 * again after each deletion.
 */
#include "parts/core/PartsList.h"

#include "foundation/common/PrefetchLines.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/MakeGUIComponent.h"

#include <algorithm>

namespace partsengine {

CPartsList::CPartsList(CGUIComponentList* list, int pageIndex) : m_base(pageIndex * kCapacity), m_list(list) {}

// DeleteInSlot calls into m_list, so the list must still be usable when a page that holds parts is
// destroyed.
CPartsList::~CPartsList()
{
    DeleteAll();
}

CGUIComponent** CPartsList::Slot(int number) const
{
    if (!Contains(number))
        return nullptr;
    // On page 1, number 11234 gives index 1234, so block 12, slot 34. The returned pointer lies
    // inside the block and dangles once that block is freed.
    const int index = number - m_base;
    SBlock* block = m_blocks[index / kBlockSize].get();
    return block ? &block->slots[index % kBlockSize] : nullptr;
}

int CPartsList::FirstNumber() const
{
    for (int b = 0; b < kBlockCount; ++b) {
        if (const SBlock* block = m_blocks[b].get()) {
            for (int i = 0; i < kBlockSize; ++i) {
                if (block->slots[i])
                    return m_base + b * kBlockSize + i;
            }
        }
    }
    return -1;
}

const CGUIComponent* CPartsList::PartAt(int index) const
{
    // Only the upper end is tested, because AskAheadForRelease looks past the last slot; the index
    // must not be negative.
    if (index >= kCapacity)
        return nullptr;
    const SBlock* block = m_blocks[index / kBlockSize].get();
    return block ? block->slots[index % kBlockSize] : nullptr;
}

CGUIComponent* CPartsList::Find(int number) const
{
    CGUIComponent** slot = Slot(number);
    return slot ? *slot : nullptr;
}

CGUIComponent* CPartsList::CreateComponent(int number)
{
    if (!Contains(number))
        return nullptr;
    // A number already in use gives back its present part, with no counting and no notice to the
    // stack.
    if (CGUIComponent* existing = Find(number))
        return existing;
    const int index = number - m_base;
    std::unique_ptr<SBlock>& block = m_blocks[index / kBlockSize];
    if (!block)
        block = std::make_unique<SBlock>();
    auto* part = new CGUIComponent(number, m_list, m_list->GetFactory(), nullptr);
    if (IEventObserver* observer = m_list->GetObserver())
        part->AddObserver(observer);
    // The part is in its slot, counted and its number reserved before the stack hears of it, so
    // OnComponentCreated can already find it by number.
    block->slots[index % kBlockSize] = part;
    m_list->NoteMembershipChange();
    ++block->count;
    ++m_count;
    m_list->GetNumberAllocator().Reserve(number);
    if (IMakeGUIComponent* stack = m_list->GetControllerStack())
        stack->OnComponentCreated(part);
    return part;
}

bool CPartsList::DeleteComponent(int number)
{
    CGUIComponent** slot = Slot(number);
    if (!slot || !*slot)
        return false;
    DeleteInSlot(slot, number);
    return true;
}

void CPartsList::DeleteInSlot(CGUIComponent** slot, int number)
{
    // The slot must hold a part and belong to the number, since the block to count down is worked
    // out from the number alone.
    CGUIComponent* part = *slot;
    // The slot goes first: what the part's release does must not find it.
    *slot = nullptr;
    m_list->NoteMembershipChange();
    const int block = (number - m_base) / kBlockSize;
    // Freeing the block leaves the slot pointer dangling, so nothing below may use it.
    if (--m_blocks[block]->count == 0)
        m_blocks[block].reset();
    --m_count;
    // The stack is told while the part is still held; after Release the pointer must not be used.
    if (IMakeGUIComponent* stack = m_list->GetControllerStack())
        stack->OnComponentDeleted(part);
    part->RemoveObserver(m_list->GetObserver());
    part->LeaveList();
    part->Release();
    m_list->ReleaseNumber(number);
}

void CPartsList::DeleteAll()
{
    // Searching from the start each time also catches parts that a release creates or deletes on
    // this page.
    for (int number = FirstNumber(); number >= 0; number = FirstNumber())
        DeleteComponent(number);
}

void CPartsList::DeleteAllButLayerParts()
{
    // Deleting inside the visit could free the block being walked, so the numbers are gathered
    // first.
    std::vector<int> numbers;
    VisitComponents([&numbers](const CGUIComponent& part) {
        if (!part.IsLayerPart())
            numbers.push_back(part.GetNumber());
    });
    DeleteNumbers(numbers);
}

void CPartsList::DeleteAllButLayerPartsUnhung()
{
    for (int b = 0; b < kBlockCount; ++b) {
        // A block goes with its last part.
        for (int i = 0; i < kBlockSize && m_blocks[b]; ++i) {
            CGUIComponent** slot = &m_blocks[b]->slots[i];
            CGUIComponent* part = *slot;
            if (!part || part->IsLayerPart())
                continue;
            AskAheadForRelease(b * kBlockSize + i);
            // The links are cleared before DeleteInSlot, after which the part may be gone.
            CGUIModel& model = part->EditModel();
            model.EditChildNumbers().clear();
            model.parentNumber = 0;
            DeleteInSlot(slot, m_base + b * kBlockSize + i);
        }
    }
}

void CPartsList::AskAheadForRelease(int index) const
{
    // A scene let go of whole has mostly left the cache, and each block a
    // release writes is found through the one before it: each is asked for
    // a step after the block that names it.
    for (int step = 1; step <= CGUIComponent::kReleaseSteps; ++step) {
        // The step is also the distance: from index 40, slot 41 gets step 1 and slot 42 step 2, so
        // a part is asked for again as its turn nears.
        if (const CGUIComponent* part = PartAt(index + step))
            part->AskForReleaseLines(step);
    }
}

void CPartsList::DeleteNumbers(const std::vector<int>& numbers)
{
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // A scene let go of whole has mostly left the cache: the next part's
        // lines are asked for while this one goes.
        if (i + 1 < numbers.size()) {
            if (const CGUIComponent* next = Find(numbers[i + 1]))
                common::PrefetchLines<sizeof(CGUIComponent)>(next);
        }
        // The number is looked up again here, so one whose part has gone meanwhile is passed over.
        DeleteComponent(numbers[i]);
    }
}

void CPartsList::ForEachComponent(const std::function<void(CGUIComponent*)>& function) const
{
    // The numbers first: the function may create or delete parts.
    std::vector<int> numbers;
    numbers.reserve(static_cast<std::size_t>(m_count));
    CollectNumbers(numbers);
    // Parts created by the function are not visited, and those deleted before their turn are
    // skipped.
    for (int number : numbers) {
        if (CGUIComponent* part = Find(number))
            function(part);
    }
}

void CPartsList::CollectNumbers(std::vector<int>& numbers) const
{
    // Appends in ascending order without clearing what the vector already holds.
    for (int b = 0; b < kBlockCount; ++b) {
        if (const SBlock* block = m_blocks[b].get()) {
            for (int i = 0; i < kBlockSize; ++i) {
                if (block->slots[i])
                    numbers.push_back(m_base + b * kBlockSize + i);
            }
        }
    }
}

} // namespace partsengine

#pragma once

#include "vm/tarnvm/Page.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <cstdint>
#include <vector>

namespace tarnvm {

// One script array. At depth 0 the block holds the elements; at depth n > 0
// each element is the number of an array page of depth n - 1, so a
// multi-dimensional array is a tree of pages. Two-slot reference elements
// take two ints each (page, slot index); every other element one.
class CArrayPage : public CVarListPage, public IVMArray {
public:
    CArrayPage(CPageTable& table, std::int32_t number) : CVarListPage(pagekind::Array, true), m_table(table), m_number(number)
    {
    }

    void SetShape(std::int32_t elementType, std::int32_t structIndex, std::int32_t depth);
    std::int32_t GetElementType() const { return m_elementType; }
    std::int32_t GetStructIndex() const { return m_structIndex; }
    std::int32_t GetDepth() const { return m_depth; }
    std::int32_t GetSlotWidth() const { return m_slotWidth; }
    bool IsAllocated() const { return m_allocated; }

    // Shows the range message for an index outside the elements.
    bool CheckIndex(int index) const;

    int GetType() override;
    const char* GetStructName() override;
    int GetCount() override { return Count(); }
    int* GetIntPtr(int index) override;
    float* GetFloatPtr(int index) override;
    IString* GetString(int index) override;
    IVMStruct* GetStruct(int index) override;
    IVMArray* GetArray(int index) override;
    int GetPageNumberAt(int index) override;
    int GetRefIndexAt(int index) override;
    int GetPageNumber() override { return m_number; }
    bool SetInt(int index, int value) override;
    bool SetFloat(int index, float value) override;
    bool SetString(int index, const char* text) override;
    bool SetRef(int index, int page) override;
    bool SetRefSlot(int index, int page, int slot) override;
    bool Alloc(int count) override;
    bool Realloc(int count) override;
    bool Free() override;
    bool Insert(int index) override;
    bool Erase(int index) override;
    void Swap(int a, int b) override;

    int Count() const;
    // False when already allocated.
    bool Allocate(int count, bool construct);
    // Grows to `count` elements, each new one with its initial value.
    bool FillElements(int count, bool construct);
    bool Shrink(int count);
    bool ReleaseElement(int index);
    bool CopyFrom(CArrayPage& source);
    bool CopyFromIndices(CArrayPage& source, const std::vector<int>& indices);
    bool CopyElement(int index, CArrayPage& source, int sourceIndex);
    void SwapContents(CArrayPage& other);
    void UpdateSlotWidth();

    bool ReleaseContents() override;
    bool Save(CWriteFile& writer) const override;

protected:
    bool LoadRecord(CReadFile& reader, CPageArena* arena) override;

private:
    // The first int of element i.
    std::int32_t* Element(int index) { return Vars() + static_cast<std::ptrdiff_t>(index) * m_slotWidth; }
    bool IsValueArray() const;
    // Null unless the elements are structs of a struct the program has.
    const char* StructName() const;
    bool ResizeElements(int count);
    // Makes the initial value of the element at `index`; false when a page
    // could not be made (the element then holds nothing).
    bool MakeElement(int index, bool construct);
    bool HasInitialValue() const;
    // Releases a page an element held after it has left the block.
    bool ReleaseValue(std::int32_t value);
    template <class TCopy>
    bool CopyElements(CArrayPage& source, int count, TCopy sourceIndexOf);

    CPageTable& m_table;
    const std::int32_t m_number;
    std::int32_t m_elementType = -1;
    std::int32_t m_structIndex = -1;
    std::int32_t m_depth = 0;
    bool m_allocated = false;
    std::int32_t m_slotWidth = 1;
};

} // namespace tarnvm

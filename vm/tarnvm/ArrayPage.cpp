/*
 * Stores a script array as one block of 32-bit slots, one or two per element. Plain values lie in
 * the slots themselves; strings, structs, delegates and inner arrays lie there as numbers of pages
 * in the page table, on which the array holds a reference. The length is kept nowhere but follows
 * from the block's size. Growth reaches FillElements and MakeElement, while removal takes numbers
 * out of the block first and releases the pages afterwards. Because constructors and destructors
 * may run script that changes the same array, operations that make or release pages take a hold
 * and look positions up again after such calls.
 */
#include "vm/tarnvm/ArrayPage.h"

#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/PageLoad.h"
#include "vm/tarnvm/PageTable.h"

#include <climits>
#include <cstring>
#include <utility>

namespace tarnvm {

namespace {

// Types whose slot is the value itself: 0 is a complete initial value for them and dropping one
// releases nothing.
bool IsValueType(std::int32_t type)
{
    return type == typecode::Int || type == typecode::Float || type == typecode::Bool || type == typecode::Enum;
}

// Types that carry a struct name. The two reference types count here although their slots refer to
// a struct and do not own a fresh one.
bool IsStructElement(std::int32_t type)
{
    return type == typecode::Struct || type == typecode::RefStruct || type == typecode::StructSlotRef;
}

// "array.Insertでの配列確保に失敗しました"
constexpr const char* kInsertAllocFailed =
    "array.Insert\x82\xc5\x82\xcc\x94\x7a\x97\xf1\x8a\x6d\x95\xdb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "array.Insertでのメモリサイズ変更に失敗しました"
constexpr const char* kInsertResizeFailed = "array.Insert\x82\xc5\x82\xcc\x83\x81\x83\x82\x83\x8a\x83\x54\x83\x43\x83\x59"
                                            "\x95\xcf\x8d\x58\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "array.Eraseでのオブジェクト削除に失敗しました"
constexpr const char* kEraseReleaseFailed = "array.Erase\x82\xc5\x82\xcc\x83\x49\x83\x75\x83\x57\x83\x46\x83\x4e\x83\x67"
                                            "\x8d\xed\x8f\x9c\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "array.Eraseでのメモリサイズ変更に失敗しました"
constexpr const char* kEraseResizeFailed = "array.Erase\x82\xc5\x82\xcc\x83\x81\x83\x82\x83\x8a\x83\x54\x83\x43\x83\x59"
                                           "\x95\xcf\x8d\x58\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

} // namespace

// Changes the description, not the block. Count divides the block by the slot width, so the shape
// must be settled before there are elements: 24 bytes are six one-slot elements but three two-slot
// ones.
void CArrayPage::SetShape(std::int32_t elementType, std::int32_t structIndex, std::int32_t depth)
{
    m_elementType = elementType;
    m_structIndex = structIndex;
    m_depth = depth;
    UpdateSlotWidth();
}

void CArrayPage::UpdateSlotWidth()
{
    // The innermost type decides the width whatever the depth, so an array of arrays of two-slot
    // references also spends two slots on each inner array, with 0 put into the second.
    m_slotWidth = slottype::IsTwoSlotReference(m_elementType) ? 2 : 1;
}

int CArrayPage::Count() const
{
    return m_allocated ? static_cast<int>(Block().Size() / (4u * static_cast<unsigned>(m_slotWidth))) : 0;
}

bool CArrayPage::IsValueArray() const
{
    return m_depth == 0 && IsValueType(m_elementType);
}

// An unallocated array counts 0, so any index is reported here. Erase makes its own quiet test
// instead.
bool CArrayPage::CheckIndex(int index) const
{
    if (index >= 0 && index < Count())
        return true;
    return ReportOutOfRange("CArrayPage");
}

// The element type is that of the innermost elements; an array with further dimensions answers
// Array and hides it.
int CArrayPage::GetType()
{
    return m_depth > 0 ? typecode::Array : m_elementType;
}

const char* CArrayPage::GetStructName()
{
    return StructName();
}

const char* CArrayPage::StructName() const
{
    const CAinFile* program = m_table.GetProgram();
    // Null also covers an index that the current program does not know, such as the -1 left by
    // LoadRecord for an array without structs.
    if (!IsStructElement(m_elementType) || !program || m_structIndex < 0 ||
        static_cast<std::size_t>(m_structIndex) >= program->Structs().size())
        return nullptr;
    return program->Structs()[static_cast<std::size_t>(m_structIndex)].name.c_str();
}

// The pointer leads into the block, so it must not be kept across anything that resizes or
// releases the elements, script callbacks included.
int* CArrayPage::GetIntPtr(int index)
{
    if (!CheckIndex(index) || m_depth != 0 || !slottype::IsIntValue(m_elementType))
        return nullptr;
    return Element(index);
}

float* CArrayPage::GetFloatPtr(int index)
{
    if (!CheckIndex(index) || m_depth != 0 || m_elementType != typecode::Float)
        return nullptr;
    return reinterpret_cast<float*>(Element(index));
}

IString* CArrayPage::GetString(int index)
{
    if (!CheckIndex(index) || m_depth != 0 || m_elementType != typecode::String)
        return nullptr;
    return m_table.GetStringPage(*Element(index));
}

IVMStruct* CArrayPage::GetStruct(int index)
{
    if (!CheckIndex(index) || m_depth != 0 || m_elementType != typecode::Struct)
        return nullptr;
    return m_table.GetStructPage(*Element(index));
}

IVMArray* CArrayPage::GetArray(int index)
{
    if (!CheckIndex(index) || m_depth == 0)
        return nullptr;
    return m_table.GetArrayPage(*Element(index));
}

// The answer -1 has three meanings: a bad index, an element that is no page, or a reference to
// nothing. For a two-slot reference this is the first slot; GetRefIndexAt gives the second.
int CArrayPage::GetPageNumberAt(int index)
{
    if (!CheckIndex(index))
        return -1;
    if (m_depth > 0 || m_elementType == typecode::String || m_elementType == typecode::Struct ||
        m_elementType == typecode::Delegate || slottype::IsOneSlotReference(m_elementType) ||
        slottype::IsTwoSlotReference(m_elementType))
        return *Element(index);
    return -1;
}

int CArrayPage::GetRefIndexAt(int index)
{
    // 0 is also a valid slot number, so a caller cannot tell a refusal from the result alone.
    if (!CheckIndex(index) || m_depth != 0 || !slottype::IsTwoSlotReference(m_elementType))
        return 0;
    return Element(index)[1];
}

bool CArrayPage::SetInt(int index, int value)
{
    if (!CheckIndex(index) || m_depth != 0 || !slottype::IsIntValue(m_elementType))
        return false;
    *Element(index) = value;
    return true;
}

bool CArrayPage::SetFloat(int index, float value)
{
    if (!CheckIndex(index) || m_depth != 0 || m_elementType != typecode::Float)
        return false;
    std::memcpy(Element(index), &value, sizeof value);
    return true;
}

bool CArrayPage::SetString(int index, const char* text)
{
    if (!CheckIndex(index) || m_depth != 0 || m_elementType != typecode::String)
        return false;
    CStringPage* string = m_table.GetStringPage(*Element(index));
    return string && string->Assign(text);
}

// Takes a reference on the new page but overwrites the old number without releasing it, so an
// element that may hold a page needs ReleaseElement first, as in CopyElement. A negative page
// stores an empty reference and counts nothing.
bool CArrayPage::SetRef(int index, int page)
{
    if (!CheckIndex(index) || m_depth != 0 || !slottype::IsOneSlotReference(m_elementType))
        return false;
    if (page >= 0 && !m_table.AddRef(page))
        return false;
    *Element(index) = page;
    return true;
}

bool CArrayPage::SetRefSlot(int index, int page, int slot)
{
    if (!CheckIndex(index) || m_depth != 0 || !slottype::IsTwoSlotReference(m_elementType))
        return false;
    if (page >= 0 && !m_table.AddRef(page))
        return false;
    Element(index)[0] = page;
    Element(index)[1] = slot;
    return true;
}

// If a destructor run by Free fills the array again, Allocate finds it allocated and the call
// fails, leaving that new content alone.
bool CArrayPage::Alloc(int count)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    return Free() && Allocate(count, true);
}

// Keeps the elements both lengths share. From 3 to 5 it makes elements 3 and 4; from 3 to 1 it
// releases 2, then 1. A count below 1 leaves the array unallocated, whereas Shrink(0) would leave
// it allocated and empty.
bool CArrayPage::Realloc(int count)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    if (!m_allocated)
        return Alloc(count);
    const int current = Count();
    if (count < 1)
        return ReleaseContents();
    if (count == current)
        return true;
    return count > current ? FillElements(count, true) : Shrink(count);
}

bool CArrayPage::Free()
{
    return !m_allocated || ReleaseContents();
}

// Needs an unallocated array. A count of 0 or less succeeds and leaves it unallocated, since the
// flag is set in FillElements.
bool CArrayPage::Allocate(int count, bool construct)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    if (m_allocated)
        return false;
    Block().Resize(0);
    return count <= 0 || FillElements(count, construct);
}

bool CArrayPage::ResizeElements(int count)
{
    // The product needs 64 bits: 600,000,000 two-slot elements take 4,800,000,000 bytes, which
    // would wrap to 505,032,704 in 32 bits and pass the limit.
    const std::int64_t bytes = std::int64_t{count} * m_slotWidth * 4;
    if (count < 0 || bytes > INT_MAX)
        return false;
    return Block().Resize(static_cast<unsigned>(bytes));
}

bool CArrayPage::HasInitialValue() const
{
    if (m_depth > 0)
        return true;
    switch (m_elementType) {
    case typecode::Int:
    case typecode::Float:
    case typecode::Bool:
    case typecode::Enum:
    case typecode::String:
    case typecode::Struct:
    case typecode::Delegate:
        return true;
    default:
        return slottype::IsOneSlotReference(m_elementType) || slottype::IsTwoSlotReference(m_elementType);
    }
}

// Makes the page first and looks for its place afterwards. A failed creation still stores its
// negative number, which later releases skip, and returns false.
bool CArrayPage::MakeElement(int index, bool construct)
{
    std::int32_t value = 0;
    bool isPage = true;
    if (m_depth > 0) {
        value = m_table.NewArrayPage(m_elementType, m_structIndex, m_depth - 1);
    } else if (m_elementType == typecode::String) {
        value = m_table.NewStringPage();
    } else if (m_elementType == typecode::Struct) {
        value = m_table.NewStructPage(m_structIndex, construct);
    } else if (m_elementType == typecode::Delegate) {
        value = m_table.NewDelegatePage();
    } else {
        // An empty reference is -1 by design; without this flag the final test would take it for a
        // page that could not be made.
        isPage = false;
        if (slottype::IsOneSlotReference(m_elementType) || slottype::IsTwoSlotReference(m_elementType))
            value = -1;
    }
    // A constructor run above may have reshaped this very array; a page
    // without a place to go is given back.
    if (!m_allocated || index >= Count()) {
        if (isPage)
            ReleaseValue(value);
        return false;
    }
    // Fetched after the page was made, because a constructor may have resized the block and left
    // an earlier pointer stale.
    std::int32_t* element = Element(index);
    element[0] = value;
    if (m_slotWidth == 2)
        element[1] = 0;
    return !isPage || value >= 0;
}

bool CArrayPage::FillElements(int count, bool construct)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    const int old = Count();
    if (count <= old)
        return true;
    if (!HasInitialValue() || !ResizeElements(count))
        return false;
    // Must come before the loops: while it is false Count reads 0 and MakeElement gives back each
    // page it makes.
    m_allocated = true;
    // Everything new holds nothing until it is made, so that an early stop
    // leaves no value that could be taken for a page.
    const std::int32_t empty = IsValueArray() ? 0 : -1;
    for (int i = old; i < count; ++i) {
        std::int32_t* element = Element(i);
        element[0] = empty;
        if (m_slotWidth == 2)
            element[1] = 0;
    }
    for (int i = old; i < count; ++i) {
        // Stopping here keeps the new length. Growing from 2 to 5 and failing at 3 leaves element
        // 2 made and element 4 at -1.
        if (!IsValueArray() && !MakeElement(i, construct))
            return false;
    }
    return true;
}

// A negative number holds no page and counts as released.
bool CArrayPage::ReleaseValue(std::int32_t value)
{
    return value < 0 || m_table.Release(value);
}

// An index outside the array also counts as success, so callers rely on the setter that follows to
// check it. Of a two-slot reference just the page is cleared; SetRefSlot then writes both slots.
bool CArrayPage::ReleaseElement(int index)
{
    if (IsValueArray() || index < 0 || index >= Count())
        return true;
    // Out of the array before the release, which may run script code.
    const std::int32_t value = *Element(index);
    *Element(index) = -1;
    return ReleaseValue(value);
}

bool CArrayPage::Shrink(int count)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    const int old = Count();
    if (count < 0)
        return false;
    if (count >= old)
        return true;
    // The elements leave the block before their pages are released, so that
    // destructors run by the releases see a consistent array.
    std::vector<std::int32_t> released;
    if (!IsValueArray()) {
        released.reserve(static_cast<std::size_t>(old - count));
        for (int i = count; i < old; ++i)
            released.push_back(*Element(i));
    }
    ResizeElements(count);
    bool ok = true;
    // Last element first: from 5 to 2 the order is 4, 3, 2. The release stands left of the && so
    // that one failure does not skip the rest.
    for (auto value = released.rbegin(); value != released.rend(); ++value)
        ok = ReleaseValue(*value) && ok;
    return ok;
}

// Moves the whole block into a local before releasing, so destructors meet an unallocated array
// that they may fill again. Failed releases do not show in the result.
bool CArrayPage::ReleaseContents()
{
    if (!m_allocated)
        return true;
    const bool holdsPages = !IsValueArray();
    memory::CFastMemory elements;
    // Both are read before the swap, since Count reads 0 afterwards and a destructor may give the
    // array another shape.
    const int count = Count();
    const int width = m_slotWidth;
    Block().Swap(elements);
    m_allocated = false;
    if (holdsPages) {
        const auto* values = reinterpret_cast<const std::int32_t*>(elements.Data());
        // Steps by the width to reach the page numbers: three two-slot elements are read at slots
        // 4, 2 and 0.
        for (int i = count; i-- > 0;)
            ReleaseValue(values[static_cast<std::ptrdiff_t>(i) * width]);
    }
    // Keep the storage for the next allocation unless a cascade refilled
    // the array meanwhile.
    if (!m_allocated && Block().Size() == 0) {
        Block().Swap(elements);
        Block().Resize(0);
    }
    return true;
}

// An index equal to the count appends. Struct elements are requested with construct false, unlike
// those added by Alloc and Realloc.
bool CArrayPage::Insert(int index)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    if (!m_allocated) {
        // An unallocated array takes its first element whatever the index says.
        if (!Allocate(1, false))
            return usernotice::Error(kInsertAllocFailed);
        return true;
    }
    const int count = Count();
    if (index < 0 || index > count)
        return ReportOutOfRange("CArrayPage");
    if (!ResizeElements(count + 1))
        return usernotice::Error(kInsertResizeFailed);
    std::int32_t* at = Element(index);
    // Inserting at 1 into four elements moves three of them one place up.
    std::memmove(at + m_slotWidth, at, static_cast<std::size_t>(count - index) * m_slotWidth * 4);
    // The slot still shows the number that was just moved up; clearing it leaves that page with
    // one owner while the new one is made.
    at[0] = IsValueArray() ? 0 : -1;
    if (m_slotWidth == 2)
        at[1] = 0;
    // Inner arrays get an inner array, not a value of the innermost type.
    return IsValueArray() || MakeElement(index, false);
}

bool CArrayPage::Erase(int index)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    const int count = Count();
    if (index < 0 || index >= count)
        return false;
    // Removing the last remaining element leaves the array unallocated, not allocated with length
    // 0.
    if (count == 1) {
        Free();
        return true;
    }
    // Value arrays hand -1 to ReleaseValue, so that a plain number is never released as a page.
    const std::int32_t value = IsValueArray() ? -1 : *Element(index);
    std::int32_t* at = Element(index);
    std::memmove(at, at + m_slotWidth, static_cast<std::size_t>(count - index - 1) * m_slotWidth * 4);
    if (!ResizeElements(count - 1))
        return usernotice::Error(kEraseResizeFailed);
    // Comes after the resize, so a destructor already sees the shorter array.
    if (!ReleaseValue(value))
        return usernotice::Error(kEraseReleaseFailed);
    return true;
}

// Ownership moves with the numbers, so no reference count changes.
void CArrayPage::Swap(int a, int b)
{
    if (!CheckIndex(a) || !CheckIndex(b))
        return;
    std::int32_t* first = Element(a);
    std::int32_t* second = Element(b);
    for (int i = 0; i < m_slotWidth; ++i)
        std::swap(first[i], second[i]);
}

// Replaces the contents with count copies, element i coming from sourceIndexOf(i). The shapes must
// already agree, as none is taken over. A failure after the release does not bring the old
// elements back.
template <class TCopy>
bool CArrayPage::CopyElements(CArrayPage& source, int count, TCopy sourceIndexOf)
{
    // The elements are released before they are copied, so the source
    // must be another array.
    if (&source == this)
        return false;
    const CPageTable::CCopyScope walk(m_table);
    if (!walk.Allowed() || source.m_elementType != m_elementType || source.m_depth != m_depth)
        return false;
    const CPageTable::CHold hold(m_table, m_number, this);
    const CPageTable::CHold holdSource(m_table, source.m_number, &source);
    ReleaseContents();
    // Elements are made without construction because CopyElement fills them next. This also fails
    // if the release above led to the array being filled again.
    if (!Allocate(count, false))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!CopyElement(i, source, sourceIndexOf(i)))
            return false;
    }
    return true;
}

// Copying an array onto itself succeeds without touching it, while CopyElements would refuse.
bool CArrayPage::CopyFrom(CArrayPage& source)
{
    if (&source == this)
        return true;
    const int count = source.Count();
    // This side is then a value array too, so the release runs no script and one memory copy does
    // the work of the element loop.
    if (source.IsValueArray() && source.m_elementType == m_elementType && m_depth == 0) {
        ReleaseContents();
        if (!Allocate(count, false))
            return false;
        if (count > 0)
            std::memcpy(Vars(), source.Vars(), static_cast<std::size_t>(count) * m_slotWidth * 4);
        return true;
    }
    return CopyElements(source, count, [](int i) { return i; });
}

// Indices may repeat or come in any order: 4, 0, 4 gives three elements, the first and last being
// separate copies where elements own pages. An index outside the source fails the call partway.
bool CArrayPage::CopyFromIndices(CArrayPage& source, const std::vector<int>& indices)
{
    if (indices.size() > INT_MAX)
        return false;
    return CopyElements(source, static_cast<int>(indices.size()),
                        [&indices](int i) { return indices[static_cast<std::size_t>(i)]; });
}

// Strings, structs, delegates and inner arrays are copied into the page the target element already
// has, so it must have been made before. References share the source's page and add to its count.
bool CArrayPage::CopyElement(int index, CArrayPage& source, int sourceIndex)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    if (sourceIndex < 0 || sourceIndex >= source.Count())
        return false;
    const std::int32_t* from = source.Element(sourceIndex);
    if (m_depth > 0) {
        CArrayPage* inner = index < Count() && index >= 0 ? m_table.GetArrayPage(*Element(index)) : nullptr;
        CArrayPage* sourceInner = m_table.GetArrayPage(from[0]);
        // Recurses one dimension down, until CopyFrom reaches arrays of depth 0.
        return inner && sourceInner && inner->CopyFrom(*sourceInner);
    }
    const bool inside = index >= 0 && index < Count();
    switch (m_elementType) {
    case typecode::String: {
        CStringPage* to = inside ? m_table.GetStringPage(*Element(index)) : nullptr;
        CStringPage* text = m_table.GetStringPage(from[0]);
        return to && text && to->Assign(text->Text());
    }
    case typecode::Struct: {
        CStructPage* to = inside ? m_table.GetStructPage(*Element(index)) : nullptr;
        CStructPage* object = m_table.GetStructPage(from[0]);
        return to && object && to->CopyFrom(object);
    }
    case typecode::Delegate: {
        CDelegatePage* to = inside ? m_table.GetDelegatePage(*Element(index)) : nullptr;
        CDelegatePage* entries = m_table.GetDelegatePage(from[0]);
        // Cleared first, or the source's entries would be added to those already there.
        return to && entries && to->Clear() && to->AppendFrom(*entries);
    }
    default:
        break;
    }
    if (slottype::IsTwoSlotReference(m_elementType)) {
        // Both slots are read before ReleaseElement, whose destructors may change the source and
        // make the pointer stale.
        const std::int32_t page = from[0];
        const std::int32_t slot = from[1];
        return ReleaseElement(index) && SetRefSlot(index, page, slot);
    }
    if (slottype::IsOneSlotReference(m_elementType)) {
        const std::int32_t page = from[0];
        return ReleaseElement(index) && SetRef(index, page);
    }
    if (inside)
        *Element(index) = from[0];
    return true;
}

// The block means nothing without its shape and allocated flag, so these travel with it, and each
// width is worked out again from the new type.
void CArrayPage::SwapContents(CArrayPage& other)
{
    SwapPageMemory(*this, other);
    std::swap(m_depth, other.m_depth);
    std::swap(m_elementType, other.m_elementType);
    std::swap(m_structIndex, other.m_structIndex);
    std::swap(m_allocated, other.m_allocated);
    UpdateSlotWidth();
    other.UpdateSlotWidth();
}

bool CArrayPage::LoadRecord(CReadFile& reader, CPageArena* arena)
{
    // Reference count, depth and element type; the struct name; whether
    // allocated and the block's size.
    std::int32_t head[3];
    std::string_view structName;
    std::int32_t tail[2];
    if (!reader.ReadInt32s(head, 3) || !SetLoadedRefCount(head[0]) || !reader.ReadStringView(structName) ||
        !reader.ReadInt32s(tail, 2) || head[1] < 0)
        return false;
    m_depth = head[1];
    m_elementType = head[2];
    // Most arrays hold no structs: their empty name needs no program.
    const CAinFile* program = structName.empty() ? nullptr : m_table.GetProgram();
    // The record names the struct and the index is looked up again, so it follows the program now
    // loaded and not the one that saved.
    m_structIndex = program ? program->FindStructIndex(structName) : -1;
    m_allocated = tail[0] == 1;
    // Count depends on this width, so it must follow the loaded element type.
    UpdateSlotWidth();
    return LoadSizedBlock(reader, tail[1], arena);
}

// Must keep the order in which LoadRecord reads. A missing struct name is written as an empty one,
// which loads as index -1, and the first failed write ends the record.
bool CArrayPage::Save(CWriteFile& writer) const
{
    const char* structName = StructName();
    return SaveHead(writer) && writer.WriteInt32(m_depth) && writer.WriteInt32(m_elementType) &&
           writer.WriteString(structName ? structName : "") && writer.WriteInt32(m_allocated ? 1 : 0) &&
           SaveBlock(writer);
}

} // namespace tarnvm

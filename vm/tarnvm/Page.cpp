/*
 * Holds what the machine's pages share, a byte block with a kind and a reference count, and the
 * variable lists laid over such blocks as 32-bit slots. Setting up a list fills slots with a plain
 * zero, -1 for nothing, or the number of a page made in the page table; releasing walks the slots
 * backwards and gives those pages back. The variable descriptions tell which slots hold pages, so
 * a page must be released with the same list it was set up with.
 */
#include "vm/tarnvm/Page.h"

#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/PageArena.h"
#include "vm/tarnvm/PageTable.h"

#include <cstring>
#include <string>

namespace tarnvm {

bool ReportOutOfRange(const char* pageClass)
{
    // "データ範囲外のアクセス【 %s 】"
    std::string text = "\x83\x66\x81\x5b\x83\x5e\x94\xcd\x88\xcd\x8a\x4f\x82\xcc\x83\x41\x83\x4e\x83\x5a\x83\x58\x81\x79 ";
    text += pageClass;
    text += " \x81\x7a";
    return usernotice::Error(text);
}

CPage::CPage(std::int32_t kind, bool plainMembers) : m_kind(kind), m_plainMembers(plainMembers) {}

CPage::~CPage() = default;

int CPage::GetByteSize() const
{
    return static_cast<int>(m_block.Size());
}

IMemory* CPage::GetMemoryInterface()
{
    // Made on first use and then kept, so later calls return the same view. The page owns it, and
    // the pointer must not outlive the page.
    if (!m_memoryView)
        m_memoryView = std::make_unique<CRecycleMemoryWrapper>(m_block);
    return m_memoryView.get();
}

bool CPage::SaveHead(CWriteFile& writer) const
{
    return writer.WriteInt32(m_kind) && writer.WriteInt32(m_refCount);
}

bool CPage::SaveBlock(CWriteFile& writer) const
{
    const int size = static_cast<int>(m_block.Size());
    // The size goes ahead of the bytes, so a reader can size its block before filling it.
    return writer.WriteInt32(size) && writer.Write(m_block.Data(), size);
}

bool CPage::SizeLoadedBlock(unsigned size, CPageArena* arena)
{
    // Large blocks are few, and would keep the arena's memory when freed
    // early; they stay on the heap.
    constexpr unsigned kLargestPooledBlock = 1024;
    // Only a block without storage of its own may borrow from the arena; one that already has
    // capacity is resized in place of that.
    if (!arena || size == 0 || size > kLargestPooledBlock || m_block.Capacity() > 0)
        return m_block.Resize(size);
    auto* storage = static_cast<std::uint8_t*>(arena->Allocate(size));
    if (!storage)
        return false;
    m_block.Borrow(storage, size);
    return true;
}

bool CVarListPage::GetVar(int index, std::int32_t& out) const
{
    // As unsigned, an index of -1 becomes 4294967295, so one comparison refuses both negative and
    // too large indexes.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(GetVarCount()))
        return false;
    out = Vars()[index];
    return true;
}

bool CVarListPage::SetVar(int index, std::int32_t value)
{
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(GetVarCount()))
        return false;
    Vars()[index] = value;
    return true;
}

SArrayShape GetArrayShape(const CObjType& type)
{
    const CObjType* element = &type;
    while ((element->GetTypeCode() == typecode::Array || element->GetTypeCode() == typecode::RefArray) &&
           element->GetSubTypeCount() > 0)
        element = &element->GetSubType(0);
    const std::int32_t depth = type.GetArrayDepth();
    // Compilers keep the struct of struct elements on the element type;
    // an index on the array type itself is the fallback.
    std::int32_t structIndex = element->GetTypeIndex();
    if (structIndex < 0)
        structIndex = type.GetTypeIndex();
    // An array of int has depth 0 and an array of arrays of int depth 1; the -1 of a type that is
    // not an array is raised to 0.
    return {element->GetTypeCode(), structIndex, depth < 0 ? 0 : depth};
}

bool CreateInitialValue(std::int32_t& slot, const SVariable& variable, CPageTable& table, bool construct)
{
    const std::int32_t type = variable.type.GetTypeCode();
    if (slottype::IsPlain(type) || IsReferenceTypeCode(type)) {
        // Plain values start at 0. References start at -1, since 0 could be taken for a page
        // number.
        slot = slottype::IsPlain(type) ? 0 : -1;
        return true;
    }
    switch (type) {
    case typecode::String:
        slot = table.NewStringPage();
        break;
    case typecode::Struct:
        slot = table.NewStructPage(variable.type.GetTypeIndex(), construct);
        break;
    case typecode::Delegate:
        slot = table.NewDelegatePage();
        break;
    case typecode::Array: {
        const SArrayShape shape = GetArrayShape(variable.type);
        slot = table.NewArrayPage(shape.elementType, shape.structIndex, shape.depth);
        break;
    }
    default:
        return false;
    }
    // A negative number from the table means that the page could not be made.
    return slot >= 0;
}

bool InitVarList(CVarListPage& page, const std::vector<SVariable>& variables, CPageTable& table, bool construct,
                 int localArgumentCount)
{
    const std::size_t count = variables.size();
    // 0x3FFFFFFF slots take 0xFFFFFFFC bytes, the most that fits in 32 bits; one slot more would
    // wrap the size to 0.
    if (count > 0x3FFFFFFF || !page.Block().Resize(static_cast<unsigned>(count * 4)))
        return false;
    // Every slot starts empty, so that an undo after a failure releases
    // only what was made.
    for (std::size_t i = 0; i < count; ++i)
        page.Vars()[i] = -1;
    // A negative argument count marks a list that does not belong to a function's locals, and then
    // no slot is skipped.
    const bool local = localArgumentCount >= 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t type = variables[i].type.GetTypeCode();
        if (local && type == typecode::Struct)
            continue;
        // Page-holding arguments are left at -1 too. With an argument count of 2, a string in slot
        // 1 gets no page here, while one in slot 2 does.
        if (local && static_cast<int>(i) < localArgumentCount &&
            (type == typecode::String || type == typecode::Delegate || type == typecode::Array))
            continue;
        std::int32_t value = -1;
        const bool made = CreateInitialValue(value, variables[i], table, construct);
        page.Vars()[i] = value;
        if (made)
            continue;
        // Undoes the slots before the failed one, newest first: a failure at 3 visits 2, 1 and 0,
        // and a failure at 0 visits none. Skipped slots still hold -1 and are passed over.
        for (std::size_t j = i; j-- > 0;) {
            if (slottype::HoldsPage(variables[j].type.GetTypeCode()) && page.Vars()[j] >= 0) {
                table.Release(page.Vars()[j]);
                page.Vars()[j] = -1;
            }
        }
        page.Vars()[i] = -1;
        return false;
    }
    return true;
}

bool ReleaseVarPages(const std::vector<SVariable>& variables, CVarListPage& page, CPageTable& table)
{
    for (std::size_t i = variables.size(); i-- > 0;) {
        const std::int32_t type = variables[i].type.GetTypeCode();
        if (slottype::IsPlain(type))
            continue;
        // A type that is neither plain nor page-holding stops the walk, with the slots after it
        // already released and those before it untouched.
        if (!slottype::HoldsPage(type))
            return false;
        // A damaged image may hold fewer slots than variables; those hold
        // nothing. Read afresh each time: a destructor run by an earlier
        // release may have written here.
        std::int32_t value = -1;
        if (!page.GetVar(static_cast<int>(i), value) || value == -1)
            continue;
        if (!table.Release(value))
            return false;
        // Marked empty after the release, so a second pass over the page does not release the same
        // number twice.
        page.SetVar(static_cast<int>(i), -1);
    }
    return true;
}

void SwapPageMemory(CPage& a, CPage& b)
{
    // Only the blocks change places; kind and reference count stay with their pages, so the two
    // should share a layout.
    a.Block().Swap(b.Block());
}

} // namespace tarnvm

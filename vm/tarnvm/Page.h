#pragma once

#include "foundation/memory/FastMemory.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/RecycleMemoryWrapper.h"

#include <cstdint>
#include <memory>
#include <vector>

class IMemory;

namespace tarnvm {

class CPageArena;
class CPageTable;
class CReadFile;
class CWriteFile;
struct SVariable;

namespace pagekind {
inline constexpr std::int32_t Global = 0;
inline constexpr std::int32_t Local = 1;
inline constexpr std::int32_t String = 2;
inline constexpr std::int32_t Array = 3;
inline constexpr std::int32_t Struct = 4;
inline constexpr std::int32_t Delegate = 5;
} // namespace pagekind

// Slot type classes shared by every page that holds typed slots. Asked for
// every variable of every call, so they are kept inline.
namespace slottype {
// Int, bool and enum.
constexpr bool IsIntValue(std::int32_t type)
{
    return type == typecode::Int || type == typecode::Bool || type == typecode::Enum;
}
// Values held in the slot itself (the hidden index half of a two-slot
// reference included).
constexpr bool IsPlain(std::int32_t type)
{
    return type == typecode::Slot || type == typecode::Float || type == typecode::Plain || IsIntValue(type);
}
// Slots naming a page that they hold one reference to (-1: none).
constexpr bool HoldsPage(std::int32_t type)
{
    return type == typecode::String || type == typecode::Struct || type == typecode::Delegate ||
           type == typecode::Array || IsReferenceTypeCode(type);
}
// References into another page's slot: page number, then slot index.
constexpr bool IsTwoSlotReference(std::int32_t type)
{
    return type == typecode::RefInt || type == typecode::RefFloat || type == typecode::RefBool ||
           type == typecode::StructSlotRef || type == typecode::RefEnum;
}
// References to a whole string, struct or delegate page.
constexpr bool IsOneSlotReference(std::int32_t type)
{
    return type == typecode::RefString || type == typecode::RefStruct || type == typecode::RefDelegate;
}
} // namespace slottype

// Shows "データ範囲外のアクセス【 <class> 】"; always false.
bool ReportOutOfRange(const char* pageClass);

// Every script value larger than a word. The table owns the pages and
// counts their references; the block holds the kind's payload.
class CPage {
public:
    // `plainMembers`: the page class's own members hold nothing on the heap.
    explicit CPage(std::int32_t kind, bool plainMembers = false);
    virtual ~CPage();
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    // Run at the last release while the page is still in the table; false
    // keeps the page alive.
    virtual bool ReleaseContents() = 0;
    // The page record after its kind, starting with the reference count.
    // Small blocks are placed in the arena when one is given.
    bool Load(CReadFile& reader, CPageArena* arena = nullptr) { return LoadRecord(reader, arena); }
    // The whole page record, kind first.
    virtual bool Save(CWriteFile& writer) const = 0;
    virtual int GetByteSize() const;

    std::int32_t GetKind() const { return m_kind; }
    std::int32_t GetRefCount() const { return m_refCount; }

    // The block as an IMemory, made on first use; the caller gets no
    // reference and must not keep it past the page's life.
    IMemory* GetMemoryInterface();

    memory::CFastMemory& Block() { return m_block; }
    const memory::CFastMemory& Block() const { return m_block; }

protected:
    virtual bool LoadRecord(CReadFile& reader, CPageArena* arena) = 0;
    bool SaveHead(CWriteFile& writer) const;
    // The load helpers are inline (PageLoad.h): an image holds a page record
    // every few bytes.
    inline bool LoadRefCount(CReadFile& reader);
    // Takes the reference count as read; false for one below 1.
    bool SetLoadedRefCount(std::int32_t count)
    {
        // A page without references would have been freed; one in an image
        // is damage, and holding it would free it in the middle of an
        // operation.
        m_refCount = count;
        return count >= 1;
    }
    // int32 byte size, then the bytes; a size of 0 or less leaves the block
    // empty.
    bool SaveBlock(CWriteFile& writer) const;
    inline bool LoadBlock(CReadFile& reader, CPageArena* arena);
    // The same once the size is read.
    inline bool LoadSizedBlock(CReadFile& reader, std::int32_t size, CPageArena* arena);
    // Sizes the block for a record being loaded, in the arena when one is
    // given and the size is small.
    bool SizeLoadedBlock(unsigned size, CPageArena* arena);

private:
    friend class CPageTable;
    friend class CStringPageStore;
    friend struct SPageDelete;

    // Nothing of the page is on the heap: an arena page of this kind can go
    // with its arena without being destroyed.
    bool HoldsNoHeap() const
    {
        return m_plainMembers && !m_memoryView && (m_block.IsBorrowed() || !m_block.Data());
    }

    // As if new, keeping a block of up to `keepCapacity` bytes. Run for
    // every page a call leaves, so it stays inline.
    void Recycle(unsigned keepCapacity)
    {
        m_refCount = 1;
        m_releasing = false;
        m_holds = 0;
        m_memoryView.reset();
        // Borrowed storage goes with its arena at the next load, which a
        // page kept for reuse outlives.
        if (m_block.Capacity() > keepCapacity || m_block.IsBorrowed()) {
            memory::CFastMemory none;
            m_block.Swap(none);
        }
        m_block.Resize(0);
    }

    // The words first and the small fields together: every script string
    // is one of these, so its size is what a script's strings take.
    std::unique_ptr<CRecycleMemoryWrapper> m_memoryView;
    memory::CFastMemory m_block;
    const std::int32_t m_kind;
    std::int32_t m_refCount = 1;
    // Set while the last release runs, so that a cascade that comes back to
    // this page fails instead of freeing it twice.
    bool m_releasing = false;
    // Where the page's storage lives: on the heap; in the table's arena
    // (CPageTable::Parse), freed with the arena and not with the page; or
    // in the table's string store, which takes the page back for reuse.
    enum class EStorage : std::uint8_t { Heap, Arena, Store };
    EStorage m_storage = EStorage::Heap;
    const bool m_plainMembers;
    // Operations in progress on the page (CPageTable::CHold): until they
    // end, no release may free it.
    int m_holds = 0;
};

// Gives a page made by a string store back to it.
void ReturnStoredPage(CPage* page);

// Frees a page made on the heap; a page made in an arena is only
// destroyed, its storage going with the arena, and one made by a string
// store goes back to the store.
struct SPageDelete {
    void operator()(CPage* page) const
    {
        switch (page->m_storage) {
        case CPage::EStorage::Arena:
            // An image's pages mostly hold nothing on the heap; those need
            // no destructor (their storage goes with the arena).
            if (!page->HoldsNoHeap())
                page->~CPage();
            break;
        case CPage::EStorage::Store:
            ReturnStoredPage(page);
            break;
        case CPage::EStorage::Heap:
            delete page;
            break;
        }
    }
};
using CPagePtr = std::unique_ptr<CPage, SPageDelete>;

// A page whose block is an array of 32-bit slots.
class CVarListPage : public CPage {
public:
    using CPage::CPage;

    int GetVarCount() const { return static_cast<int>(Block().Size() / 4); }
    bool GetVar(int index, std::int32_t& out) const;
    std::int32_t GetVarUnchecked(int index) const { return Vars()[index]; }
    bool SetVar(int index, std::int32_t value);

    std::int32_t* Vars() { return reinterpret_cast<std::int32_t*>(Block().Data()); }
    const std::int32_t* Vars() const { return reinterpret_cast<const std::int32_t*>(Block().Data()); }
};

// The innermost element type of an array type, and how many array
// dimensions lie below the outermost one.
struct SArrayShape {
    std::int32_t elementType;
    std::int32_t structIndex;
    std::int32_t depth;
};
SArrayShape GetArrayShape(const CObjType& type);

// The initial slot value of a variable by its type; false (the slot holding
// -1) when a page could not be made, false with the slot untouched for a
// type without an initial value.
bool CreateInitialValue(std::int32_t& slot, const SVariable& variable, CPageTable& table, bool construct);

// Gives every slot of a variable-list page its variable's initial value,
// sizing the block to one slot per variable. Local pages leave struct
// variables, and string, delegate and array arguments, at -1 (the call
// fills arguments in). On failure the pages made so far are released again.
bool InitVarList(CVarListPage& page, const std::vector<SVariable>& variables, CPageTable& table, bool construct,
                 int localArgumentCount = -1);

// Releases, from the last variable to the first, every page the slots hold;
// a released slot becomes -1. Stops with false at a variable of an unknown
// type or at a failed release.
bool ReleaseVarPages(const std::vector<SVariable>& variables, CVarListPage& page, CPageTable& table);

// Exchanges the two pages' blocks.
void SwapPageMemory(CPage& a, CPage& b);

} // namespace tarnvm

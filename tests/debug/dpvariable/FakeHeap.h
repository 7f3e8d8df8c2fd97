/*
 * Plays the virtual machine for the variable viewer's tests without running any script. A test
 * adds pages, fills the public lists and stacks, and passes the object on as an IVM;
 * QueryInterface then leads to the three debug views, which are bases of this one object and read
 * the same data. Lookups by page go through Find and lookups by index through InRange, so a bad
 * number gives -1, 0 or null instead of reading past the end. AddRef and Release count nothing:
 * the heap belongs to the test that declares it and must outlive its users.
 */
#pragma once

#include "debug/debugfile/ObjectType.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/Memory.h"
#include "vm/tarnvm/VMInterfaces.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dpvariabletest {

// A page heap laid out by hand behind the machine's three debug views, for
// counts and references no script would make on purpose (leaks, pages a
// delegate holds). Stacks list their top first.
class CFakeHeap final : public IVM, public IVMDebug, public IVMDebugPage, public IVMDebugAinFile {
public:
    // The kinds are 0 globals, 1 a function's locals, 2 a string, 3 an array, 4 a struct and 5 a
    // delegate. The views answer function and thisPage for kind 1 only, structType for kind 4, and
    // elementType, depth and arrayStruct for kind 3; a field set on another kind of page reads as
    // -1.
    struct SPage {
        int kind = -1;
        int refCount = 1;
        // One 32-bit value per slot. A string page packs its text into them, with the first
        // character in the low byte on a little-endian machine.
        std::vector<std::int32_t> slots = {};
        int function = -1;
        int structType = -1;
        int elementType = -1;
        int depth = -1;
        int arrayStruct = -1;
        int thisPage = -1;
    };
    struct SVariable {
        // A negative code stands for a variable whose type cannot be had: the type getters then
        // return null, while its name is still given.
        int type;
        std::string name;
    };
    // The position in functions is the function's number, and its locals are listed in the order
    // of the slots on its page.
    struct SFunction {
        std::string name;
        std::vector<SVariable> locals;
    };
    struct SStruct {
        std::string name;
        std::vector<SVariable> members;
    };

    // Page number of the new page.
    int Add(SPage page)
    {
        // Each page is allocated on its own, so a memory view lent out earlier stays valid when
        // the vector grows.
        m_pages.push_back(std::make_unique<SStored>());
        m_pages.back()->page = std::move(page);
        // The slots are copied into the view here, so a later change to page.slots would not be
        // seen through GetPageMemory.
        m_pages.back()->memory.Set(m_pages.back()->page.slots);
        return static_cast<int>(m_pages.size()) - 1;
    }
    // A page number with no page.
    int AddHole()
    {
        m_pages.push_back(nullptr);
        return static_cast<int>(m_pages.size()) - 1;
    }
    // Does not go through Find: the number must come from Add, not from AddHole, or this
    // dereferences a null pointer.
    void SetRefCount(int page, int count) { m_pages[static_cast<std::size_t>(page)]->page.refCount = count; }

    std::vector<SVariable> globals;
    std::vector<SFunction> functions;
    std::vector<SStruct> structs;
    // Page 0 is the first page added, so a test adds its global page first or sets this.
    int globalPage = 0;
    // The tests close it with -1 for the outermost frame, which has no page. The depth counts that
    // entry too.
    std::vector<int> localStack;
    std::vector<int> structStack;
    bool running = true;

    // IVM
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Initialize(IMainSystem*, IInitMainSystem*) override { return true; }
    bool Run() override { return true; }
    bool RunUntilMessagePump() override { return true; }
    // Each view is a different base at its own address, and the result is a bare void*, so the
    // cast to the exact base has to happen here. Any other id, IID_IVM included, gives null.
    void* QueryInterface(const GUID& iid) override
    {
        if (IsSameGUID(iid, IID_IVMDebug))
            return static_cast<IVMDebug*>(this);
        if (IsSameGUID(iid, IID_IVMDebugPage))
            return static_cast<IVMDebugPage*>(this);
        if (IsSameGUID(iid, IID_IVMDebugAinFile))
            return static_cast<IVMDebugAinFile*>(this);
        return nullptr;
    }

    // IVMDebug
    int GetCodeOffset() override { return 0; }
    void Break() override { running = false; }
    void Continue() override { running = true; }
    // Stepping leaves the machine marked as running; it stops again only through Break or by
    // setting the flag.
    void Step() override { running = true; }
    bool IsRunning() override { return running; }

    // IVMDebugPage
    int GetPageCount() override { return static_cast<int>(m_pages.size()); }
    // The view is lent and stays owned by the heap. A hole and a number out of range both give
    // null.
    IMemory* GetPageMemory(int page) override
    {
        SStored* stored = Find(page);
        return stored ? &stored->memory : nullptr;
    }
    // Entry 0 is the current page because the stacks list their top first; an empty stack gives
    // -1.
    int GetCurrentLocalPage() override { return GetLocalPageStackEntry(0); }
    int GetCurrentStructPage() override { return GetStructPageStackEntry(0); }
    int GetPageKind(int page) override { return Find(page) ? Find(page)->page.kind : -1; }
    int GetFuncPageFunction(int page) override { return Field(page, 1, &SPage::function); }
    int GetStructPageStruct(int page) override { return Field(page, 4, &SPage::structType); }
    int GetGlobalPageNumber() override { return globalPage; }
    int GetArrayDepth(int page) override { return Field(page, 3, &SPage::depth); }
    int GetArrayElementType(int page) override { return Field(page, 3, &SPage::elementType); }
    int GetLocalPageStackDepth() override { return static_cast<int>(localStack.size()); }
    int GetLocalPageStackEntry(int index) override { return Entry(localStack, index); }
    int GetArrayStructIndex(int page) override { return Field(page, 3, &SPage::arrayStruct); }
    int GetPageRefCount(int page) override { return Find(page) ? Find(page)->page.refCount : -1; }
    int GetFuncPageThis(int page) override { return Field(page, 1, &SPage::thisPage); }
    int GetStructPageStackDepth() override { return static_cast<int>(structStack.size()); }
    int GetStructPageStackEntry(int index) override { return Entry(structStack, index); }
    int GetReturnStackDepth() override { return 0; }
    int GetReturnStackEntry(int) override { return -1; }

    // IVMDebugAinFile
    const char* GetFunctionName(int function) override
    {
        return InRange(functions, function) ? functions[static_cast<std::size_t>(function)].name.c_str() : nullptr;
    }
    const char* GetStructName(int structIndex) override
    {
        return InRange(structs, structIndex) ? structs[static_cast<std::size_t>(structIndex)].name.c_str() : nullptr;
    }
    // An unknown function gives -1, which keeps it apart from a function without locals, which
    // gives 0. GetStructMemberCount makes no such difference and gives 0 for both.
    int GetFunctionVarCount(int function) override
    {
        return InRange(functions, function) ? static_cast<int>(functions[static_cast<std::size_t>(function)].locals.size())
                                            : -1;
    }
    IDebugFileObjType* GetFunctionVarType(int function, int variable) override
    {
        return InRange(functions, function) ? Type(functions[static_cast<std::size_t>(function)].locals, variable)
                                            : nullptr;
    }
    const char* GetFunctionVarName(int function, int variable) override
    {
        return InRange(functions, function) ? Name(functions[static_cast<std::size_t>(function)].locals, variable)
                                            : nullptr;
    }
    int GetGlobalCount() override { return static_cast<int>(globals.size()); }
    IDebugFileObjType* GetGlobalType(int index) override { return Type(globals, index); }
    const char* GetGlobalName(int index) override { return Name(globals, index); }
    int GetStructMemberCount(int structIndex) override
    {
        return InRange(structs, structIndex) ? static_cast<int>(structs[static_cast<std::size_t>(structIndex)].members.size())
                                             : 0;
    }
    IDebugFileObjType* GetStructMemberType(int structIndex, int member) override
    {
        return InRange(structs, structIndex) ? Type(structs[static_cast<std::size_t>(structIndex)].members, member)
                                             : nullptr;
    }
    const char* GetStructMemberName(int structIndex, int member) override
    {
        return InRange(structs, structIndex) ? Name(structs[static_cast<std::size_t>(structIndex)].members, member)
                                             : nullptr;
    }

private:
    // A page's slots as the views lend them.
    class CSlots final : public IMemory {
    public:
        // Every slot takes four bytes: {1, 1, 5} becomes 12 bytes, and an empty list leaves no
        // bytes at all.
        void Set(const std::vector<std::int32_t>& slots)
        {
            m_bytes.resize(slots.size() * 4);
            // The data pointer of an empty vector may be null, which memcpy must not be given even
            // for a length of 0.
            if (!slots.empty())
                std::memcpy(m_bytes.data(), slots.data(), m_bytes.size());
        }
        int AddRef() override { return 1; }
        int Release() override { return 1; }
        // Same as Resize: bytes already there are kept, and new ones are zero.
        bool Alloc(int size) override { return Resize(size); }
        bool Resize(int size) override
        {
            m_bytes.resize(static_cast<std::size_t>(size));
            return true;
        }
        void Clear() override { m_bytes.clear(); }
        int GetSize() override { return static_cast<int>(m_bytes.size()); }
        // Null for a page without slots, so a reader has to check the size or the pointer first.
        std::uint8_t* GetBuffer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }

    private:
        std::vector<std::uint8_t> m_bytes;
    };
    struct SStored {
        SPage page;
        CSlots memory;
    };

    template <class T>
    static bool InRange(const std::vector<T>& list, int index)
    {
        // The value -1, used throughout for "none", is out of range in every list.
        return index >= 0 && static_cast<std::size_t>(index) < list.size();
    }
    static int Entry(const std::vector<int>& stack, int index) { return InRange(stack, index) ? stack[static_cast<std::size_t>(index)] : -1; }
    // A hole is stored as a null pointer, so one null test by the caller covers both a hole and a
    // number out of range.
    SStored* Find(int page) { return InRange(m_pages, page) ? m_pages[static_cast<std::size_t>(page)].get() : nullptr; }
    // Reads one field, named by the member pointer, if the page exists and is of the given kind.
    // Asking a string page for its struct with Field(page, 4, &SPage::structType) gives -1, just
    // as a missing page does.
    int Field(int page, int kind, int SPage::*field)
    {
        SStored* stored = Find(page);
        return stored && stored->page.kind == kind ? stored->page.*field : -1;
    }
    IDebugFileObjType* Type(const std::vector<SVariable>& list, int index)
    {
        if (!InRange(list, index) || list[static_cast<std::size_t>(index)].type < 0)
            return nullptr;
        // There is one shared object per type code, made on first use. Elements of a std::map do
        // not move when others are added, so pointers returned earlier stay valid.
        debugfile::CObjectType& type = m_types[list[static_cast<std::size_t>(index)].type];
        // Needed because operator[] may just have created the entry, which does not yet carry its
        // code.
        type.code = list[static_cast<std::size_t>(index)].type;
        return &type;
    }
    static const char* Name(const std::vector<SVariable>& list, int index)
    {
        return InRange(list, index) ? list[static_cast<std::size_t>(index)].name.c_str() : nullptr;
    }

    std::vector<std::unique_ptr<SStored>> m_pages;
    std::map<int, debugfile::CObjectType> m_types;
};

} // namespace dpvariabletest

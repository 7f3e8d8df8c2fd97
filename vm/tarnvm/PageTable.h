#pragma once

#include "foundation/memory/FastIntVector.h"
#include "vm/tarnvm/ArrayPage.h"
#include "vm/tarnvm/DelegatePage.h"
#include "vm/tarnvm/FuncPage.h"
#include "vm/tarnvm/GlobalPage.h"
#include "vm/tarnvm/PageArena.h"
#include "vm/tarnvm/StringPage.h"
#include "vm/tarnvm/StringPageStore.h"
#include "vm/tarnvm/StructPage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarnvm {

class CAinFile;
class IPageMachine;
struct SFunction;

// Owns every page of one machine, hands out page numbers (-1: none) and
// counts references; a page goes at its last release, after what it holds
// has been released. Numbers are reused last-freed first. Main thread only.
class CPageTable {
public:
    CPageTable() = default;
    ~CPageTable();
    CPageTable(const CPageTable&) = delete;
    CPageTable& operator=(const CPageTable&) = delete;

    // The machine that owns the table: its program, constructors and
    // destructors. Without one, nothing that needs them succeeds.
    void SetMachine(IPageMachine* machine) { m_machine = machine; }
    IPageMachine* GetMachine() const { return m_machine; }
    const CAinFile* GetProgram() const;

    // The table of the machine that is running, for native code that has
    // no machine at hand; the machine publishes its own when it is made.
    static CPageTable* GetPublished();
    static void Publish(CPageTable* table);

    [[gnu::always_inline]] std::int32_t AllocateNumber()
    {
        if (m_freeList.Count() > 0) {
            const std::int32_t number = m_freeList.Back();
            if (static_cast<std::uint32_t>(number) < m_pageCount && !m_pages[static_cast<std::size_t>(number)]) {
                m_freeList.PopBack();
                return number;
            }
        }
        return AllocateNumberSlow();
    }
    std::int32_t NewStringPage() { return NewStringPage(""); }
    // Scripts make strings all the time: a spare page and a free number
    // take no call.
    std::int32_t NewStringPage(const char* text)
    {
        const std::int32_t page = AllocateNumber();
        if (page < 0)
            return -1;
        CStringPage* string = m_strings.Take(text);
        if (!string) [[unlikely]] {
            m_freeList.PushBack(page);
            return -1;
        }
        m_pages[static_cast<std::size_t>(page)].reset(string);
        return page;
    }
    std::int32_t NewArrayPage(std::int32_t elementType, std::int32_t structIndex, std::int32_t depth);
    std::int32_t NewDelegatePage();
    std::int32_t NewGlobalPage();
    std::int32_t NewFuncPage(const SFunction* function);
    // The call path's NewFuncPage and StoreArguments for a function whose
    // `slots` variables all hold plain values, on a spare page: the same
    // page object and number, the first `count` slots taking the words.
    // Null, with nothing given out, when there is no spare or it cannot be
    // made; NewFuncPage then says what happens.
    // The caller sets the page's object.
    [[gnu::always_inline]] CFuncPage* NewPlainFuncPage(const SFunction* function, unsigned slots, const std::int32_t* words, unsigned count,
                                std::int32_t& page)
    {
        if (m_spareLocalCount == 0)
            return nullptr;
        CFuncPage* local = m_spareLocals[m_spareLocalCount - 1];
        if (!local->InitPlain(function, slots, words, count))
            return nullptr;
        page = AllocateNumber();
        if (page < 0)
            return nullptr;
        PutEmptyEntry(page, local);
        --m_spareLocalCount;
        return local;
    }
    std::int32_t NewStructPage(std::int32_t structIndex, bool construct);
    // Members are made (and constructed), the struct's own constructor is
    // left to the caller.
    std::int32_t NewStructPageNoConstructor(std::int32_t structIndex);
    // A deep copy of a string, array, struct or delegate page; -1 otherwise.
    std::int32_t CopyPage(std::int32_t page);

    CPage* GetPage(std::int32_t page) const
    {
        return static_cast<std::uint32_t>(page) < m_pageCount ? m_pages[static_cast<std::size_t>(page)].get()
                                                              : nullptr;
    }
    bool Exists(std::int32_t page) const { return GetPage(page) != nullptr; }
    bool IsVarListPage(std::int32_t page) const { return GetVarListPage(page) != nullptr; }
    // Global, local, array and struct pages.
    CVarListPage* GetVarListPage(std::int32_t page) const
    {
        CPage* found = GetPage(page);
        constexpr unsigned kVarListKinds =
            1u << pagekind::Global | 1u << pagekind::Local | 1u << pagekind::Array | 1u << pagekind::Struct;
        return found && (kVarListKinds >> found->GetKind() & 1u) ? static_cast<CVarListPage*>(found) : nullptr;
    }
    bool IsArrayPage(std::int32_t page) const { return Get<CArrayPage>(page, pagekind::Array) != nullptr; }
    CGlobalPage* GetGlobalPage(std::int32_t page) const { return Get<CGlobalPage>(page, pagekind::Global); }
    [[gnu::always_inline]] CFuncPage* GetFuncPage(std::int32_t page) const { return Get<CFuncPage>(page, pagekind::Local); }
    CStringPage* GetStringPage(std::int32_t page) const { return Get<CStringPage>(page, pagekind::String); }
    CArrayPage* GetArrayPage(std::int32_t page) const { return Get<CArrayPage>(page, pagekind::Array); }
    [[gnu::always_inline]] CStructPage* GetStructPage(std::int32_t page) const
    {
        return Get<CStructPage>(page, pagekind::Struct);
    }
    CDelegatePage* GetDelegatePage(std::int32_t page) const { return Get<CDelegatePage>(page, pagekind::Delegate); }

    bool AddRef(std::int32_t page)
    {
        CPage* found = GetPage(page);
        return found && AddRef(*found);
    }
    // The same for a page already looked up.
    [[gnu::always_inline]] static bool AddRef(CPage& page)
    {
        if (page.m_refCount == INT32_MAX)
            return false;
        ++page.m_refCount;
        return true;
    }
    // False when there is no such page, or when what it holds could not be
    // released (the page then stays with its one reference).
    bool Release(std::int32_t page)
    {
        CPage* found = GetPage(page);
        if (found && found->m_refCount > 1) {
            --found->m_refCount;
            return true;
        }
        // A string from the store holds no pages and runs no code: its
        // last release only gives it back, which is what ReleaseLast would
        // come to.
        if (found && found->m_storage == CPage::EStorage::Store && !found->m_releasing && found->m_holds == 0) {
            GiveStringBack(page);
            return true;
        }
        return found && ReleaseLast(page, *found);
    }

    // Release of the local page of a returning function whose variables
    // all hold plain values (so none runs code), as Release would do it;
    // false, with nothing done, when Release must do it.
    [[gnu::always_inline]] bool ReleasePlainLocal(std::int32_t page, CFuncPage& local)
    {
        if (local.m_refCount > 1) {
            --local.m_refCount;
            return true;
        }
        if (local.m_releasing || local.m_holds > 0 || m_spareLocalCount >= kMaxSpareLocals)
            return false;
        KeepSpareLocal(page);
        return true;
    }

    // The last release of a plain call's local page that nothing has seen
    // since NewPlainFuncPage made it (no reference taken, no hold, no
    // memory view, a block of its own): its entry is emptied, and the
    // caller keeps the page, ready for a function's call (its object left
    // for that call to set), with its number. It is detached: not yet given
    // back to the spare pool and the free list. The next plain call takes
    // both back at once (RetakeDetachedLocal), as it would from there;
    // whoever holds a detached page gives it back (KeepDetachedLocal)
    // before anything else makes a page or looks at the free list.
    [[gnu::always_inline]] void DetachFreshPlainLocal(std::int32_t page)
    {
        (void)m_pages[static_cast<std::size_t>(page)].release();
    }
    // NewPlainFuncPage on a detached page and its number, which would come
    // next from the pool and the free list. False, the page still
    // detached, when it cannot be made.
    [[gnu::always_inline]] bool RetakeDetachedLocal(CFuncPage& local, std::int32_t page, const SFunction* function,
                                                    unsigned slots, const std::int32_t* words, unsigned count)
    {
        if (!local.InitPlain(function, slots, words, count))
            return false;
        PutEmptyEntry(page, &local);
        return true;
    }
    // Gives a detached page to the spare pool and its number to the free
    // list, as the release that detached it would have.
    [[gnu::always_inline]] void KeepDetachedLocal(CFuncPage& local, std::int32_t page)
    {
        local.SetThisPage(-1);
        if (local.m_block.Capacity() > kMaxSpareLocalBlock || m_spareLocalCount >= kMaxSpareLocals) [[unlikely]] {
            DropDetachedLocal(local);
        } else {
            local.m_block.Resize(0);
            m_spareLocals[m_spareLocalCount++] = &local;
        }
        m_freeList.PushBack(page);
    }

    bool GetSlot(std::int32_t page, int index, std::int32_t& value) const;
    bool SetSlot(std::int32_t page, int index, std::int32_t value);
    // Variables, elements or members by the page's kind; -1 for strings,
    // delegates and missing pages.
    int GetSlotCount(std::int32_t page) const;
    int CountPages() const;
    std::int64_t TotalPageBytes() const;
    void RebuildFreeList();

    std::int32_t GetGlobalPageNumber() const { return m_globalPage; }
    void SetGlobalPageNumber(std::int32_t page) { m_globalPage = page; }
    // Entries, empty ones included.
    int GetSize() const { return static_cast<int>(m_pages.size()); }

    // The page image: the global page number, the entry count and one
    // record per entry.
    bool Save(CWriteFile& writer) const;
    // A page image parsed but not yet in the table: its pages belong to the
    // table that parsed it. Most of them live in the arena, which therefore
    // goes after them.
    struct SImage {
        std::int32_t globalPage = -1;
        CPageArena arena;
        std::vector<CPagePtr> pages;
        // The page's kind, -1 for an empty entry or a number outside.
        std::int32_t GetKind(std::int32_t page) const
        {
            return static_cast<std::uint32_t>(page) < pages.size() && pages[static_cast<std::size_t>(page)]
                       ? pages[static_cast<std::size_t>(page)]->GetKind()
                       : -1;
        }
    };
    // Reads a whole page image aside, with pages made for this table; the
    // table's content is not touched, so a damaged image leaves it as it was.
    bool Parse(CReadFile& reader, SImage& image);
    // Puts a parsed image in place of the whole content. The old pages go
    // without being released (no script code runs), all at once with their
    // arena; the global page gets the program's globals bound again, which
    // the image does not carry.
    void Replace(SImage& image);
    // Parse, then Replace: on failure the table is unchanged.
    bool Load(CReadFile& reader);

    // Runs a constructor or destructor on a struct page through the
    // machine, releasing whatever page it returned.
    bool RunMethod(std::int32_t function, std::int32_t thisPage);

    // Keeps a page of the table alive while an operation on it runs:
    // releasing what the page holds may run script code (destructors) that
    // lets go of the page itself. Pages outside the table are not held.
    class CHold {
    public:
        CHold(CPageTable& table, std::int32_t page, const CPage* self)
            : m_table(table), m_page(page), m_held(table.GetPage(page) == self && table.AddRef(page))
        {
            if (m_held)
                ++table.GetPage(page)->m_holds;
        }
        ~CHold() { Drop(); }
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;

        // Lets go before the end of the operation, with the release's
        // result; the page may be gone afterwards.
        bool Drop()
        {
            if (!m_held)
                return true;
            m_held = false;
            // Only a whole new page image (a resume load) takes a held page away.
            CPage* page = m_table.GetPage(m_page);
            if (!page)
                return false;
            --page->m_holds;
            return m_table.Release(m_page);
        }

    private:
        CPageTable& m_table;
        const std::int32_t m_page;
        bool m_held;
    };

    // Held by every page copy of a deep copy. Values are trees no deeper
    // than the program's types, so a copy beyond a bound on nesting or on
    // the pages copied follows a loop or a shared page that only a damaged
    // image can hold, and is refused rather than run out of stack or time.
    class CCopyScope {
    public:
        explicit CCopyScope(CPageTable& table);
        ~CCopyScope() { --m_table.m_copyDepth; }
        CCopyScope(const CCopyScope&) = delete;
        CCopyScope& operator=(const CCopyScope&) = delete;
        bool Allowed() const { return m_allowed; }

    private:
        CPageTable& m_table;
        bool m_allowed;
    };

private:
    // A local page for every frame the call stack can hold, each keeping
    // room for a function's worth of variables.
    static constexpr std::size_t kMaxSpareLocals = 256;
    static constexpr unsigned kMaxSpareLocalBlock = 1024;

    template <class TPage>
    [[gnu::always_inline]] TPage* Get(std::int32_t page, std::int32_t kind) const
    {
        CPage* found = GetPage(page);
        return found && found->GetKind() == kind ? static_cast<TPage*>(found) : nullptr;
    }

    std::int32_t AllocateNumberSlow();
    // The entry is empty: swapped in, nothing is left to delete.
    [[gnu::always_inline]] void PutEmptyEntry(std::int32_t page, CPage* made)
    {
        CPagePtr taken(made);
        m_pages[static_cast<std::size_t>(page)].swap(taken);
        (void)taken.release();
    }
    std::int32_t MakeStructPage(std::int32_t structIndex, bool constructMembers, bool runConstructor);
    bool ReleaseLast(std::int32_t page, CPage& found);
    // Puts a page made on the heap for the number into its entry.
    template <class TPage>
    std::int32_t Store(std::int32_t page, std::unique_ptr<TPage> made)
    {
        m_pages[static_cast<std::size_t>(page)].reset(made.release());
        return page;
    }
    // A page to load a record into; all but local and global pages, of
    // which an image holds few, are made in the arena.
    CPagePtr MakePage(std::int32_t kind, std::int32_t number, CPageArena& arena);
    void DeleteAll();
    // Empties an entry and frees its number without releasing anything.
    // String and local pages, the most made and dropped, are kept for reuse
    // (small blocks included): local pages up to a bound, string pages in
    // their store.
    void Dispose(std::int32_t page);
    // Dispose of a string page made by the store: back to it, with its
    // number to the free list.
    void GiveStringBack(std::int32_t page)
    {
        m_strings.Give(static_cast<CStringPage*>(m_pages[static_cast<std::size_t>(page)].release()));
        m_freeList.PushBack(page);
    }
    // Dispose of a local page while fewer than kMaxSpareLocals are kept.
    [[gnu::always_inline]] void KeepSpareLocal(std::int32_t page)
    {
        auto* local = static_cast<CFuncPage*>(m_pages[static_cast<std::size_t>(page)].release());
        local->Recycle(kMaxSpareLocalBlock);
        local->SetThisPage(-1);
        local->SetParentPage(-1);
        m_spareLocals[m_spareLocalCount++] = local;
        m_freeList.PushBack(page);
    }
    // Takes the last spare local page out of the pool, as the table's own.
    std::unique_ptr<CFuncPage> TakeSpareLocal()
    {
        return std::unique_ptr<CFuncPage>(m_spareLocals[--m_spareLocalCount]);
    }
    void DeleteSpareLocals();
    // A detached page that the pool does not take: recycled into it with
    // its large block let go, or deleted when the pool is full.
    void DropDetachedLocal(CFuncPage& local);

    IPageMachine* m_machine = nullptr;
    // Before the pages, which may come from it, so that it goes after them.
    CStringPageStore m_strings;
    // The pages of the last image loaded, and what of their blocks is small,
    // live here; pages made since are on the heap. Kept until the next
    // image replaces them all.
    CPageArena m_arena;
    std::vector<CPagePtr> m_pages;
    // m_pages.size(), kept apart for the lookups, which are the hottest
    // code of the table.
    std::uint32_t m_pageCount = 0;
    std::int32_t m_globalPage = -1;
    memory::CFastIntVector m_freeList;
    // Local pages kept for reuse, owned by the table: a fixed pool, as every
    // call takes one and every return gives one back.
    std::array<CFuncPage*, kMaxSpareLocals> m_spareLocals{};
    std::size_t m_spareLocalCount = 0;
    int m_structNesting = 0;
    int m_copyDepth = 0;
    std::size_t m_copySteps = 0;
    std::size_t m_copyBudget = 0;
};

} // namespace tarnvm

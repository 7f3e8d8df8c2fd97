#include "vm/tarnvm/PageTable.h"

#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/PageMachine.h"

#include <climits>
#include <new>
#include <utility>

namespace tarnvm {

namespace {

CPageTable* g_published = nullptr;

// No script type nests values this deep; the bound keeps a damaged image
// or program from exhausting the stack.
constexpr int kMaxNesting = 256;

} // namespace

CPageTable::CCopyScope::CCopyScope(CPageTable& table) : m_table(table)
{
    // A copy visits each page of a tree once; the copies it sets off
    // (through destructors) share a generous allowance.
    if (table.m_copyDepth++ == 0) {
        table.m_copySteps = 0;
        table.m_copyBudget = 2 * table.m_pages.size() + 64;
    }
    m_allowed = table.m_copyDepth <= kMaxNesting && ++table.m_copySteps <= table.m_copyBudget;
}

namespace {

} // namespace

CPageTable::~CPageTable()
{
    DeleteAll();
    DeleteSpareLocals();
}

void CPageTable::DeleteSpareLocals()
{
    while (m_spareLocalCount > 0)
        TakeSpareLocal();
}

void CPageTable::DropDetachedLocal(CFuncPage& local)
{
    if (m_spareLocalCount >= kMaxSpareLocals) {
        SPageDelete{}(&local);
        return;
    }
    local.Recycle(kMaxSpareLocalBlock);
    m_spareLocals[m_spareLocalCount++] = &local;
}

CPageTable* CPageTable::GetPublished()
{
    return g_published;
}

void CPageTable::Publish(CPageTable* table)
{
    g_published = table;
}

const CAinFile* CPageTable::GetProgram() const
{
    return m_machine ? &m_machine->GetProgram() : nullptr;
}

void CPageTable::DeleteAll()
{
    // Destructors only: nothing is released and no script code runs.
    while (!m_pages.empty()) {
        m_pageCount = static_cast<std::uint32_t>(m_pages.size() - 1);
        m_pages.pop_back();
    }
    m_freeList.Clear();
}

std::int32_t CPageTable::AllocateNumberSlow()
{
    while (m_freeList.Count() > 0) {
        const std::int32_t number = m_freeList.Back();
        m_freeList.PopBack();
        if (static_cast<std::uint32_t>(number) < m_pages.size() && !m_pages[static_cast<std::size_t>(number)])
            return number;
        usernotice::Error("\x83\x79\x81\x5b\x83\x57" "NULL" "\x83\x60\x83\x46\x83\x62\x83\x4e\x83\x47\x83\x89\x81\x5b"); // "ページNULLチェックエラー"
    }
    if (m_pages.size() >= INT_MAX)
        return -1;
    m_pages.emplace_back();
    m_pageCount = static_cast<std::uint32_t>(m_pages.size());
    return static_cast<std::int32_t>(m_pages.size() - 1);
}

void CPageTable::Dispose(std::int32_t page)
{
    CPagePtr& entry = m_pages[static_cast<std::size_t>(page)];
    if (entry->GetKind() == pagekind::Local && m_spareLocalCount < kMaxSpareLocals)
        return KeepSpareLocal(page);
    // String pages made here go back to the store, straight rather than
    // through the pointer's deleter: scripts drop strings all the time.
    if (entry->m_storage == CPage::EStorage::Store)
        return GiveStringBack(page);
    entry.reset();
    m_freeList.PushBack(page);
}

std::int32_t CPageTable::NewArrayPage(std::int32_t elementType, std::int32_t structIndex, std::int32_t depth)
{
    const std::int32_t page = AllocateNumber();
    if (page < 0)
        return -1;
    auto array = std::make_unique<CArrayPage>(*this, page);
    array->SetShape(elementType, structIndex, depth);
    return Store(page, std::move(array));
}

std::int32_t CPageTable::NewDelegatePage()
{
    const std::int32_t page = AllocateNumber();
    return page < 0 ? -1 : Store(page, std::make_unique<CDelegatePage>(*this, page));
}

std::int32_t CPageTable::NewGlobalPage()
{
    const std::int32_t page = AllocateNumber();
    if (page < 0)
        return -1;
    m_globalPage = page;
    return Store(page, std::make_unique<CGlobalPage>(*this, page));
}

std::int32_t CPageTable::NewFuncPage(const SFunction* function)
{
    // Made before its number: the variables' own pages come first.
    std::unique_ptr<CFuncPage> local = m_spareLocalCount == 0 ? std::make_unique<CFuncPage>(*this) : TakeSpareLocal();
    if (!local->Init(function))
        return -1;
    const std::int32_t page = AllocateNumber();
    if (page < 0) {
        local->ReleaseContents();
        return -1;
    }
    return Store(page, std::move(local));
}

std::int32_t CPageTable::NewStructPage(std::int32_t structIndex, bool construct)
{
    return MakeStructPage(structIndex, construct, construct);
}

std::int32_t CPageTable::NewStructPageNoConstructor(std::int32_t structIndex)
{
    return MakeStructPage(structIndex, true, false);
}

std::int32_t CPageTable::MakeStructPage(std::int32_t structIndex, bool constructMembers, bool runConstructor)
{
    const CAinFile* program = GetProgram();
    if (!program || structIndex < 0 || static_cast<std::size_t>(structIndex) >= program->Structs().size())
        return -1;
    // A struct that holds itself by value, which only a damaged program
    // declares, would nest without end.
    if (m_structNesting >= kMaxNesting)
        return -1;
    const SStruct& record = program->Structs()[static_cast<std::size_t>(structIndex)];
    const std::int32_t page = AllocateNumber();
    if (page < 0)
        return -1;
    auto made = std::make_unique<CStructPage>(*this, page);
    CStructPage* object = made.get();
    Store(page, std::move(made));
    ++m_structNesting;
    const bool initialised = object->Init(&record, constructMembers);
    --m_structNesting;
    // A member's constructor let go of the new object: it is gone.
    if (GetPage(page) != object)
        return -1;
    if (!initialised) {
        // Nothing outside knows the number yet; the members made so far
        // were given back by Init.
        Dispose(page);
        return -1;
    }
    if (runConstructor && record.constructor != -1 && !RunMethod(record.constructor, page))
        return -1;
    return page;
}

std::int32_t CPageTable::CopyPage(std::int32_t page)
{
    CPage* source = GetPage(page);
    if (!source)
        return -1;
    switch (source->GetKind()) {
    case pagekind::String:
        return NewStringPage(static_cast<CStringPage*>(source)->Text());
    case pagekind::Array: {
        auto* array = static_cast<CArrayPage*>(source);
        const std::int32_t copy =
            NewArrayPage(array->GetElementType(), array->GetStructIndex(), array->GetDepth());
        if (copy < 0 || !array->IsAllocated() || GetArrayPage(copy)->CopyFrom(*array))
            return copy;
        Release(copy);
        return -1;
    }
    case pagekind::Struct: {
        auto* object = static_cast<CStructPage*>(source);
        const std::int32_t copy = NewStructPage(object->GetStructIndex(), false);
        // A copy that failed part-way is kept, as it was made: releasing it
        // would run the destructor on an object that was never whole.
        if (copy < 0 || !GetStructPage(copy)->CopyFrom(object))
            return -1;
        return copy;
    }
    case pagekind::Delegate: {
        const std::int32_t copy = NewDelegatePage();
        if (copy < 0)
            return -1;
        CDelegatePage* delegate = GetDelegatePage(copy);
        if (delegate->Clear() && delegate->AppendFrom(*static_cast<CDelegatePage*>(source)))
            return copy;
        Release(copy);
        return -1;
    }
    default:
        return -1;
    }
}

bool CPageTable::ReleaseLast(std::int32_t page, CPage& found)
{
    // A cascade that comes back to a page already on its way out, or script
    // code letting go of a page more often than it holds it while an
    // operation on the page is still running.
    if (found.m_releasing || found.m_holds > 0)
        return false;
    found.m_releasing = true;
    const bool released = found.ReleaseContents();
    found.m_releasing = false;
    if (!released)
        return false;
    // A destructor that kept its object somewhere gave it a new reference:
    // the (now empty) page stays for that holder.
    if (found.m_refCount > 1) {
        --found.m_refCount;
        return true;
    }
    Dispose(page);
    return true;
}

bool CPageTable::GetSlot(std::int32_t page, int index, std::int32_t& value) const
{
    const CVarListPage* found = GetVarListPage(page);
    return found && found->GetVar(index, value);
}

bool CPageTable::SetSlot(std::int32_t page, int index, std::int32_t value)
{
    CVarListPage* found = GetVarListPage(page);
    return found && found->SetVar(index, value);
}

int CPageTable::GetSlotCount(std::int32_t page) const
{
    CPage* found = GetPage(page);
    if (!found)
        return -1;
    switch (found->GetKind()) {
    case pagekind::Global: {
        const auto* variables = static_cast<CGlobalPage*>(found)->GetVariables();
        return variables ? static_cast<int>(variables->size()) : 0;
    }
    case pagekind::Local: {
        const SFunction* function = static_cast<CFuncPage*>(found)->GetFunction();
        return function ? static_cast<int>(function->variables.size()) : 0;
    }
    case pagekind::Array:
        return static_cast<CArrayPage*>(found)->Count();
    case pagekind::Struct: {
        const SStruct* record = static_cast<CStructPage*>(found)->GetRecord();
        return record ? static_cast<int>(record->members.size()) : 0;
    }
    default:
        return -1;
    }
}

int CPageTable::CountPages() const
{
    int count = 0;
    for (const auto& page : m_pages)
        count += page ? 1 : 0;
    return count;
}

std::int64_t CPageTable::TotalPageBytes() const
{
    std::int64_t bytes = 0;
    for (const auto& page : m_pages)
        bytes += page ? page->GetByteSize() : 0;
    return bytes;
}

void CPageTable::RebuildFreeList()
{
    m_freeList.Clear();
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (!m_pages[i])
            m_freeList.PushBack(static_cast<std::int32_t>(i));
    }
}

bool CPageTable::RunMethod(std::int32_t function, std::int32_t thisPage)
{
    std::int32_t returned = -1;
    if (!m_machine || !m_machine->RunMethod(function, thisPage, returned))
        return false;
    if (returned >= 0)
        Release(returned);
    return true;
}

bool CPageTable::Save(CWriteFile& writer) const
{
    if (!writer.WriteInt32(m_globalPage) || !writer.WriteInt32(static_cast<std::int32_t>(m_pages.size())))
        return false;
    for (const auto& page : m_pages) {
        if (!(page ? page->Save(writer) : writer.WriteInt32(-1)))
            return false;
    }
    return true;
}

namespace {

template <class TPage, class... TArgs>
CPage* MakePooled(CPageArena& arena, TArgs&&... args)
{
    void* storage = arena.Allocate(sizeof(TPage));
    return storage ? new (storage) TPage(std::forward<TArgs>(args)...) : nullptr;
}

} // namespace

CPagePtr CPageTable::MakePage(std::int32_t kind, std::int32_t number, CPageArena& arena)
{
    CPage* page = nullptr;
    switch (kind) {
    case pagekind::Global:
        return CPagePtr(new CGlobalPage(*this, number));
    case pagekind::Local:
        return CPagePtr(new CFuncPage(*this));
    case pagekind::String:
        page = MakePooled<CStringPage>(arena, CStringPage::SUnfilled{});
        break;
    case pagekind::Array:
        page = MakePooled<CArrayPage>(arena, *this, number);
        break;
    case pagekind::Struct:
        page = MakePooled<CStructPage>(arena, *this, number);
        break;
    case pagekind::Delegate:
        page = MakePooled<CDelegatePage>(arena, *this, number);
        break;
    default:
        return nullptr;
    }
    if (!page)
        return nullptr;
    page->m_storage = CPage::EStorage::Arena;
    return CPagePtr(page);
}

bool CPageTable::Parse(CReadFile& reader, SImage& image)
{
    image.pages.clear();
    image.arena.Clear();
    std::int32_t count = 0;
    if (!reader.ReadInt32(image.globalPage) || !reader.ReadInt32(count))
        return false;
    if (count <= 0)
        return true;
    // Every entry takes at least its four-byte kind.
    if (count > reader.GetRemaining() / 4)
        return false;
    image.pages.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t kind = 0;
        if (!reader.ReadInt32(kind))
            return false;
        if (kind == -1) {
            image.pages.emplace_back();
            continue;
        }
        CPagePtr page = MakePage(kind, i, image.arena);
        if (!page || !page->Load(reader, &image.arena))
            return false;
        image.pages.push_back(std::move(page));
    }
    return true;
}

void CPageTable::Replace(SImage& image)
{
    m_pages.swap(image.pages);
    m_pageCount = static_cast<std::uint32_t>(m_pages.size());
    m_arena.Swap(image.arena);
    m_globalPage = image.globalPage;
    // The old pages go only now, after the new ones are in place, and their
    // arena after them. Reading a large heap made the old pages cold: each
    // is fetched a little ahead of its destructor.
    constexpr std::size_t kFetchAhead = 16;
    std::vector<CPagePtr>& old = image.pages;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (i + kFetchAhead < old.size())
            __builtin_prefetch(old[i + kFetchAhead].get());
        old[i].reset();
    }
    old.clear();
    image.arena.Clear();
    RebuildFreeList();
    const CAinFile* program = GetProgram();
    if (CGlobalPage* globals = GetGlobalPage(m_globalPage); globals && program)
        globals->BindVariables(&program->Globals());
}

bool CPageTable::Load(CReadFile& reader)
{
    SImage image;
    if (!Parse(reader, image))
        return false;
    Replace(image);
    return true;
}

} // namespace tarnvm

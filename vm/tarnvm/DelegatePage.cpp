/*
 * Keeps a delegate's entries as packed records in the page's memory block, and the references that
 * go with them. Adding takes the references first, removes an equal entry and appends the new one,
 * so the list stays free of duplicates. Removing takes the entry out first and drops its
 * references last, because that may run script code which comes back to this page. A call walks
 * the list by a cursor and an end, which removals adjust.
 */
#include "vm/tarnvm/DelegatePage.h"

#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/PageLoad.h"
#include "vm/tarnvm/PageMachine.h"
#include "vm/tarnvm/PageTable.h"

#include <climits>
#include <cstring>

namespace tarnvm {

static_assert(sizeof(CDelegatePage::SEntry) == 12, "entries are stored as three int32");

void CDelegatePage::WriteEntry(int index, const SEntry& entry)
{
    std::memcpy(Block().Data() + static_cast<std::size_t>(index) * sizeof(SEntry), &entry, sizeof entry);
}

std::vector<CDelegatePage::SEntry> CDelegatePage::Entries() const
{
    // A copy, so that callers can walk it while the page itself changes.
    std::vector<SEntry> entries(static_cast<std::size_t>(Count()));
    if (!entries.empty())
        std::memcpy(entries.data(), Block().Data(), entries.size() * sizeof(SEntry));
    return entries;
}

int CDelegatePage::Find(std::int32_t object, std::int32_t function) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const SEntry entry = GetEntry(i);
        // The parent page is not compared: object and function alone make two entries equal.
        if (entry.object == object && entry.function == function)
            return i;
    }
    return -1;
}

// Call it only for entries that are no longer in the list, or never got there.
void CDelegatePage::DropEntryReferences(const SEntry& entry)
{
    if (CStructPage* object = m_table.GetStructPage(entry.object))
        object->RemoveBackReference(m_number);
    if (entry.parentPage != -1)
        m_table.Release(entry.parentPage);
}

bool CDelegatePage::Clear()
{
    CPageTable::CHold hold(m_table, m_number, this);
    memory::CFastMemory entries;
    // The list is emptied before any reference goes, so script code run by a release sees an empty
    // delegate and can add to it.
    Block().Swap(entries);
    const int count = static_cast<int>(entries.Size() / sizeof(SEntry));
    // With both at 0, a call in progress finds no further entry.
    m_callCursor = 0;
    m_callEnd = 0;
    for (int i = 0; i < count; ++i) {
        SEntry entry;
        std::memcpy(&entry, entries.Data() + static_cast<std::size_t>(i) * sizeof(SEntry), sizeof entry);
        DropEntryReferences(entry);
    }
    // Still empty, so the page takes its old buffer back. Otherwise the entries added meanwhile
    // must stay, and the old buffer goes.
    if (Block().Size() == 0) {
        Block().Swap(entries);
        Block().Resize(0);
    }
    return hold.Drop();
}

bool CDelegatePage::Set(int object, int function)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    // A function number below 1 leaves the delegate empty, as Add then does nothing and reports
    // success.
    return Clear() && Add(object, function);
}

bool CDelegatePage::Add(int object, int function)
{
    if (function < 1)
        return true;
    std::int32_t parentPage = -1;
    const CAinFile* program = m_table.GetProgram();
    const SFunction* record = program ? program->GetFunction(function) : nullptr;
    // A nested function needs the locals of the call that encloses it, so the local page current
    // at this moment is recorded; -1 stands for none.
    if (record && record->hasParentPage && m_table.GetMachine())
        parentPage = m_table.GetMachine()->GetCurrentLocalPage();
    return AddEntry(object, function, parentPage);
}

bool CDelegatePage::RemoveAt(int index)
{
    // The running call stays on course: the entry that would have been
    // next is still next.
    if (index < m_callEnd)
        --m_callEnd;
    // With cursor 2 and end 4, removing entry 0 gives 1 and 3. Removing entry 2 gives 2 and 3, and
    // the entry after it slides into the cursor's place.
    if (index < m_callCursor)
        --m_callCursor;
    const int count = Count();
    std::uint8_t* at = Block().Data() + static_cast<std::size_t>(index) * sizeof(SEntry);
    // The ranges overlap, hence memmove. For the last entry the length is 0.
    std::memmove(at, at + sizeof(SEntry), static_cast<std::size_t>(count - index - 1) * sizeof(SEntry));
    return Block().Resize(static_cast<unsigned>(count - 1) * sizeof(SEntry));
}

bool CDelegatePage::Remove(int object, int function)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    bool resized = true;
    const int index = Find(object, function);
    if (index >= 0) {
        // Out of the list before its references go, which may run script
        // code that changes the list.
        const SEntry entry = GetEntry(index);
        resized = RemoveAt(index);
        DropEntryReferences(entry);
    }
    return resized;
}

bool CDelegatePage::AddEntry(std::int32_t object, std::int32_t function, std::int32_t parentPage)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    if (CStructPage* target = m_table.GetStructPage(object))
        target->AddBackReference(m_number);
    // An entry never names a parent it holds no reference to: releasing it
    // later would take someone else's.
    if (parentPage != -1 && !m_table.AddRef(parentPage))
        parentPage = -1;
    // The new references are taken above, before the equal entry gives up its own; otherwise a
    // parent page held only by that entry could go in between. An entry added again moves to the
    // end, outside the range of a call in progress.
    if (!Remove(object, function))
        return false;
    const SEntry entry{object, function, parentPage};
    return Append(&entry, 1);
}

// The entries must already hold their references. On failure these are dropped here, so the caller
// has nothing to undo.
bool CDelegatePage::Append(const SEntry* entries, std::size_t count)
{
    const int old = Count();
    // Computed in 64 bits so that it cannot wrap before the test; at 12 bytes each, the limit is
    // 178956970 entries.
    const std::uint64_t bytes = (std::uint64_t(old) + count) * sizeof(SEntry);
    if (bytes <= INT_MAX && Block().Resize(static_cast<unsigned>(bytes))) {
        for (std::size_t i = 0; i < count; ++i)
            WriteEntry(old + static_cast<int>(i), entries[i]);
        return true;
    }
    for (std::size_t i = 0; i < count; ++i)
        DropEntryReferences(entries[i]);
    return false;
}

bool CDelegatePage::RemoveEntries(const std::vector<SEntry>& entries)
{
    for (const SEntry& entry : entries) {
        if (!Remove(entry.object, entry.function))
            return false;
    }
    return true;
}

bool CDelegatePage::AppendFrom(const CDelegatePage& source)
{
    // Appending a delegate to itself would leave it as it is.
    if (&source == this || source.Count() == 0)
        return true;
    const CPageTable::CHold hold(m_table, m_number, this);
    // Copied first, since the removals below may run script code that changes the source.
    // Appending B, D to A, B, C gives A, C, B, D.
    std::vector<SEntry> entries = source.Entries();
    for (SEntry& entry : entries) {
        if (CStructPage* target = m_table.GetStructPage(entry.object))
            target->AddBackReference(m_number);
        if (entry.parentPage != -1 && !m_table.AddRef(entry.parentPage))
            entry.parentPage = -1;
    }
    if (!RemoveEntries(entries))
        return false;
    return Append(entries.data(), entries.size());
}

bool CDelegatePage::RemoveAllOf(const CDelegatePage& source)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    // Works on a copy, so the source may be this very delegate.
    return RemoveEntries(source.Entries());
}

// The old entries stay: with entries (5, f) and (7, g), going from object 5 to 9 adds (9, f) at
// the end.
bool CDelegatePage::Retarget(std::int32_t newObject, std::int32_t oldObject)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    // Adding moves an equal entry to the end, so walk a copy of the list.
    for (const SEntry& entry : Entries()) {
        if (entry.object == oldObject && !AddEntry(newObject, entry.function, entry.parentPage))
            return false;
    }
    return true;
}

bool CDelegatePage::RemoveObject(std::int32_t object)
{
    const CPageTable::CHold hold(m_table, m_number, this);
    // Backwards, so a removal shifts only entries already visited. The count is read again each
    // time because script code run by a removal may have shortened the list.
    for (int i = Count(); i-- > 0;) {
        if (i >= Count())
            continue;
        const SEntry entry = GetEntry(i);
        if (entry.object == object && !Remove(entry.object, entry.function))
            return false;
    }
    return true;
}

bool CDelegatePage::NextCall(std::int32_t& object, std::int32_t& function, std::int32_t& parentPage)
{
    SEntry entry;
    if (!PeekCall(entry))
        return false;
    // The cursor moves on before the caller runs the function, so changes that function makes to
    // the list are adjusted against the next entry.
    SkipCall();
    object = entry.object;
    function = entry.function;
    parentPage = entry.parentPage;
    return true;
}

bool CDelegatePage::ReleaseContents()
{
    Clear();
    return true;
}

bool CDelegatePage::LoadRecord(CReadFile& reader, CPageArena* arena)
{
    std::int32_t count = 0;
    if (!LoadRefCount(reader) || !reader.ReadInt32(m_callCursor) || !reader.ReadInt32(m_callEnd) ||
        !reader.ReadInt32(count))
        return false;
    // Each entry takes at least nine bytes: object, an empty name, parent.
    if (count < 0 || count > reader.GetRemaining() / 9)
        return false;
    if (!SizeLoadedBlock(static_cast<unsigned>(count) * sizeof(SEntry), arena))
        return false;
    const CAinFile* program = m_table.GetProgram();
    std::string name;
    for (int i = 0; i < count; ++i) {
        SEntry entry{};
        if (!reader.ReadInt32(entry.object) || !reader.ReadString(name) || !reader.ReadInt32(entry.parentPage))
            return false;
        const SFunction* function = program && !name.empty() ? program->FindFunctionByName(name) : nullptr;
        // Functions are stored by name and looked up again, so their numbers may differ between
        // saving and loading. A name the program lacks becomes function 0.
        entry.function = function ? function->number : 0;
        // Written straight into the block: no back-reference or page reference is taken here,
        // unlike in AddEntry.
        WriteEntry(i, entry);
    }
    return true;
}

// The order of the fields must match LoadRecord.
bool CDelegatePage::Save(CWriteFile& writer) const
{
    const int count = Count();
    if (!SaveHead(writer) || !writer.WriteInt32(m_callCursor) || !writer.WriteInt32(m_callEnd) ||
        !writer.WriteInt32(count))
        return false;
    const CAinFile* program = m_table.GetProgram();
    for (int i = 0; i < count; ++i) {
        const SEntry entry = GetEntry(i);
        const SFunction* function = program ? program->GetFunction(entry.function) : nullptr;
        if (!writer.WriteInt32(entry.object) || !writer.WriteString(function ? function->name : std::string()) ||
            !writer.WriteInt32(entry.parentPage))
            return false;
    }
    return true;
}

} // namespace tarnvm

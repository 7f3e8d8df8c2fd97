#pragma once

#include "vm/tarnvm/Page.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarnvm {

// One script delegate: an ordered list of entries without duplicates, each
// an object, a function and, for nested functions, the enclosing call's
// local page (one reference held). Struct objects it targets list it in
// their back-references.
class CDelegatePage : public CPage, public IVMDelegate {
public:
    struct SEntry {
        std::int32_t object;
        std::int32_t function;
        std::int32_t parentPage;
    };

    CDelegatePage(CPageTable& table, std::int32_t number) : CPage(pagekind::Delegate, true), m_table(table), m_number(number)
    {
    }

    bool Clear() override;
    bool Set(int object, int function) override;
    bool Add(int object, int function) override;
    bool Remove(int object, int function) override;
    int GetCount() override { return Count(); }
    bool Contains(int object, int function) override { return Find(object, function) >= 0; }

    int Count() const { return static_cast<int>(Block().Size() / sizeof(SEntry)); }
    SEntry GetEntry(int index) const
    {
        SEntry entry;
        std::memcpy(&entry, Block().Data() + static_cast<std::size_t>(index) * sizeof(SEntry), sizeof entry);
        return entry;
    }
    int Find(std::int32_t object, std::int32_t function) const;
    bool AddEntry(std::int32_t object, std::int32_t function, std::int32_t parentPage);
    bool AppendFrom(const CDelegatePage& source);
    bool RemoveAllOf(const CDelegatePage& source);
    // Every entry on the old object gets a twin on the new one.
    bool Retarget(std::int32_t newObject, std::int32_t oldObject);
    bool RemoveObject(std::int32_t object);

    // The call instructions start a call with BeginCall and take entries
    // with NextCall until it gives false.
    void BeginCall()
    {
        m_callCursor = 0;
        m_callEnd = Count();
    }
    bool NextCall(std::int32_t& object, std::int32_t& function, std::int32_t& parentPage);
    // The entry NextCall would give, without taking it; SkipCall takes it.
    bool PeekCall(SEntry& entry) const
    {
        if (m_callCursor < 0 || m_callCursor >= m_callEnd || m_callCursor >= Count())
            return false;
        entry = GetEntry(m_callCursor);
        return true;
    }
    void SkipCall() { ++m_callCursor; }
    std::int32_t GetPageNumber() const { return m_number; }
    std::int32_t GetCallCursor() const { return m_callCursor; }
    std::int32_t GetCallEnd() const { return m_callEnd; }

    bool ReleaseContents() override;
    bool Save(CWriteFile& writer) const override;

protected:
    bool LoadRecord(CReadFile& reader, CPageArena* arena) override;

private:
    std::vector<SEntry> Entries() const;
    void WriteEntry(int index, const SEntry& entry);
    bool Append(const SEntry* entries, std::size_t count);
    bool RemoveEntries(const std::vector<SEntry>& entries);
    // What an entry held: the target's back-reference and the parent page.
    void DropEntryReferences(const SEntry& entry);
    bool RemoveAt(int index);

    CPageTable& m_table;
    const std::int32_t m_number;
    std::int32_t m_callCursor = 0;
    std::int32_t m_callEnd = 0;
};

} // namespace tarnvm

#pragma once

#include "vm/tarnvm/Page.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tarnvm {

class CDelegatePage;
struct SStruct;

// One script object: slot i is member i. It runs its struct's destructor
// at the last release and keeps one back-reference for every delegate entry
// that targets it, so that those entries go when it dies and follow it when
// it is copied.
class CStructPage : public CVarListPage, public IVMStruct {
public:
    CStructPage(CPageTable& table, std::int32_t number) : CVarListPage(pagekind::Struct), m_table(table), m_number(number)
    {
    }

    // Gives every member its initial value, structs constructed when asked.
    bool Init(const SStruct* record, bool construct);
    const SStruct* GetRecord() const { return m_record; }
    std::int32_t GetNumber() const { return m_number; }
    // The struct's position in the program; -1 without one.
    std::int32_t GetStructIndex() const;

    // Shows the range message for an index outside the members.
    bool CheckIndex(int index) const;

    int* GetValues() override;
    bool CopyFrom(IVMStruct* source) override;
    bool CopyDelegateBindings(int copy) override;
    const char* GetTypeName() override;
    int GetCount() override { return GetVarCount(); }
    int GetType(int index) override;
    int* GetIntPtr(int index) override;
    float* GetFloatPtr(int index) override;
    IString* GetString(int index) override;
    IVMStruct* GetStruct(int index) override;
    IVMArray* GetArray(int index) override;
    bool SetInt(int index, int value) override;
    bool SetFloat(int index, float value) override;
    bool SetString(int index, const char* text) override;

    void AddBackReference(std::int32_t delegate) { m_backReferences.push_back(delegate); }
    void RemoveBackReference(std::int32_t delegate);
    const std::vector<std::int32_t>& GetBackReferences() const { return m_backReferences; }
    bool DetachFromDelegates();
    void ReleaseMemberRefs();
    void AddRefMemberRefs();
    bool CopyMember(int slot, std::int32_t sourceValue, const SVariable& member);

    bool ReleaseContents() override;
    bool Save(CWriteFile& writer) const override;

protected:
    bool LoadRecord(CReadFile& reader, CPageArena* arena) override;

private:
    // The member's type when the index is inside both the record and the
    // block; -1 otherwise (without a message).
    std::int32_t MemberType(int index) const;
    // The delegates in the back-reference list, each once, ascending.
    std::vector<std::int32_t> DistinctBackReferences() const;

    CPageTable& m_table;
    const std::int32_t m_number;
    std::vector<std::int32_t> m_backReferences;
    const SStruct* m_record = nullptr;
};

// Calls `visit` for every delegate page in the value of the given type,
// through struct members and arrays of delegates; false when a page on the
// way is missing or a visit fails.
bool VisitDelegatePages(std::int32_t page, std::int32_t type, CPageTable& table,
                        const std::function<bool(CDelegatePage&)>& visit);

} // namespace tarnvm

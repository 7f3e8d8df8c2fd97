#pragma once

#include "vm/tarnvm/Page.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <vector>

namespace tarnvm {

// The script's global variables (one page per machine); slot i is global i.
class CGlobalPage : public CVarListPage, public IVMGlobal {
public:
    CGlobalPage(CPageTable& table, std::int32_t number)
        : CVarListPage(pagekind::Global), m_table(table), m_number(number)
    {
    }

    // Keeps the list and gives every global its initial value, structs
    // constructed.
    bool Init(const std::vector<SVariable>* variables);
    // Binds the list again without touching the slots (after a load, which
    // does not carry it).
    void BindVariables(const std::vector<SVariable>* variables) { m_variables = variables; }
    const std::vector<SVariable>* GetVariables() const { return m_variables; }

    // Shows the range message for an index outside the variable list.
    bool CheckIndex(int index) const;

    const char* GetName(int index) override;
    int GetCount() override { return GetVarCount(); }
    int GetType(int index) override;
    void* GetPointer(int index) override;
    bool Set(int index, const void* value) override;

    bool ReleaseContents() override;
    bool Save(CWriteFile& writer) const override;

protected:
    bool LoadRecord(CReadFile& reader, CPageArena* arena) override;

private:
    CPageTable& m_table;
    const std::int32_t m_number;
    const std::vector<SVariable>* m_variables = nullptr;
};

} // namespace tarnvm

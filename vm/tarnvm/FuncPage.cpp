#include "vm/tarnvm/FuncPage.h"

#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/PageTable.h"

#include <algorithm>

namespace tarnvm {

bool CFuncPage::Init(const SFunction* function)
{
    if (!function)
        return false;
    m_function = function;
    return InitVarList(*this, function->variables, m_table, false, std::max(function->argumentCount, 0));
}

bool CFuncPage::ReleaseContents()
{
    return m_function && ReleaseVarPages(m_function->variables, *this, m_table);
}

bool CFuncPage::Load(CReadFile& reader)
{
    std::string name;
    if (!LoadRefCount(reader) || !reader.ReadString(name))
        return false;
    m_function = nullptr;
    if (!name.empty()) {
        const CAinFile* program = m_table.GetProgram();
        m_function = program ? program->FindFunctionByName(name) : nullptr;
        if (!m_function)
            return false;
    }
    return reader.ReadInt32(m_thisPage) && reader.ReadInt32(m_parentPage) && LoadBlock(reader);
}

bool CFuncPage::Save(CWriteFile& writer) const
{
    return SaveHead(writer) && writer.WriteString(m_function ? m_function->name : std::string()) &&
           writer.WriteInt32(m_thisPage) && writer.WriteInt32(m_parentPage) && SaveBlock(writer);
}

} // namespace tarnvm

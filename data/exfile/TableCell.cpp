/*
 * Answers questions about one table cell by looking it up in the table on every call; the cell
 * object keeps only the table and an index, which must lie within the table's cells. The getters
 * for type, int, float and string first ask for the definition behind the cell and let it answer.
 * Without one they read the compact form, whose numbers and texts are unscrambled on the way out.
 */
#include "data/exfile/TableCell.h"

#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/EXValueConversions.h"

#include <bit>

namespace exfile {

const CDefineData* CTableCell::Definition() const
{
    return m_table->DefinitionOf(m_table->m_cells[m_index]);
}

int CTableCell::GetLine() const
{
    return m_table->LineOf(m_index);
}

int CTableCell::GetType() const
{
    const auto& cell = m_table->m_cells[m_index];
    if (const CDefineData* definition = m_table->DefinitionOf(cell))
        return definition->GetType();
    return cell.type;
}

std::string CTableCell::GetToolVariableName() const
{
    return m_table->ToolVariableNameOf(m_index);
}

int CTableCell::GetInt() const
{
    const auto& cell = m_table->m_cells[m_index];
    if (const CDefineData* definition = m_table->DefinitionOf(cell))
        return definition->GetInt();
    // Nothing is converted here: a compact float cell gives 0. ReadInt is the call that converts.
    return cell.type == kEXInt ? static_cast<int>(ScrambleEXInt(cell.word)) : 0;
}

float CTableCell::GetFloat() const
{
    const auto& cell = m_table->m_cells[m_index];
    if (const CDefineData* definition = m_table->DefinitionOf(cell))
        return definition->GetFloat();
    // The word holds the float's bit pattern, so it is unscrambled first and then reinterpreted,
    // not converted as a number.
    return cell.type == kEXFloat ? std::bit_cast<float>(ScrambleEXInt(cell.word)) : 0.0f;
}

std::string CTableCell::GetStringValue() const
{
    const auto& cell = m_table->m_cells[m_index];
    if (const CDefineData* definition = m_table->DefinitionOf(cell))
        return definition->GetStringValue();
    return UnscrambleEXString(m_table->ScrambledString(cell));
}

std::string CTableCell::GetString(std::string_view defaultValue) const
{
    return GetType() == kEXString ? GetStringValue() : std::string(defaultValue);
}

const CDefineDataTable& CTableCell::GetTable() const
{
    // One empty table is shared by the cells without a definition; being static, it outlives the
    // returned reference.
    static const CDefineDataTable empty;
    const CDefineData* definition = Definition();
    return definition ? definition->GetTable() : empty;
}

const CDefineDataArray& CTableCell::GetArray() const
{
    static const CDefineDataArray empty;
    const CDefineData* definition = Definition();
    return definition ? definition->GetArray() : empty;
}

CDefineDataTree* CTableCell::GetTree() const
{
    const CDefineData* definition = Definition();
    return definition ? definition->GetTree() : nullptr;
}

int CTableCell::ReadInt(int defaultValue) const
{
    return ReadEXInt(*this, defaultValue);
}

float CTableCell::ReadFloat(float defaultValue) const
{
    return ReadEXFloat(*this, defaultValue);
}

void CTableCell::ReadString(IString* out, const char* defaultValue) const
{
    ReadEXString(*this, out, defaultValue);
}

} // namespace exfile

#include "data/exfile/DefineDataTable.h"

#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXMessages.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/common/StringConversion.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>
#include <map>

namespace exfile {

namespace {

// One line per cell of every key that more than one cell holds, keys in
// ascending order.
template <class TKey, class TKeyText>
void ReportDuplicateKeys(const std::map<TKey, std::vector<const CDefineData*>>& cellsByKey, TKeyText keyText,
                         CEXErrorLog& log)
{
    for (const auto& [key, cells] : cellsByKey) {
        if (cells.size() < 2)
            continue;
        const std::string text = keyText(key);
        for (const CDefineData* cell : cells) {
            const std::string tool = cell->GetToolVariableName();
            log.AddErrorAtLine(tool.empty() ? FormatString(kMsgDuplicateKey, text.c_str())
                                            : FormatString(kMsgDuplicateKeyWithTool, text.c_str(), tool.c_str()),
                               cell->GetLine());
        }
    }
}

// Fills index with the first row of every key the rows' cells at column
// give. readKey gives a cell's plain key, scramble its form in the index.
template <class TKey, class TScrambled, class TReadKey, class TScramble, class TKeyText>
bool BuildIndex(const std::vector<CDefineDataArray>& rows, int column, std::vector<std::pair<TScrambled, int>>& index,
                TReadKey readKey, TScramble scramble, TKeyText keyText, CEXErrorLog& log)
{
    index.reserve(rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (const CDefineData* cell = rows[row].At(column))
            index.emplace_back(scramble(readKey(*cell)), static_cast<int>(row));
    }
    // Sorted by key and then row, so the first row of a key comes first.
    std::sort(index.begin(), index.end());
    index.erase(std::unique(index.begin(), index.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                index.end());
    if (index.size() == rows.size())
        return true;
    std::map<TKey, std::vector<const CDefineData*>> cellsByKey;
    for (const CDefineDataArray& row : rows) {
        if (const CDefineData* cell = row.At(column))
            cellsByKey[readKey(*cell)].push_back(cell);
    }
    ReportDuplicateKeys(cellsByKey, keyText, log);
    return false;
}

template <class TKey>
int FindRow(const std::vector<std::pair<TKey, int>>& index, const TKey& key)
{
    const auto found = std::lower_bound(index.begin(), index.end(), key,
                                        [](const auto& entry, const TKey& value) { return entry.first < value; });
    return found != index.end() && found->first == key ? found->second : -1;
}

} // namespace

bool CDefineDataTable::BuildKeyIndex(CEXErrorLog& log)
{
    int column = -1;
    for (int i = 0; i < m_formats.Size(); ++i) {
        if (m_formats.At(i)->IsKey()) {
            column = i;
            break;
        }
    }
    if (column < 0)
        return true;
    m_intKeys.clear();
    m_stringKeys.clear();
    switch (m_formats.At(column)->GetType()) {
    case kEXInt:
        return BuildIntKeyIndex(column, log);
    case kEXString:
        return BuildStringKeyIndex(column, log);
    default:
        return false;
    }
}

bool CDefineDataTable::BuildIntKeyIndex(int column, CEXErrorLog& log)
{
    return BuildIndex<int>(
        m_rows, column, m_intKeys, [](const CDefineData& cell) { return cell.ReadInt(0); },
        [](int key) { return ScrambleEXInt(static_cast<std::uint32_t>(key)); },
        [](int key) { return IntToString(key); }, log);
}

bool CDefineDataTable::BuildStringKeyIndex(int column, CEXErrorLog& log)
{
    return BuildIndex<std::string>(
        m_rows, column, m_stringKeys, [](const CDefineData& cell) { return cell.GetString(""); },
        [](const std::string& key) { return ScrambleEXString(key); }, [](const std::string& key) { return key; },
        log);
}

CDefineDataArray* CDefineDataTable::Row(int row)
{
    if (row < 0 || row >= GetRowCount())
        return nullptr;
    return &m_rows[static_cast<std::size_t>(row)];
}

int CDefineDataTable::GetType(int row, int column)
{
    CDefineDataArray* cells = Row(row);
    return cells ? cells->GetType(column) : kEXNone;
}

bool CDefineDataTable::Exists(int row, int column)
{
    CDefineDataArray* cells = Row(row);
    return cells && cells->Exists(column);
}

int CDefineDataTable::GetInt(int row, int column, int defaultValue)
{
    CDefineDataArray* cells = Row(row);
    return cells ? cells->GetInt(column, defaultValue) : defaultValue;
}

float CDefineDataTable::GetFloat(int row, int column, float defaultValue)
{
    CDefineDataArray* cells = Row(row);
    return cells ? cells->GetFloat(column, defaultValue) : defaultValue;
}

void CDefineDataTable::GetString(IString* out, int row, int column, const char* defaultValue)
{
    if (!out)
        return;
    if (CDefineDataArray* cells = Row(row))
        cells->GetString(out, column, defaultValue);
    else
        out->Set(defaultValue);
}

int CDefineDataTable::FindRowByStringKey(const char* key)
{
    if (!key)
        return -1;
    return FindRow(m_stringKeys, ScrambleEXString(key));
}

int CDefineDataTable::FindRowByIntKey(int key)
{
    return FindRow(m_intKeys, ScrambleEXInt(static_cast<std::uint32_t>(key)));
}

int CDefineDataTable::GetColumnIndex(const char* name)
{
    return name ? m_formats.IndexOf(name) : -1;
}

} // namespace exfile

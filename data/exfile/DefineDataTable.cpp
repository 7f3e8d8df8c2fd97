#include "data/exfile/DefineDataTable.h"

#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXMessages.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/common/StringConversion.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>
#include <array>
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

// Sorted by key and then row.
void SortIndex(std::vector<std::pair<std::string, int>>& index)
{
    std::sort(index.begin(), index.end());
}

// The same for int keys, by a stable radix sort of the bytes in which the
// keys differ (rows are added in order, so ties stay in row order): a table
// of ids usually differs in one or two bytes, and sorting is then linear.
void SortIndex(std::vector<std::pair<std::uint32_t, int>>& index)
{
    if (index.size() < 2)
        return;
    std::uint32_t differing = 0;
    for (const auto& entry : index)
        differing |= entry.first ^ index.front().first;
    std::vector<std::pair<std::uint32_t, int>> other(index.size());
    for (int shift = 0; shift < 32; shift += 8) {
        if (((differing >> shift) & 0xFFu) == 0)
            continue;
        std::array<std::size_t, 257> start{};
        for (const auto& entry : index)
            ++start[((entry.first >> shift) & 0xFFu) + 1];
        for (std::size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        for (const auto& entry : index)
            other[start[(entry.first >> shift) & 0xFFu]++] = entry;
        index.swap(other);
    }
}

// Fills index with the first row of every key the rows' cells at column
// give. readKey gives a cell's plain key, scramble its form in the index.
template <class TKey, class TScrambled, class TReadKey, class TScramble, class TKeyText>
bool BuildIndex(const CDefineDataTable& table, int column, std::vector<std::pair<TScrambled, int>>& index,
                TReadKey readKey, TScramble scramble, TKeyText keyText, CEXErrorLog& log)
{
    const int rows = table.RowCount();
    index.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        if (const CDefineData* cell = table.Cell(row, column))
            index.emplace_back(scramble(readKey(*cell)), row);
    }
    // Sorted by key and then row, so the first row of a key comes first.
    SortIndex(index);
    index.erase(std::unique(index.begin(), index.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                index.end());
    if (index.size() == static_cast<std::size_t>(rows))
        return true;
    std::map<TKey, std::vector<const CDefineData*>> cellsByKey;
    for (int row = 0; row < rows; ++row) {
        if (const CDefineData* cell = table.Cell(row, column))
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
        *this, column, m_intKeys, [](const CDefineData& cell) { return cell.ReadInt(0); },
        [](int key) { return ScrambleEXInt(static_cast<std::uint32_t>(key)); },
        [](int key) { return IntToString(key); }, log);
}

bool CDefineDataTable::BuildStringKeyIndex(int column, CEXErrorLog& log)
{
    return BuildIndex<std::string>(
        *this, column, m_stringKeys, [](const CDefineData& cell) { return cell.GetString(""); },
        [](const std::string& key) { return ScrambleEXString(key); }, [](const std::string& key) { return key; },
        log);
}

std::span<const CDefineData> CDefineDataTable::GetRow(int row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    const std::size_t end = m_rowEnds[static_cast<std::size_t>(row)];
    const std::size_t begin = row > 0 ? m_rowEnds[static_cast<std::size_t>(row) - 1] : 0;
    return std::span<const CDefineData>(m_cells).subspan(begin, end - begin);
}

const CDefineData* CDefineDataTable::Cell(int row, int column) const
{
    const std::span<const CDefineData> cells = GetRow(row);
    if (column < 0 || static_cast<std::size_t>(column) >= cells.size())
        return nullptr;
    return &cells[static_cast<std::size_t>(column)];
}

int CDefineDataTable::GetType(int row, int column)
{
    const CDefineData* cell = Cell(row, column);
    return cell ? cell->GetType() : kEXNone;
}

bool CDefineDataTable::Exists(int row, int column)
{
    return Cell(row, column) != nullptr;
}

int CDefineDataTable::GetInt(int row, int column, int defaultValue)
{
    const CDefineData* cell = Cell(row, column);
    return cell ? cell->ReadInt(defaultValue) : defaultValue;
}

float CDefineDataTable::GetFloat(int row, int column, float defaultValue)
{
    const CDefineData* cell = Cell(row, column);
    return cell ? cell->ReadFloat(defaultValue) : defaultValue;
}

void CDefineDataTable::GetString(IString* out, int row, int column, const char* defaultValue)
{
    if (!out)
        return;
    if (const CDefineData* cell = Cell(row, column))
        cell->ReadString(out, defaultValue);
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

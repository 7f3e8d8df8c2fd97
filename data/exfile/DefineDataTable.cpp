/*
 * Builds and searches a table's key index, and stores what a compact cell can't hold: definitions
 * and tool constants. BuildKeyIndex picks the key column and fills either the int or the string
 * index, which the matching FindRow method then searches by halving. The int index holds copies of
 * the keys, while the string index holds row numbers and reads the cells again, so rows added or
 * key cells changed later call for a new build. The typed readers don't use the index.
 */
#include "data/exfile/DefineDataTable.h"

#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXMessages.h"
#include "foundation/common/StringConversion.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>
#include <array>
#include <map>

namespace exfile {

namespace {

// Sorts int keys by their plain value with a stable radix sort over only
// the bytes in which the keys differ (rows are entered in order, so the
// rows of one key stay in row order): a table of ids usually differs in one
// or two bytes, and sorting is then linear.
template <class TIndex>
void SortByPlainKey(TIndex& index)
{
    // Scrambling XORs with a fixed word, so scrambled keys differ in the same bits as the plain
    // ones. Keys 0x0101 and 0x0203 give 0x0302: two passes run, and the upper two bytes are
    // skipped.
    std::uint32_t differing = 0;
    for (const auto& entry : index)
        differing |= entry.key ^ index.front().key;
    TIndex other(index.size());
    for (int shift = 0; shift < 32; shift += 8) {
        if (((differing >> shift) & 0xFFu) == 0)
            continue;
        // Byte b is counted in slot b + 1, so after the summing start[b] is the number of keys
        // with a smaller byte. Bytes 5, 3, 5 give start[3] = 0 and start[5] = 1: the 3 goes to
        // place 0, the fives to 1 and 2.
        std::array<std::size_t, 257> start{};
        for (const auto& entry : index)
            ++start[((ScrambleEXInt(entry.key) >> shift) & 0xFFu) + 1];
        for (std::size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        // Going forward keeps keys with equal bytes in their order, which the passes over higher
        // bytes rely on.
        for (const auto& entry : index)
            other[start[(ScrambleEXInt(entry.key) >> shift) & 0xFFu]++] = entry;
        index.swap(other);
    }
}

// One line per cell of every key that more than one cell holds, keys in
// ascending order.
template <class TKey, class TKeyText>
void ReportDuplicateKeys(const CDefineDataTable& table, int column, const std::map<TKey, std::vector<int>>& rowsByKey,
                         TKeyText keyText, CEXErrorLog& log)
{
    for (const auto& [key, rows] : rowsByKey) {
        if (rows.size() < 2)
            continue;
        const std::string text = keyText(key);
        for (int row : rows) {
            // The cell is there, as both callers enter a row only when Cell found one.
            const CTableCell cell = *table.Cell(row, column);
            const std::string tool = cell.GetToolVariableName();
            log.AddErrorAtLine(tool.empty() ? FormatString(kMsgDuplicateKey, text.c_str())
                                            : FormatString(kMsgDuplicateKeyWithTool, text.c_str(), tool.c_str()),
                               cell.GetLine());
        }
    }
}

} // namespace

CDefineDataTable::~CDefineDataTable() = default;

void CDefineDataTable::SetToolVariableName(std::uint32_t index, std::string_view name)
{
    SCell& cell = m_cells[index];
    // An empty name is still stored when it replaces an earlier one.
    if (!cell.hasToolVariable && name.empty())
        return;
    // Cells take their names in order, so this is nearly always the end.
    const auto at = std::lower_bound(m_toolVariables.begin(), m_toolVariables.end(), index,
                                     [](const auto& entry, std::uint32_t value) { return entry.first < value; });
    // A set flag means the list has an entry for this cell, so the search landed on it.
    // ToolVariableNameOf reads its hit unchecked for the same reason.
    if (cell.hasToolVariable)
        at->second = ScrambleEXString(name);
    else
        m_toolVariables.emplace(at, index, ScrambleEXString(name));
    cell.hasToolVariable = true;
}

std::string CDefineDataTable::ToolVariableNameOf(std::uint32_t index) const
{
    if (!m_cells[index].hasToolVariable)
        return std::string();
    const auto found = std::lower_bound(m_toolVariables.begin(), m_toolVariables.end(), index,
                                        [](const auto& entry, std::uint32_t value) { return entry.first < value; });
    return UnscrambleEXString(found->second);
}

CDefineData& CDefineDataTable::MakeDefinition(std::uint32_t index)
{
    SCell& cell = m_cells[index];
    // A second call reuses the slot and empties the definition in place, so a reference from the
    // first call now shows the empty one.
    if (cell.type == kDefinitionCell) {
        *m_definitions[cell.word] = CDefineData(std::string_view(), LineOf(index));
        return *m_definitions[cell.word];
    }
    cell.type = kDefinitionCell;
    cell.word = static_cast<std::uint32_t>(m_definitions.size());
    cell.inPlace = false;
    return *m_definitions.emplace_back(std::make_unique<CDefineData>(std::string_view(), LineOf(index)));
}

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
    // Both are emptied, so that a lookup by the other kind of key finds no rows of an earlier
    // build.
    m_intKeys.clear();
    m_stringKeyRows.clear();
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
    const int rows = RowCount();
    // Written in place through plain pointers: a large file's tables hold
    // a hundred thousand rows and more.
    m_intKeys.resize(static_cast<std::size_t>(rows));
    auto* const keys = m_intKeys.data();
    auto* key = keys;
    const std::uint32_t* const starts = m_rowStarts.data();
    const SCell* const cells = m_cells.data();
    // Ids nearly always come in ascending order: then the index is made in
    // one pass, with nothing to sort and no key twice. The first key is
    // above the one before it.
    bool ascending = true;
    // Signed and wider than the keys, which leaves room for a value below key 0.
    std::int64_t previous = -1;
    // The key of the cell at index at, when its row reaches it.
    const auto addKey = [&](int row, std::size_t at, std::size_t rowEnd) {
        if (at >= rowEnd)
            return;
        const SCell& cell = cells[at];
        const std::uint32_t plain = cell.type == kEXInt
                                        ? ScrambleEXInt(cell.word)
                                        : static_cast<std::uint32_t>(
                                              CTableCell(*this, static_cast<std::uint32_t>(at)).ReadInt(0));
        // Strictly below, so a repeated key clears the flag too: 1, 2, 2 fails at 2 < 2 and takes
        // the sorting path.
        ascending &= previous < plain;
        previous = plain;
        *key++ = {ScrambleEXInt(plain), row};
    };
    // The last row is left out, as no next start marks its end; it ends with the cells.
    for (int row = 0; row + 1 < rows; ++row)
        addKey(row, starts[row] + static_cast<std::size_t>(column), starts[row + 1]);
    if (rows > 0)
        addKey(rows - 1, starts[rows - 1] + static_cast<std::size_t>(column), m_cells.size());
    const auto count = static_cast<std::size_t>(key - keys);
    m_intKeys.resize(count);
    if (!ascending) {
        SortByPlainKey(m_intKeys);
        // The stable sort puts the lowest row of a key first, and unique keeps that one. Keys 7,
        // 3, 7 in rows 0 to 2 leave 3 with row 1 and 7 with row 0; two entries for three rows then
        // mean failure.
        m_intKeys.erase(std::unique(m_intKeys.begin(), m_intKeys.end(),
                                    [](const SIntKey& a, const SIntKey& b) { return a.key == b.key; }),
                        m_intKeys.end());
    }
    if (m_intKeys.size() == static_cast<std::size_t>(rows))
        return true;
    // Only a failed build pays for this map. A row too short to have a key cell fails the build as
    // well, but adds no line to the log.
    std::map<int, std::vector<int>> rowsByKey;
    for (int row = 0; row < rows; ++row) {
        if (const auto cell = Cell(row, column))
            rowsByKey[cell->ReadInt(0)].push_back(row);
    }
    ReportDuplicateKeys(*this, column, rowsByKey, [](int key) { return IntToString(key); }, log);
    return false;
}

// Any value but a string counts as an empty key, so two such cells share one. The view points into
// the table's storage.
std::string_view CDefineDataTable::StringKeyOf(int row) const
{
    const SCell* cell = Find(row, m_stringKeyColumn);
    if (!cell)
        return std::string_view();
    if (const CDefineData* definition = DefinitionOf(*cell))
        return definition->GetType() == kEXString ? definition->GetScrambledStringValue() : std::string_view();
    return ScrambledString(*cell);
}

bool CDefineDataTable::BuildStringKeyIndex(int column, CEXErrorLog& log)
{
    const int rows = RowCount();
    // Must be set before the loop, as StringKeyOf reads it.
    m_stringKeyColumn = column;
    m_stringKeyRows.reserve(static_cast<std::size_t>(rows));
    bool ascending = true;
    for (int row = 0; row < rows; ++row) {
        if (!Find(row, column))
            continue;
        // This compares scrambled bytes, so rows in alphabetical order may still need sorting.
        ascending = ascending && (m_stringKeyRows.empty() || StringKeyOf(m_stringKeyRows.back()) < StringKeyOf(row));
        m_stringKeyRows.push_back(row);
    }
    if (!ascending) {
        const auto byKey = [this](int a, int b) { return StringKeyOf(a) < StringKeyOf(b); };
        std::stable_sort(m_stringKeyRows.begin(), m_stringKeyRows.end(), byKey);
        m_stringKeyRows.erase(std::unique(m_stringKeyRows.begin(), m_stringKeyRows.end(),
                                          [this](int a, int b) { return StringKeyOf(a) == StringKeyOf(b); }),
                              m_stringKeyRows.end());
    }
    if (m_stringKeyRows.size() == static_cast<std::size_t>(rows))
        return true;
    std::map<std::string, std::vector<int>> rowsByKey;
    for (int row = 0; row < rows; ++row) {
        if (const auto cell = Cell(row, column))
            rowsByKey[cell->GetString("")].push_back(row);
    }
    ReportDuplicateKeys(*this, column, rowsByKey, [](const std::string& key) { return key; }, log);
    return false;
}

int CDefineDataTable::GetType(int row, int column)
{
    const auto cell = Cell(row, column);
    return cell ? cell->GetType() : kEXNone;
}

bool CDefineDataTable::Exists(int row, int column)
{
    // Only the row's own length counts, not the number of column formats.
    return Find(row, column) != nullptr;
}

int CDefineDataTable::GetInt(int row, int column, int defaultValue)
{
    const auto cell = Cell(row, column);
    return cell ? cell->ReadInt(defaultValue) : defaultValue;
}

float CDefineDataTable::GetFloat(int row, int column, float defaultValue)
{
    const auto cell = Cell(row, column);
    return cell ? cell->ReadFloat(defaultValue) : defaultValue;
}

void CDefineDataTable::GetString(IString* out, int row, int column, const char* defaultValue)
{
    if (!out)
        return;
    if (const auto cell = Cell(row, column))
        cell->ReadString(out, defaultValue);
    else
        out->Set(defaultValue);
}

int CDefineDataTable::FindRowByStringKey(const char* key)
{
    if (!key)
        return -1;
    const std::string scrambled = ScrambleEXString(key);
    const auto found = std::lower_bound(m_stringKeyRows.begin(), m_stringKeyRows.end(), scrambled,
                                        [this](int row, const std::string& value) { return StringKeyOf(row) < value; });
    // The search stops at the first key not below the one sought, so equality still has to be
    // tested.
    return found != m_stringKeyRows.end() && StringKeyOf(*found) == scrambled ? *found : -1;
}

int CDefineDataTable::FindRowByIntKey(int key)
{
    // Unsigned like the index order, in which -1 is 4294967295 and comes after 5; a signed
    // comparison could miss negative keys.
    const auto plain = static_cast<std::uint32_t>(key);
    const auto found =
        std::lower_bound(m_intKeys.begin(), m_intKeys.end(), plain,
                         [](const SIntKey& entry, std::uint32_t value) { return ScrambleEXInt(entry.key) < value; });
    return found != m_intKeys.end() && ScrambleEXInt(found->key) == plain ? found->row : -1;
}

int CDefineDataTable::GetColumnIndex(const char* name)
{
    return name ? m_formats.IndexOf(name) : -1;
}

} // namespace exfile

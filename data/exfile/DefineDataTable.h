#pragma once

#include "data/exfile/DefineDataArray.h"
#include "data/exfile/FormatData.h"
#include "foundation/common/EXReaderInterface.h"

#include <cstdint>
#include <utility>
#include <string>
#include <vector>

namespace exfile {

class CEXErrorLog;

// An EX table: column formats and rows of cells. Cell i of a row belongs to
// column i, but nothing forces a row to match the columns. A key column
// makes rows findable by their key, once the index is built.
class CDefineDataTable final : public IEXTableReader {
public:
    CDefineDataTable() = default;
    ~CDefineDataTable() = default;
    CDefineDataTable(const CDefineDataTable&) = delete;
    CDefineDataTable& operator=(const CDefineDataTable&) = delete;

    CFormatDataList& GetFormats() { return m_formats; }
    const CFormatDataList& GetFormats() const { return m_formats; }
    // A new empty row at the end. The reference lasts until the next row is
    // added.
    CDefineDataArray& AddRow() { return m_rows.emplace_back(); }
    const std::vector<CDefineDataArray>& GetRows() const { return m_rows; }
    std::vector<CDefineDataArray>& GetRows() { return m_rows; }
    void ReserveRows(std::size_t count) { m_rows.reserve(count); }

    // Indexes the rows by the first key column's cells, the first row
    // winning a key. False when the key column is neither int nor string, or
    // when some row has no key or shares its key: each cell of a shared key
    // then adds a line to the log, keys in ascending order. True, with the
    // indexes untouched, when there is no key column.
    bool BuildKeyIndex(CEXErrorLog& log);

    int GetType(int row, int column) override;
    bool Exists(int row, int column) override;
    int GetRowCount() override { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() override { return m_formats.Size(); }
    int GetInt(int row, int column, int defaultValue) override;
    float GetFloat(int row, int column, float defaultValue) override;
    void GetString(IString* out, int row, int column, const char* defaultValue) override;
    int FindRowByStringKey(const char* key) override;
    int FindRowByIntKey(int key) override;
    int GetColumnIndex(const char* name) override;

private:
    CDefineDataArray* Row(int row);
    bool BuildIntKeyIndex(int column, CEXErrorLog& log);
    bool BuildStringKeyIndex(int column, CEXErrorLog& log);

    CFormatDataList m_formats;
    std::vector<CDefineDataArray> m_rows;
    // Scrambled keys and their rows, sorted by key: one block for a table
    // of any size.
    std::vector<std::pair<std::uint32_t, int>> m_intKeys;
    std::vector<std::pair<std::string, int>> m_stringKeys;
};

} // namespace exfile

#pragma once

#include "data/exfile/DefineData.h"
#include "data/exfile/FormatData.h"
#include "foundation/common/EXReaderInterface.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace exfile {

class CEXErrorLog;

// An EX table: column formats and rows of cells. Cell i of a row belongs to
// column i, but nothing forces a row to match the columns. A key column
// makes rows findable by their key, once the index is built. The cells of
// all rows live in one block, row after row: a table of a hundred thousand
// rows is two allocations, not a hundred thousand.
class CDefineDataTable final : public IEXTableReader {
public:
    CDefineDataTable() = default;
    ~CDefineDataTable() = default;
    CDefineDataTable(const CDefineDataTable&) = delete;
    CDefineDataTable& operator=(const CDefineDataTable&) = delete;

    CFormatDataList& GetFormats() { return m_formats; }
    const CFormatDataList& GetFormats() const { return m_formats; }
    // A new empty row at the end; cells are added to the last row.
    void AddRow() { m_rowEnds.push_back(static_cast<std::uint32_t>(m_cells.size())); }
    // A new cell of type 0 at the end of the last row, which is made when
    // there is none. The reference lasts until the next cell is added.
    CDefineData& AddCell(int line)
    {
        if (m_rowEnds.empty())
            AddRow();
        ++m_rowEnds.back();
        return m_cells.emplace_back(std::string_view(), line);
    }
    // Room for rows and cells, so that adding them moves nothing.
    void Reserve(std::size_t rows, std::size_t cells)
    {
        m_rowEnds.reserve(rows);
        m_cells.reserve(cells);
    }
    int RowCount() const { return static_cast<int>(m_rowEnds.size()); }
    // The cells of a row; empty outside 0 .. row count - 1. Valid until the
    // next cell is added.
    std::span<const CDefineData> GetRow(int row) const;
    // Null outside the table or the row.
    const CDefineData* Cell(int row, int column) const;

    // Indexes the rows by the first key column's cells, the first row
    // winning a key. False when the key column is neither int nor string, or
    // when some row has no key or shares its key: each cell of a shared key
    // then adds a line to the log, keys in ascending order. True, with the
    // indexes untouched, when there is no key column.
    bool BuildKeyIndex(CEXErrorLog& log);

    int GetType(int row, int column) override;
    bool Exists(int row, int column) override;
    int GetRowCount() override { return RowCount(); }
    int GetColumnCount() override { return m_formats.Size(); }
    int GetInt(int row, int column, int defaultValue) override;
    float GetFloat(int row, int column, float defaultValue) override;
    void GetString(IString* out, int row, int column, const char* defaultValue) override;
    int FindRowByStringKey(const char* key) override;
    int FindRowByIntKey(int key) override;
    int GetColumnIndex(const char* name) override;

private:
    bool BuildIntKeyIndex(int column, CEXErrorLog& log);
    bool BuildStringKeyIndex(int column, CEXErrorLog& log);

    CFormatDataList m_formats;
    std::vector<CDefineData> m_cells;
    // Where each row's cells end in m_cells; the next row's begin there.
    std::vector<std::uint32_t> m_rowEnds;
    // Scrambled keys and their rows, sorted by key: one block for a table
    // of any size.
    std::vector<std::pair<std::uint32_t, int>> m_intKeys;
    std::vector<std::pair<std::string, int>> m_stringKeys;
};

} // namespace exfile

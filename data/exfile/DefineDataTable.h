#pragma once

#include "data/exfile/DefineData.h"
#include "data/exfile/EXStringBlock.h"
#include "data/exfile/FormatData.h"
#include "data/exfile/TableCell.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/UninitializedAllocator.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exfile {

class CEXErrorLog;

// An EX table: column formats and rows of cells. Cell i of a row belongs to
// column i, but nothing forces a row to match the columns. A key column
// makes rows findable by their key, once the index is built.
//
// A large file holds hundreds of thousands of cells, nearly all of them an
// int, a float or a short string, so a cell is kept compact: its type, its
// scrambled value word, its text line, and for a string the place of its
// scrambled bytes in the table's one string block, or in the unpacked bytes
// of the byte form that it was read from, scrambled where they lie (which
// the table then shares). The cells of all rows live in one block too, row
// after row. A table, array or tree in a cell
// (the byte form allows them) is a definition of its own that the table
// keeps beside; so is a string too long for the block's offsets.
class CDefineDataTable final : public IEXTableReader {
    struct SCell;

public:
    // A cell just added: what it holds is set through this. Setting one
    // value replaces the one before.
    class CNewCell {
    public:
        CNewCell(CDefineDataTable& table, std::uint32_t index) : m_table(table), m_index(index) {}

        // The value with its type: int, float or string.
        void Assign(std::int32_t value) { SetWord(kEXInt, ScrambleEXInt(static_cast<std::uint32_t>(value))); }
        void Assign(float value) { SetWord(kEXFloat, ScrambleEXInt(std::bit_cast<std::uint32_t>(value))); }
        void Assign(std::string_view value) { m_table.AssignString(m_index, value, 0); }
        // The same where readable bytes may be read from value.data(), a
        // few past its end: a loader's strings move in whole words.
        void Assign(std::string_view value, std::size_t readable) { m_table.AssignString(m_index, value, readable); }
        // The authoring tool's constant the value was taken from.
        void SetToolVariableName(std::string_view name) { m_table.SetToolVariableName(m_index, name); }
        // A definition of type 0 for a table, an array or a tree, which the
        // cell then holds, whatever it is made.
        CDefineData& MakeDefinition() { return m_table.MakeDefinition(m_index); }

    private:
        void SetWord(std::uint8_t type, std::uint32_t word)
        {
            SCell& cell = m_table.m_cells[m_index];
            cell.type = type;
            cell.word = word;
            cell.inPlace = false;
        }

        CDefineDataTable& m_table;
        std::uint32_t m_index;
    };

    CDefineDataTable() = default;
    ~CDefineDataTable();
    CDefineDataTable(const CDefineDataTable&) = delete;
    CDefineDataTable& operator=(const CDefineDataTable&) = delete;

    CFormatDataList& GetFormats() { return m_formats; }
    const CFormatDataList& GetFormats() const { return m_formats; }
    // A new empty row at the end; cells are added to the last row.
    [[gnu::always_inline]] void AddRow() { m_rowStarts.push_back(static_cast<std::uint32_t>(m_cells.size())); }
    // A new cell of type 0 at the end of the last row, which is made when
    // there is none.
    CNewCell AddCell(int line)
    {
        if (m_rowStarts.empty())
            AddRow();
        m_cells.push_back(SCell{kEXNone, false, false, 0, 0});
        KeepLine(line);
        return CNewCell(*this, static_cast<std::uint32_t>(m_cells.size() - 1));
    }
    // Writes a loader's rows and cells, by the hundred thousand, in room
    // made for them beforehand, through plain pointers that stay in
    // registers. The cells have no text line (the byte form has none).
    // Finish keeps what was written and gives the room left over back;
    // nothing else may add to the table before it.
    //
    // Given the loader's unpacked bytes (below 4 GB), the writer leaves its
    // strings where they lie, and the table shares the bytes: each string
    // handed to AddString must then lie in them after its u32 length, the
    // two of them the table's from then on.
    class CRowWriter {
    public:
        CRowWriter(CDefineDataTable& table, std::size_t rows, std::size_t cells,
                   const std::shared_ptr<std::uint8_t[]>& bytes = nullptr)
            : m_table(table)
        {
            const std::size_t rowsBefore = table.m_rowStarts.size();
            const std::size_t cellsBefore = table.m_cells.size();
            table.m_rowStarts.resize(rowsBefore + rows);
            table.m_cells.resize(cellsBefore + cells);
            m_row = table.m_rowStarts.data() + rowsBefore;
            m_cells = table.m_cells.data();
            m_cell = m_cells + cellsBefore;
            // A table takes strings in place from one set of bytes only.
            if (bytes && (!table.m_inPlaceBytes || table.m_inPlaceBytes == bytes)) {
                table.m_inPlaceBytes = bytes;
                m_inPlace = bytes.get();
                return;
            }
            // A guess at the strings: room for every cell to be an empty
            // one (its length alone). What goes unused is given back at
            // Finish.
            table.m_strings.Reserve(table.m_strings.Size() + cells * 4);
        }
        void Finish()
        {
            m_table.m_strings.Trim();
            m_table.m_rowStarts.resize(static_cast<std::size_t>(m_row - m_table.m_rowStarts.data()));
            m_table.m_cells.resize(static_cast<std::size_t>(m_cell - m_table.m_cells.data()));
        }

        // The calls below add to the last row, within the room made.
        void AddRow() { *m_row++ = IndexOf(m_cell); }
        // An int (type 1) or float (type 2) cell from its eight bytes as
        // the byte form lays them out, which a cell's own match: the type's
        // word, then the value's bits, which alone are scrambled.
        void AddNumber(const std::uint8_t* bytes)
        {
            std::uint64_t cell = 0;
            std::memcpy(&cell, bytes, sizeof cell);
            cell ^= std::uint64_t{ScrambleEXInt(0)} << offsetof(SCell, word) * 8;
            std::memcpy(static_cast<void*>(m_cell++), &cell, sizeof cell);
        }
        // A string cell, readable as for CNewCell::Assign. In place, its
        // length word becomes the string's size and the string is
        // scrambled where it lies.
        void AddString(std::string_view value, std::size_t readable)
        {
            if (m_inPlace) {
                auto* text = const_cast<char*>(value.data());
                CEXStringBlock::Scramble(text, value.size(), readable, text);
                AddInPlace(text, value.size());
                return;
            }
            if (!m_table.m_strings.Fits(value.size())) {
                AddCell().Assign(value);
                return;
            }
            *m_cell++ = SCell{kEXString, false, false, 0,
                              static_cast<std::uint32_t>(m_table.m_strings.Append(value, readable))};
        }
        // Whether strings stay where they lie (the shared bytes were given).
        bool KeepsStringsInPlace() const { return m_inPlace != nullptr; }
        // A string cell in place from the length bytes (eight at most) at
        // text, after its u32 length, of which eight can be read: its text
        // up to the first NUL, as AddString takes it, found and scrambled
        // in one word. Only while strings stay in place.
        void AddShortStringInPlace(const char* text, std::uint32_t length)
        {
            auto* bytes = const_cast<char*>(text);
            AddInPlace(bytes, CEXStringBlock::ScrambleShortInPlace(bytes, length));
        }
        // A cell of type 0, set through the result.
        CNewCell AddCell()
        {
            *m_cell = SCell{kEXNone, false, false, 0, 0};
            return CNewCell(m_table, IndexOf(m_cell++));
        }

    private:
        // The string cell of scrambled text lying in the shared bytes, its
        // length word made its size.
        void AddInPlace(char* text, std::size_t size)
        {
            const auto length = static_cast<std::uint32_t>(size);
            std::memcpy(text - 4, &length, 4);
            const auto offset = static_cast<std::uint32_t>(reinterpret_cast<std::uint8_t*>(text - 4) - m_inPlace);
            Put(offset, kEXString, true);
        }
        // A compact cell without a tool constant, in one store; the type
        // code is below 256.
        void Put(std::uint32_t word, std::uint32_t type, bool inPlace)
        {
            const std::uint64_t cell = (std::uint64_t{word} << offsetof(SCell, word) * 8) |
                                       (std::uint64_t{type} << offsetof(SCell, type) * 8) |
                                       (std::uint64_t{inPlace} << offsetof(SCell, inPlace) * 8);
            std::memcpy(static_cast<void*>(m_cell++), &cell, sizeof cell);
        }
        std::uint32_t IndexOf(const SCell* cell) const { return static_cast<std::uint32_t>(cell - m_cells); }

        CDefineDataTable& m_table;
        std::uint32_t* m_row;
        // The table's cells, which stay where they are until Finish.
        SCell* m_cells;
        SCell* m_cell;
        // The start of the shared bytes while strings stay in them.
        std::uint8_t* m_inPlace = nullptr;
    };
    int RowCount() const { return static_cast<int>(m_rowStarts.size()); }
    // The number of cells of a row; 0 outside the table.
    int RowSize(int row) const
    {
        if (row < 0 || row >= RowCount())
            return 0;
        return static_cast<int>(RowEnd(row) - RowBegin(row));
    }
    // Nothing outside the table or the row.
    std::optional<CTableCell> Cell(int row, int column) const
    {
        const SCell* cell = Find(row, column);
        if (!cell)
            return std::nullopt;
        return CTableCell(*this, static_cast<std::uint32_t>(cell - m_cells.data()));
    }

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
    friend class CTableCell;

    // Marks a cell whose value is a definition of m_definitions.
    static constexpr std::uint8_t kDefinitionCell = 0xFF;

    // 8 bytes, laid out as a number cell of the byte form: a type code
    // below 256 in a little-endian word (the flags zero), then the value.
    // word: the scrambled int or float bits, the string's offset in
    // m_strings (in m_inPlaceBytes when inPlace), or the index of the cell's
    // definition.
    struct SCell {
        std::uint8_t type;
        bool hasToolVariable;
        bool inPlace;
        // Set, so that a cell is written in one store.
        std::uint8_t unused;
        std::uint32_t word;
    };
    static_assert(sizeof(SCell) == 8 && offsetof(SCell, type) == 0 && offsetof(SCell, word) == 4);
    static_assert(std::endian::native == std::endian::little, "a type word's low byte comes first");

    std::size_t RowBegin(int row) const { return m_rowStarts[static_cast<std::size_t>(row)]; }
    std::size_t RowEnd(int row) const
    {
        const auto next = static_cast<std::size_t>(row) + 1;
        return next < m_rowStarts.size() ? m_rowStarts[next] : m_cells.size();
    }
    const SCell* Find(int row, int column) const
    {
        if (row < 0 || row >= RowCount() || column < 0)
            return nullptr;
        const std::size_t at = RowBegin(row) + static_cast<std::size_t>(column);
        return at < RowEnd(row) ? &m_cells[at] : nullptr;
    }
    // The cell's definition, or null for a compact cell.
    const CDefineData* DefinitionOf(const SCell& cell) const
    {
        return cell.type == kDefinitionCell ? m_definitions[cell.word].get() : nullptr;
    }
    // A compact cell's scrambled string; empty for any other value.
    std::string_view ScrambledString(const SCell& cell) const
    {
        if (cell.type != kEXString)
            return std::string_view();
        return cell.inPlace ? CEXStringBlock::ViewAt(reinterpret_cast<const char*>(m_inPlaceBytes.get()), cell.word)
                            : m_strings.View(cell.word);
    }
    // The text line of the cell at index; -1 when it has none.
    int LineOf(std::uint32_t index) const { return index < m_lines.size() ? m_lines[index] : -1; }
    // Records the line of the cell just added, once any cell has one.
    void KeepLine(int line)
    {
        if (line == -1 && m_lines.empty())
            return;
        m_lines.resize(m_cells.size() - 1, -1);
        m_lines.push_back(line);
    }
    [[gnu::always_inline]] void KeepNoLine()
    {
        if (!m_lines.empty()) [[unlikely]]
            KeepLine(-1);
    }
    void AssignString(std::uint32_t index, std::string_view value, std::size_t readable)
    {
        if (!m_strings.Fits(value.size())) {
            MakeDefinition(index).Assign(value);
            return;
        }
        SCell& cell = m_cells[index];
        cell.type = kEXString;
        cell.word = static_cast<std::uint32_t>(m_strings.Append(value, readable));
        cell.inPlace = false;
    }
    void SetToolVariableName(std::uint32_t index, std::string_view name);
    CDefineData& MakeDefinition(std::uint32_t index);
    std::string ToolVariableNameOf(std::uint32_t index) const;

    bool BuildIntKeyIndex(int column, CEXErrorLog& log);
    bool BuildStringKeyIndex(int column, CEXErrorLog& log);
    std::string_view StringKeyOf(int row) const;

    // Both grow uncleared, as a row writer fills them whole.
    template <class T>
    using CBlock = std::vector<T, common::CUninitializedAllocator<T>>;

    CFormatDataList m_formats;
    CBlock<SCell> m_cells;
    // Where each row's cells begin in m_cells; they end where the next
    // row's begin, the last row's at the end.
    CBlock<std::uint32_t> m_rowStarts;
    CEXStringBlock m_strings;
    // The unpacked byte form that in-place strings lie in, each after its
    // size, as a CEXStringBlock keeps them.
    std::shared_ptr<std::uint8_t[]> m_inPlaceBytes;
    // The text line of each cell, kept only from the first cell that has
    // one (a table read from the byte form has none): a cell past its end
    // has none.
    std::vector<std::int32_t> m_lines;
    // The values of definition cells, by the cells' word.
    std::vector<std::unique_ptr<CDefineData>> m_definitions;
    // The scrambled tool constants of the cells that have one, by cell
    // index in ascending order.
    std::vector<std::pair<std::uint32_t, std::string>> m_toolVariables;
    // A scrambled int key and its row.
    struct SIntKey {
        std::uint32_t key;
        int row;
    };
    // Sorted by the plain key; written whole, row by row, as it is made.
    CBlock<SIntKey> m_intKeys;
    // The rows of the string keys, sorted by the scrambled key of each; the
    // keys are read from the key column's cells.
    std::vector<int> m_stringKeyRows;
    int m_stringKeyColumn = -1;
};

} // namespace exfile

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class IString;

namespace exfile {

class CDefineData;
class CDefineDataArray;
class CDefineDataTable;
class CDefineDataTree;

// One cell of a table as its readers see it, read from the table's compact
// storage: the same questions a definition answers, so that code written
// for values takes cells too. A cell has no name; a table, array or tree in
// a cell is a definition of its own that the table keeps. Valid while the
// table is and no cell is added.
class CTableCell {
public:
    CTableCell(const CDefineDataTable& table, std::uint32_t index) : m_table(&table), m_index(index) {}

    std::string GetName() const { return std::string(); }
    int GetLine() const;
    int GetType() const;
    std::string GetToolVariableName() const;

    int GetInt() const;
    float GetFloat() const;
    std::string GetStringValue() const;
    // The string when the type is 3, else the default.
    std::string GetString(std::string_view defaultValue) const;
    // The table, array or tree of a cell that holds one; empty or null for
    // any other cell.
    const CDefineDataTable& GetTable() const;
    const CDefineDataArray& GetArray() const;
    CDefineDataTree* GetTree() const;

    // As a definition's: ints and floats into each other, strings never.
    int ReadInt(int defaultValue) const;
    float ReadFloat(float defaultValue) const;
    void ReadString(IString* out, const char* defaultValue) const;

private:
    // The definition a cell of a nested value (or of an outsized string)
    // holds; null for a compact cell.
    const CDefineData* Definition() const;

    const CDefineDataTable* m_table;
    std::uint32_t m_index;
};

} // namespace exfile

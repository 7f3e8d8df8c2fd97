#pragma once

#include "foundation/common/EXReaderInterface.h"

#include <string>

namespace common {

// Null-tolerant faces of the EX interfaces: each wrapper holds one pointer,
// possibly null, and answers every query from it, or with the caller's
// default (0, false, -1 for a look-up, an empty string, null) when it holds
// none, so that look-ups can be chained without testing each step.

class CEXArrayReader {
public:
    // Borrowed: the array belongs to its EX reader.
    explicit CEXArrayReader(IEXArrayReader* array = nullptr) : m_array(array) {}
    virtual ~CEXArrayReader() = default;

    IEXArrayReader* Get() const { return m_array; }

    int GetType(int index) const;
    bool Exists(int index) const;
    int GetCount() const;
    int GetInt(int index, int defaultValue) const;
    float GetFloat(int index, float defaultValue) const;
    std::string GetString(int index, const std::string& defaultValue) const;

private:
    IEXArrayReader* m_array;
};

class CEXTableReader {
public:
    // Borrowed: the table belongs to its EX reader.
    explicit CEXTableReader(IEXTableReader* table = nullptr) : m_table(table) {}
    virtual ~CEXTableReader() = default;

    IEXTableReader* Get() const { return m_table; }

    int GetType(int row, int column) const;
    bool Exists(int row, int column) const;
    int GetRowCount() const;
    int GetColumnCount() const;
    int GetInt(int row, int column, int defaultValue) const;
    float GetFloat(int row, int column, float defaultValue) const;
    std::string GetString(int row, int column, const std::string& defaultValue) const;
    // -1 without a table, as for a key or column the table lacks: row 0 and
    // column 0 are real places.
    int FindRowByStringKey(const std::string& key) const;
    int FindRowByIntKey(int key) const;
    int GetColumnIndex(const std::string& name) const;

private:
    IEXTableReader* m_table;
};

class CEXTreeReader {
public:
    // Borrowed: the node belongs to its EX reader.
    explicit CEXTreeReader(IEXTreeReader* tree = nullptr) : m_tree(tree) {}
    virtual ~CEXTreeReader() = default;

    IEXTreeReader* Get() const { return m_tree; }

    int GetType(const std::string& name) const;
    bool Exists(const std::string& name) const;
    int GetInt(const std::string& name, int defaultValue) const;
    float GetFloat(const std::string& name, float defaultValue) const;
    std::string GetString(const std::string& name, const std::string& defaultValue) const;
    int GetTreeCount() const;
    int GetDataCount() const;
    // An empty string for an index out of range.
    std::string GetTreeName(int index) const;
    std::string GetDataName(int index) const;
    IEXTreeReader* GetTree(const std::string& name) const;
    IEXTableReader* GetTable(const std::string& name) const;
    IEXArrayReader* GetArray(const std::string& name) const;

private:
    IEXTreeReader* m_tree;
};

// Holds one reference to a counted EX reader and releases it when destroyed.
class CEXReader {
public:
    CEXReader() = default;
    // Shares the reader: adds a reference.
    explicit CEXReader(IEXReader* reader);
    virtual ~CEXReader();
    CEXReader(const CEXReader&) = delete;
    CEXReader& operator=(const CEXReader&) = delete;

    IEXReader* Get() const { return m_reader; }

    // The reader's root node.
    CEXTreeReader GetRoot() const { return CEXTreeReader(m_reader); }

    // The root's text of name; without a reader an empty string, not the
    // default.
    std::string GetString(const std::string& name, const std::string& defaultValue) const;

private:
    IEXReader* m_reader = nullptr;
};

} // namespace common

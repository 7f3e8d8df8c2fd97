/*
 * Forwards each query to the wrapped EX interface when there is one and otherwise answers with a
 * fixed fallback. Names and keys go down as C strings, and texts come back through a
 * CStringWrapper that the interface fills and that is then returned as a std::string. The array,
 * table and tree wrappers only borrow their pointers, while CEXReader holds a counted reference
 * that keeps the source alive. A tree, table or array reached through it therefore must not be
 * used after the last reference to the reader is gone.
 */
#include "foundation/common/EXReader.h"

#include "foundation/common/StringWrapper.h"

namespace common {

// 0 is the type code of a missing entry, so no array looks the same as an absent element.
int CEXArrayReader::GetType(int index) const
{
    return m_array ? m_array->GetType(index) : 0;
}

bool CEXArrayReader::Exists(int index) const
{
    return m_array && m_array->Exists(index);
}

int CEXArrayReader::GetCount() const
{
    return m_array ? m_array->GetCount() : 0;
}

int CEXArrayReader::GetInt(int index, int defaultValue) const
{
    return m_array ? m_array->GetInt(index, defaultValue) : defaultValue;
}

float CEXArrayReader::GetFloat(int index, float defaultValue) const
{
    return m_array ? m_array->GetFloat(index, defaultValue) : defaultValue;
}

std::string CEXArrayReader::GetString(int index, const std::string& defaultValue) const
{
    // This returns the default whole; the path below passes it as a C string, which ends at its
    // first zero character.
    if (!m_array)
        return defaultValue;
    CStringWrapper text;
    m_array->GetString(&text, index, defaultValue.c_str());
    return text.Str();
}

int CEXTableReader::GetType(int row, int column) const
{
    return m_table ? m_table->GetType(row, column) : 0;
}

bool CEXTableReader::Exists(int row, int column) const
{
    return m_table && m_table->Exists(row, column);
}

int CEXTableReader::GetRowCount() const
{
    return m_table ? m_table->GetRowCount() : 0;
}

int CEXTableReader::GetColumnCount() const
{
    return m_table ? m_table->GetColumnCount() : 0;
}

int CEXTableReader::GetInt(int row, int column, int defaultValue) const
{
    return m_table ? m_table->GetInt(row, column, defaultValue) : defaultValue;
}

float CEXTableReader::GetFloat(int row, int column, float defaultValue) const
{
    return m_table ? m_table->GetFloat(row, column, defaultValue) : defaultValue;
}

std::string CEXTableReader::GetString(int row, int column, const std::string& defaultValue) const
{
    if (!m_table)
        return defaultValue;
    CStringWrapper text;
    m_table->GetString(&text, row, column, defaultValue.c_str());
    return text.Str();
}

// The -1 can go straight on into the cell reads: GetInt(FindRowByStringKey(key), column, 7) gives
// 7 without a table, and also for an absent key, since a missing index yields the default.
int CEXTableReader::FindRowByStringKey(const std::string& key) const
{
    return m_table ? m_table->FindRowByStringKey(key.c_str()) : -1;
}

int CEXTableReader::FindRowByIntKey(int key) const
{
    return m_table ? m_table->FindRowByIntKey(key) : -1;
}

int CEXTableReader::GetColumnIndex(const std::string& name) const
{
    return m_table ? m_table->GetColumnIndex(name.c_str()) : -1;
}

int CEXTreeReader::GetType(const std::string& name) const
{
    return m_tree ? m_tree->GetType(name.c_str()) : 0;
}

bool CEXTreeReader::Exists(const std::string& name) const
{
    return m_tree && m_tree->Exists(name.c_str());
}

int CEXTreeReader::GetInt(const std::string& name, int defaultValue) const
{
    return m_tree ? m_tree->GetInt(name.c_str(), defaultValue) : defaultValue;
}

float CEXTreeReader::GetFloat(const std::string& name, float defaultValue) const
{
    return m_tree ? m_tree->GetFloat(name.c_str(), defaultValue) : defaultValue;
}

std::string CEXTreeReader::GetString(const std::string& name, const std::string& defaultValue) const
{
    if (!m_tree)
        return defaultValue;
    CStringWrapper text;
    m_tree->GetString(&text, name.c_str(), defaultValue.c_str());
    return text.Str();
}

int CEXTreeReader::GetTreeCount() const
{
    return m_tree ? m_tree->GetTreeCount() : 0;
}

int CEXTreeReader::GetDataCount() const
{
    return m_tree ? m_tree->GetDataCount() : 0;
}

std::string CEXTreeReader::GetTreeName(int index) const
{
    CStringWrapper name;
    // The result of the call decides, not the text, so whatever a failed call left in name is
    // dropped. An empty result can thus mean no tree or a bad index; GetTreeCount gives the valid
    // range.
    if (!m_tree || !m_tree->GetTreeName(&name, index))
        return {};
    return name.Str();
}

std::string CEXTreeReader::GetDataName(int index) const
{
    CStringWrapper name;
    if (!m_tree || !m_tree->GetDataName(&name, index))
        return {};
    return name.Str();
}

// A null result can be wrapped again, which is what makes chains work: with no such sub-tree,
// CEXTreeReader(GetTree(name)).GetInt(key, 5) gives 5.
IEXTreeReader* CEXTreeReader::GetTree(const std::string& name) const
{
    return m_tree ? m_tree->GetTree(name.c_str()) : nullptr;
}

IEXTableReader* CEXTreeReader::GetTable(const std::string& name) const
{
    return m_tree ? m_tree->GetTable(name.c_str()) : nullptr;
}

IEXArrayReader* CEXTreeReader::GetArray(const std::string& name) const
{
    return m_tree ? m_tree->GetArray(name.c_str()) : nullptr;
}

// The caller keeps its own reference and must still release it; the one added here is paired with
// the Release in the destructor. Copying is disabled because a copied pointer would be released
// twice.
CEXReader::CEXReader(IEXReader* reader) : m_reader(reader)
{
    if (m_reader)
        m_reader->AddRef();
}

CEXReader::~CEXReader()
{
    if (m_reader)
        m_reader->Release();
}

std::string CEXReader::GetString(const std::string& name, const std::string& defaultValue) const
{
    // This test is what sets the method apart from GetRoot().GetString, which would return the
    // default without a reader. With a reader but no such name, the default does come back.
    if (!m_reader)
        return {};
    return GetRoot().GetString(name, defaultValue);
}

} // namespace common

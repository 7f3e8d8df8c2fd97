/*
 * Answers typed queries by name from one definition set, which the analyser fills. Number and
 * string reads go through Lookup, which puts a placeholder in for a missing definition so that the
 * caller's default comes back; tree, table and array requests give null instead. The name lists
 * are first collected into a vector and then appended to the script array. Reanalyse empties and
 * refills the same set, so pointers handed out earlier must be fetched again after it.
 */
#include "data/exfile/EXReader.h"

#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/DefineDataTree.h"
#include "data/exfile/EXPath.h"
#include "foundation/common/StringWrapper.h"
#include "vm/tarnvm/PageInterfaces.h"

namespace exfile {

CEXReader::CEXReader() : m_placeholder(std::string_view(), -1) {}

const CDefineData& CEXReader::Lookup(const char* name) const
{
    // A null name is treated like an unknown one, so the callers can read from the result without
    // a test of their own.
    const CDefineData* definition = name ? m_definitions.Find(name) : nullptr;
    return definition ? *definition : m_placeholder;
}

int CEXReader::GetType(const char* name)
{
    if (!name)
        return kEXNone;
    // A definition found under the name decides the type; the tree lookup runs only when there is
    // none, so kEXInnerNode is reported just for names that reach a tree node without a definition
    // of their own.
    if (const CDefineData* definition = m_definitions.Find(name))
        return definition->GetType();
    return m_definitions.FindTree(name) ? kEXInnerNode : kEXNone;
}

bool CEXReader::Exists(const char* name)
{
    return name && m_definitions.Exists(name);
}

int CEXReader::GetInt(const char* name, int defaultValue)
{
    return Lookup(name).ReadInt(defaultValue);
}

float CEXReader::GetFloat(const char* name, float defaultValue)
{
    return Lookup(name).ReadFloat(defaultValue);
}

void CEXReader::GetString(IString* out, const char* name, const char* defaultValue)
{
    Lookup(name).ReadString(out, defaultValue);
}

int CEXReader::GetTreeCount()
{
    return m_definitions.CountTrees();
}

int CEXReader::GetDataCount()
{
    // Count() takes in the trees as well: 5 definitions of which 2 are trees give 3.
    return m_definitions.Count() - m_definitions.CountTrees();
}

bool CEXReader::GetTreeName(IString* out, int index)
{
    std::string name;
    // On failure out keeps its old text.
    if (!out || !m_definitions.GetTreeNameAt(index, name))
        return false;
    out->Set(name.c_str());
    return true;
}

bool CEXReader::GetDataName(IString* out, int index)
{
    std::string name;
    if (!out || !m_definitions.GetValueNameAt(index, name))
        return false;
    out->Set(name.c_str());
    return true;
}

IEXTreeReader* CEXReader::GetTree(const char* name)
{
    return name ? m_definitions.FindTree(name) : nullptr;
}

IEXTableReader* CEXReader::GetTable(const char* name)
{
    CDefineData* definition = name ? m_definitions.Find(name) : nullptr;
    // The type is tested before GetTable is called, so a name defined as some other type gives
    // null.
    return definition && definition->GetType() == kEXTable ? &definition->GetTable() : nullptr;
}

IEXArrayReader* CEXReader::GetArray(const char* name)
{
    CDefineData* definition = name ? m_definitions.Find(name) : nullptr;
    return definition && definition->GetType() == kEXArray ? &definition->GetArray() : nullptr;
}

bool CEXReader::Reanalyse()
{
    // The old definitions are gone before the analysis starts, so a failed one does not bring them
    // back.
    m_definitions.Clear();
    return m_analyser.Reanalyse(m_definitions);
}

bool CEXReader::CollectNames(const char* name, bool trees, std::vector<std::string>& names) const
{
    // The name is dereferenced here, so it must not be null; both callers test that first.
    if (!*name) {
        names = trees ? m_definitions.GetTreeNames() : m_definitions.GetValueNames();
        return true;
    }
    const CDefineDataTree* node = m_definitions.FindTree(name);
    if (!node)
        return false;
    names = trees ? node->GetTreeChildNames() : node->GetValueChildNames();
    return true;
}

bool CEXReader::GetTreeNames(tarnvm::IVMArray* array, const char* name)
{
    std::vector<std::string> names;
    // The order of the tests matters: the array is touched only once the names are collected, so a
    // path that reaches no node leaves it as it was.
    return array && name && CollectNames(name, true, names) && AppendNamesToArray(array, names);
}

bool CEXReader::GetValueNames(tarnvm::IVMArray* array, const char* name)
{
    std::vector<std::string> names;
    return array && name && CollectNames(name, false, names) && AppendNamesToArray(array, names);
}

bool AppendNamesToArray(tarnvm::IVMArray* array, const std::vector<std::string>& names)
{
    // The old count is taken before the array grows. With 3 elements and 2 names the array is
    // resized to 5 and slots 3 and 4 are written.
    const int first = array->GetCount();
    array->Realloc(first + static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!array->SetString(first + static_cast<int>(i), names[i].c_str()))
            return false;
    }
    return true;
}

} // namespace exfile

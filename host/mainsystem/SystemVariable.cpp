/*
 * Implements both variable tables through one set of static helpers that take the table as an
 * argument. A missing key reads as an empty text, so only Has tells it from a variable that was
 * set to one.
 */
#include "host/mainsystem/SystemVariable.h"

#include <iterator>

namespace mainsystem {

namespace {

// Null texts from a script read as empty ones.
std::string_view Text(const char* text) { return text ? std::string_view(text) : std::string_view(); }

} // namespace

void CSystemVariable::Clear()
{
    m_first.clear();
    m_second.clear();
}

bool CSystemVariable::Has(const CTable& table, const char* key)
{
    return table.find(Text(key)) != table.end();
}

void CSystemVariable::Put(CTable& table, const char* key, const char* value)
{
    table.insert_or_assign(std::string(Text(key)), std::string(Text(value)));
}

const char* CSystemVariable::Find(const CTable& table, const char* key)
{
    const auto found = table.find(Text(key));
    return found == table.end() ? "" : found->second.c_str();
}

const char* CSystemVariable::ValueAt(const CTable& table, int index)
{
    if (index < 0 || index >= static_cast<int>(table.size()))
        return "";
    // Steps through the map from its start, so the index is a position in key order, and adding or
    // removing a smaller key shifts it.
    return std::next(table.begin(), index)->second.c_str();
}

void CSystemVariable::Erase(CTable& table, const char* key)
{
    const auto found = table.find(Text(key));
    if (found != table.end())
        table.erase(found);
}

} // namespace mainsystem

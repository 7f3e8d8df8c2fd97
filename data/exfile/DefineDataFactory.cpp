/*
 * Keeps definitions in an ordered map under their scrambled names, so a lookup scrambles the plain
 * name once and compares scrambled bytes. A path starts at the tree definition its first component
 * names and then walks down child by child. Listing runs over the map in its order with a
 * predicate that picks trees, non-trees or everything, so a position found that way shifts when
 * definitions are added, removed or change type.
 */
#include "data/exfile/DefineDataFactory.h"

#include "data/exfile/DefineDataTree.h"
#include "data/exfile/EXPath.h"

#include <tuple>

namespace exfile {

namespace {

bool IsTree(const CDefineData& definition)
{
    return definition.GetType() == kEXTree;
}

bool IsNotTree(const CDefineData& definition)
{
    return definition.GetType() != kEXTree;
}

bool IsAny(const CDefineData&)
{
    return true;
}

} // namespace

// An existing definition comes back as it is, line and value included; the line argument counts
// only for a new one.
CDefineData& CDefineDataFactory::GetOrCreate(std::string_view name, int line)
{
    const std::string key = ScrambleEXString(name);
    auto found = m_definitions.find(key);
    if (found != m_definitions.end())
        return found->second;
    return m_definitions
        .emplace(std::piecewise_construct, std::forward_as_tuple(key),
                 std::forward_as_tuple(CDefineData::SScrambledName{key}, line))
        .first->second;
}

CDefineData* CDefineDataFactory::CreateNew(std::string_view name, int line)
{
    const std::string key = ScrambleEXString(name);
    // A file written from a set comes in index order: each name then goes
    // after the last, which a hint at the end finds with one comparison.
    const std::size_t before = m_definitions.size();
    const auto made = m_definitions.emplace_hint(m_definitions.end(), std::piecewise_construct,
                                                 std::forward_as_tuple(key),
                                                 std::forward_as_tuple(CDefineData::SScrambledName{key}, line));
    // For a taken name emplace_hint returns the existing entry, so only the grown map shows that a
    // definition was made.
    return m_definitions.size() > before ? &made->second : nullptr;
}

CDefineData* CDefineDataFactory::FindExact(std::string_view name) const
{
    const auto found = m_definitions.find(ScrambleEXString(name));
    return found == m_definitions.end() ? nullptr : const_cast<CDefineData*>(&found->second);
}

bool CDefineDataFactory::Remove(std::string_view name)
{
    return m_definitions.erase(ScrambleEXString(name)) > 0;
}

CDefineData* CDefineDataFactory::Find(std::string_view name) const
{
    if (!IsEXPath(name))
        return FindExact(StripEXQuotes(name));
    CDefineDataTree* node = FindTree(name);
    return node ? node->GetValue() : nullptr;
}

CDefineDataTree* CDefineDataFactory::FindTree(std::string_view path) const
{
    const std::vector<std::string> components = SplitEXPath(path);
    CDefineData* definition = FindExact(StripEXQuotes(components.front()));
    // For a.b.c the definition a must be a tree; the loop then asks its root for b and that node
    // for c. A missing child ends the walk with null, and a single component gives the root
    // itself.
    if (!definition || definition->GetType() != kEXTree)
        return nullptr;
    CDefineDataTree* node = definition->GetTree();
    for (std::size_t i = 1; node && i < components.size(); ++i)
        node = node->GetChild(components[i]);
    return node;
}

bool CDefineDataFactory::Exists(std::string_view name) const
{
    // Find would answer a path with the node's value, so a path is asked for its node instead.
    return IsEXPath(name) ? FindTree(name) != nullptr : Find(name) != nullptr;
}

template <class TKeep>
std::vector<std::string> CDefineDataFactory::NamesWhere(TKeep keep) const
{
    std::vector<std::string> names;
    for (const auto& [key, definition] : m_definitions) {
        if (keep(definition))
            names.push_back(definition.GetName());
    }
    return names;
}

std::vector<std::string> CDefineDataFactory::GetAllNames() const
{
    return NamesWhere(IsAny);
}

std::vector<std::string> CDefineDataFactory::GetValueNames() const
{
    return NamesWhere(IsNotTree);
}

std::vector<std::string> CDefineDataFactory::GetTreeNames() const
{
    return NamesWhere(IsTree);
}

int CDefineDataFactory::CountTrees() const
{
    int count = 0;
    for (const auto& [key, definition] : m_definitions)
        count += IsTree(definition) ? 1 : 0;
    return count;
}

// Writes out only on success. Each call walks from the start of the map.
template <class TKeep>
bool CDefineDataFactory::NameAt(int n, std::string& out, TKeep keep) const
{
    if (n < 0)
        return false;
    for (const auto& [key, definition] : m_definitions) {
        // The && skips the decrement for definitions not kept: with n = 2 the kept ones see 2, 1
        // and 0, and the third gives its name.
        if (keep(definition) && n-- == 0) {
            out = definition.GetName();
            return true;
        }
    }
    return false;
}

bool CDefineDataFactory::GetTreeNameAt(int n, std::string& out) const
{
    return NameAt(n, out, IsTree);
}

bool CDefineDataFactory::GetValueNameAt(int n, std::string& out) const
{
    return NameAt(n, out, IsNotTree);
}

} // namespace exfile

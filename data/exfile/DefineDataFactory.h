#pragma once

#include "data/exfile/DefineData.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace exfile {

class CDefineDataTree;

// One definition set: every definition one source defines, by name. Its
// index order is the byte order of the scrambled names: fixed, but not
// alphabetical.
class CDefineDataFactory {
public:
    CDefineDataFactory() = default;
    CDefineDataFactory(const CDefineDataFactory&) = delete;
    CDefineDataFactory& operator=(const CDefineDataFactory&) = delete;

    // The definition of exactly that name (no quotes removed, no path),
    // made with type 0 when there is none.
    CDefineData& GetOrCreate(std::string_view name, int line);
    // A new definition of exactly that name, made with type 0; null when the
    // name is taken. One lookup, for loaders that refuse a name twice.
    CDefineData* CreateNew(std::string_view name, int line);
    // Exactly that name; null when none.
    CDefineData* FindExact(std::string_view name) const;
    bool Remove(std::string_view name);
    // A plain name, quotes removed; or the value of the node a dotted path
    // reaches.
    CDefineData* Find(std::string_view name) const;
    // The root of the tree a path's first component names, or the node the
    // rest of the path reaches from it.
    CDefineDataTree* FindTree(std::string_view path) const;
    // A plain name as Find; a dotted path as FindTree, inner nodes counting.
    bool Exists(std::string_view name) const;

    std::vector<std::string> GetAllNames() const;
    std::vector<std::string> GetValueNames() const;
    std::vector<std::string> GetTreeNames() const;
    int CountTrees() const;
    int Count() const { return static_cast<int>(m_definitions.size()); }
    // The name of the n-th tree definition (of the n-th other definition)
    // in index order.
    bool GetTreeNameAt(int n, std::string& out) const;
    bool GetValueNameAt(int n, std::string& out) const;
    void Clear() { m_definitions.clear(); }

    // By scrambled name, in index order.
    const std::map<std::string, CDefineData>& GetDefinitions() const { return m_definitions; }

private:
    template <class TKeep>
    std::vector<std::string> NamesWhere(TKeep keep) const;
    template <class TKeep>
    bool NameAt(int n, std::string& out, TKeep keep) const;

    std::map<std::string, CDefineData> m_definitions;
};

} // namespace exfile

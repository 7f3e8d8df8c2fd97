#pragma once

#include "data/exfile/DefineData.h"
#include "foundation/common/EXReaderInterface.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace exfile {

// A node of an EX tree. A value node (a leaf) holds a definition of any
// type under the node's name; an inner node holds children, in insertion
// order. Names are relative to the node and are never dotted paths here,
// except in the reader operations, which take paths.
class CDefineDataTree final : public IEXTreeReader {
public:
    explicit CDefineDataTree(std::string_view name, CDefineDataTree* parent = nullptr);
    ~CDefineDataTree();
    CDefineDataTree(const CDefineDataTree&) = delete;
    CDefineDataTree& operator=(const CDefineDataTree&) = delete;

    std::string GetName() const { return UnscrambleEXString(m_name); }
    CDefineDataTree* GetParent() const { return m_parent; }
    CDefineData* GetValue() const { return m_value.get(); }
    // The value, made (type 0, the node's name) when there is none.
    CDefineData& GetOrCreateValue(int line);
    void DeleteValue() { m_value.reset(); }

    // A new inner child, even when the name is taken; look-ups by name then
    // find the first child of that name.
    CDefineDataTree& AddChild(std::string_view name);
    // Room for count children in all, so that adding up to them moves none.
    void ReserveChildren(std::size_t count) { m_children.reserve(count); }
    // The first child of the name, quotes removed first; null when none.
    CDefineDataTree* GetChild(std::string_view name) const;
    bool HasChild(std::string_view name) const { return GetChild(name) != nullptr; }
    // Deletes the first child of the name and all below it.
    bool RemoveChild(std::string_view name);
    // Deletes that child of this node and all below it.
    bool RemoveChildNode(const CDefineDataTree* child);
    void ClearChildren();
    const std::vector<std::unique_ptr<CDefineDataTree>>& GetChildren() const { return m_children; }
    std::vector<std::string> GetTreeChildNames() const;
    std::vector<std::string> GetValueChildNames() const;

    // Walks down one child per component; null at the first missing one.
    CDefineDataTree* FindNode(const std::vector<std::string>& components);
    // The value of the node a dotted path reaches, or null.
    CDefineData* FindValue(std::string_view path);

    // Exchanges value and children with other; the names stay.
    void SwapContents(CDefineDataTree& other);
    // Moves source's value and children into this node, node by node. A name
    // may meet an existing one only where both are inner nodes. Appends the
    // reason of a failure to errors; what merged before it stays.
    bool Merge(CDefineDataTree& source, std::string& errors);

    int GetType(const char* name) override;
    bool Exists(const char* name) override;
    int GetInt(const char* name, int defaultValue) override;
    float GetFloat(const char* name, float defaultValue) override;
    void GetString(IString* out, const char* name, const char* defaultValue) override;
    int GetTreeCount() override;
    int GetDataCount() override;
    bool GetTreeName(IString* out, int index) override;
    bool GetDataName(IString* out, int index) override;
    IEXTreeReader* GetTree(const char* name) override;
    IEXTableReader* GetTable(const char* name) override;
    IEXArrayReader* GetArray(const char* name) override;

private:
    // Children of a node with fewer are found by a look along them; from
    // this many on, by the index.
    static constexpr std::size_t kIndexedChildren = 8;

    CDefineDataTree* FindChild(const std::string& scrambledName) const;
    CDefineDataTree* FindPath(const char* name);
    CDefineData* ChildValue(const char* name, int type) const;
    void IndexChildren();

    std::string m_name;
    std::unique_ptr<CDefineData> m_value;
    std::vector<std::unique_ptr<CDefineDataTree>> m_children;
    // Scrambled name to the first child of that name, while there are
    // kIndexedChildren or more: most nodes have a few children, and a map
    // would cost each an allocation.
    std::map<std::string, CDefineDataTree*> m_childIndex;
    CDefineDataTree* m_parent;
};

} // namespace exfile

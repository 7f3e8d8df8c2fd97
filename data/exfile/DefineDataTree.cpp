/*
 * Keeps named nodes in a tree, each owning its children, and answers reads against it. Names are
 * stored scrambled, and a look-up scrambles the asked name and compares, so stored names need no
 * unscrambling for it. A node with many children also keeps an index of plain pointers, which must
 * change together with the child list, or look-ups miss children or reach deleted ones. Value
 * reads walk a dotted path, while the table, array and subtree readers look only at direct
 * children.
 */
#include "data/exfile/DefineDataTree.h"

#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/EXMessages.h"
#include "data/exfile/EXPath.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>
#include <utility>

namespace exfile {

CDefineDataTree::CDefineDataTree(std::string_view name, CDefineDataTree* parent)
    : m_name(ScrambleEXString(name)), m_parent(parent)
{
}

CDefineDataTree::~CDefineDataTree() = default;

CDefineData& CDefineDataTree::GetOrCreateValue(int line)
{
    // line matters only when the value is made here; an existing value keeps its type and its
    // line.
    if (!m_value)
        m_value = std::make_unique<CDefineData>(CDefineData::SScrambledName{m_name}, line);
    return *m_value;
}

CDefineDataTree& CDefineDataTree::AddChild(std::string_view name)
{
    auto& child = m_children.emplace_back(std::make_unique<CDefineDataTree>(name, this));
    // The eighth child builds the index over all eight; the ninth and later add only themselves.
    // emplace leaves a taken key alone, so a repeated name keeps pointing at its first child.
    if (m_children.size() == kIndexedChildren)
        IndexChildren();
    else if (m_children.size() > kIndexedChildren)
        m_childIndex.emplace(child->m_name, child.get());
    return *child;
}

CDefineDataTree* CDefineDataTree::FindChild(const std::string& scrambledName) const
{
    if (m_children.size() >= kIndexedChildren) {
        const auto found = m_childIndex.find(scrambledName);
        return found == m_childIndex.end() ? nullptr : found->second;
    }
    for (const auto& child : m_children) {
        if (child->m_name == scrambledName)
            return child.get();
    }
    return nullptr;
}

CDefineDataTree* CDefineDataTree::GetChild(std::string_view name) const
{
    return FindChild(ScrambleEXString(StripEXQuotes(name)));
}

bool CDefineDataTree::RemoveChild(std::string_view name)
{
    return RemoveChildNode(GetChild(name));
}

bool CDefineDataTree::RemoveChildNode(const CDefineDataTree* child)
{
    // The search compares addresses only, so child is not read until it is known to belong to this
    // node.
    const auto found =
        std::find_if(m_children.begin(), m_children.end(), [child](const auto& each) { return each.get() == child; });
    if (!child || found == m_children.end())
        return false;
    // The name and the index check are taken now, because the erase below destroys child.
    const std::string key = child->m_name;
    const auto entry = m_childIndex.find(key);
    const bool indexed = entry != m_childIndex.end() && entry->second == child;
    m_children.erase(found);
    // Going from eight children to seven returns the node to plain scanning, so the index must be
    // empty; the next eighth child rebuilds it.
    if (m_children.size() < kIndexedChildren) {
        m_childIndex.clear();
        return true;
    }
    // A removed duplicate that was not the first of its name had no entry, so the index still
    // holds.
    if (!indexed)
        return true;
    // A later child of the same name, if any, is now the one found by name.
    m_childIndex.erase(key);
    for (const auto& each : m_children) {
        if (each->m_name == key) {
            m_childIndex.emplace(key, each.get());
            break;
        }
    }
    return true;
}

void CDefineDataTree::ClearChildren()
{
    m_childIndex.clear();
    m_children.clear();
}

std::vector<std::string> CDefineDataTree::GetTreeChildNames() const
{
    std::vector<std::string> names;
    for (const auto& child : m_children) {
        // A child without a value counts as a tree even when it has no children yet.
        if (!child->m_value)
            names.push_back(child->GetName());
    }
    return names;
}

std::vector<std::string> CDefineDataTree::GetValueChildNames() const
{
    std::vector<std::string> names;
    for (const auto& child : m_children) {
        if (child->m_value)
            names.push_back(child->GetName());
    }
    return names;
}

CDefineDataTree* CDefineDataTree::FindNode(const std::vector<std::string>& components)
{
    CDefineDataTree* node = this;
    for (const std::string& component : components) {
        node = node->GetChild(component);
        if (!node)
            return nullptr;
    }
    return node;
}

CDefineData* CDefineDataTree::FindValue(std::string_view path)
{
    CDefineDataTree* node = FindNode(SplitEXPath(path));
    return node ? node->GetValue() : nullptr;
}

void CDefineDataTree::IndexChildren()
{
    // Also runs after a swap, so it mends the parent links too and, below the threshold, just
    // leaves the index empty.
    m_childIndex.clear();
    for (const auto& child : m_children) {
        child->m_parent = this;
        if (m_children.size() >= kIndexedChildren)
            m_childIndex.emplace(child->m_name, child.get());
    }
}

void CDefineDataTree::SwapContents(CDefineDataTree& other)
{
    // Only the owned pointers change hands here: until both IndexChildren calls have run, the
    // moved children name the wrong parent and each index points into the other node.
    std::swap(m_value, other.m_value);
    std::swap(m_children, other.m_children);
    IndexChildren();
    other.IndexChildren();
}

bool CDefineDataTree::Merge(CDefineDataTree& source, std::string& errors)
{
    if (source.m_name != m_name) {
        errors += kMsgNodeNameMismatch;
        return false;
    }
    if (source.m_value)
        m_value = std::move(source.m_value);
    // Source keeps its child nodes, as only their values are moved out. Two value children of one
    // name in source collide as well: the first has been added here by the time the second is
    // looked up.
    for (const auto& sourceChild : source.m_children) {
        CDefineDataTree* target = FindChild(sourceChild->m_name);
        if (!target) {
            target = &AddChild(sourceChild->GetName());
        } else {
            // A value node has no children, so neither side may hold one.
            if (sourceChild->m_value || target->m_value) {
                errors += FormatString(kMsgNodeNameTaken, sourceChild->GetName().c_str());
                return false;
            }
        }
        if (!target->Merge(*sourceChild, errors))
            return false;
    }
    return true;
}

CDefineDataTree* CDefineDataTree::FindPath(const char* name)
{
    // A null name reaches no node, so the readers below fall back to their defaults or report
    // nothing found.
    return name ? FindNode(SplitEXPath(name)) : nullptr;
}

int CDefineDataTree::GetType(const char* name)
{
    CDefineDataTree* node = FindPath(name);
    if (!node)
        return kEXNone;
    return node->m_value ? node->m_value->GetType() : kEXInnerNode;
}

bool CDefineDataTree::Exists(const char* name)
{
    return FindPath(name) != nullptr;
}

int CDefineDataTree::GetInt(const char* name, int defaultValue)
{
    CDefineDataTree* node = FindPath(name);
    return node && node->m_value ? node->m_value->ReadInt(defaultValue) : defaultValue;
}

float CDefineDataTree::GetFloat(const char* name, float defaultValue)
{
    CDefineDataTree* node = FindPath(name);
    return node && node->m_value ? node->m_value->ReadFloat(defaultValue) : defaultValue;
}

void CDefineDataTree::GetString(IString* out, const char* name, const char* defaultValue)
{
    if (!out)
        return;
    CDefineDataTree* node = FindPath(name);
    if (node && node->m_value)
        node->m_value->ReadString(out, defaultValue);
    else
        out->Set(defaultValue);
}

int CDefineDataTree::GetTreeCount()
{
    return static_cast<int>(std::count_if(m_children.begin(), m_children.end(),
                                          [](const auto& child) { return !child->m_value; }));
}

int CDefineDataTree::GetDataCount()
{
    return static_cast<int>(m_children.size()) - GetTreeCount();
}

namespace {

bool SetNameAt(IString* out, const std::vector<std::string>& names, int index)
{
    if (!out || index < 0 || index >= static_cast<int>(names.size()))
        return false;
    out->Set(names[static_cast<std::size_t>(index)].c_str());
    return true;
}

} // namespace

bool CDefineDataTree::GetTreeName(IString* out, int index)
{
    // index counts the tree children alone. With children a (value), b (inner) and c (value),
    // index 0 gives b here, and index 1 gives c in GetDataName. The list of names is built anew on
    // each call.
    return SetNameAt(out, GetTreeChildNames(), index);
}

bool CDefineDataTree::GetDataName(IString* out, int index)
{
    return SetNameAt(out, GetValueChildNames(), index);
}

IEXTreeReader* CDefineDataTree::GetTree(const char* name)
{
    // name is not split at dots, and a value child is returned as well as an inner one.
    return name ? GetChild(name) : nullptr;
}

CDefineData* CDefineDataTree::ChildValue(const char* name, int type) const
{
    CDefineDataTree* child = name ? GetChild(name) : nullptr;
    // The type must match exactly, so GetTable and GetArray ask a value only for what it holds.
    if (!child || !child->m_value || child->m_value->GetType() != type)
        return nullptr;
    return child->m_value.get();
}

IEXTableReader* CDefineDataTree::GetTable(const char* name)
{
    CDefineData* value = ChildValue(name, kEXTable);
    return value ? &value->GetTable() : nullptr;
}

IEXArrayReader* CDefineDataTree::GetArray(const char* name)
{
    CDefineData* value = ChildValue(name, kEXArray);
    return value ? &value->GetArray() : nullptr;
}

} // namespace exfile

/*
 * Builds and edits a set of EX definitions by name or dotted path, and loads and saves it as text.
 * The value setters and table calls first get their definition from GetOrCreateByPath, which makes
 * what is missing, and then change it in place, so repeated calls build up arrays and tables.
 * Moving swaps contents into a newly made target and then removes the source along with any
 * parents left empty. The writers themselves live in one static table, where a handle is an index.
 */
#include "data/exfile/EXWriter.h"

#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/DefineDataTree.h"
#include "data/exfile/EXPath.h"
#include "data/exfile/EXTextSerializer.h"

#include <algorithm>

namespace exfile {

namespace {

// The writer's paths are cut at every ".", quotes or not.
std::vector<std::string> SplitAtDots(std::string_view path)
{
    std::vector<std::string> components;
    std::size_t from = 0;
    while (true) {
        const std::size_t dot = path.find('.', from);
        // At the last component dot is npos, and substr cuts the huge count down to the rest of
        // the path. "a..b" gives "a", "" and "b", and an empty path gives one empty component, so
        // callers can use front() unchecked.
        components.emplace_back(path.substr(from, dot - from));
        if (dot == std::string_view::npos)
            return components;
        from = dot + 1;
    }
}

// Climbs the parent links from the second node. A null first argument matches nothing, since the
// loop ends before comparing null.
bool IsAncestorOrSelf(const CDefineDataTree* node, const CDefineDataTree* of)
{
    for (const CDefineDataTree* at = of; at; at = at->GetParent()) {
        if (at == node)
            return true;
    }
    return false;
}

} // namespace

bool CEXWriter::Load(std::string_view path, IDebugFile* debugFile)
{
    m_definitions.Clear();
    return m_analyser.AnalyseTextFile(m_definitions, path, debugFile);
}

bool CEXWriter::LoadText(std::string_view text, IDebugFile* debugFile)
{
    m_definitions.Clear();
    return m_analyser.AnalyseTextString(m_definitions, text, debugFile);
}

bool CEXWriter::Save(std::string_view path) const
{
    return SaveEXTextFile(m_definitions, path);
}

bool CEXWriter::GetText(std::string& text) const
{
    CEXErrorLog log;
    if (SerializeReadableEXText(m_definitions, text, log))
        return true;
    log.Flush();
    return false;
}

CDefineDataTree* CEXWriter::GetOrCreateNode(std::string_view path)
{
    const std::vector<std::string> components = SplitAtDots(path);
    // Checked whole before anything is made, so that a bad path changes
    // nothing.
    if (components.size() - 1 > static_cast<std::size_t>(kMaxEXTreeLevels) ||
        std::any_of(components.begin(), components.end(), [](const std::string& c) { return c.empty(); }))
        return nullptr;
    CDefineData& definition = m_definitions.GetOrCreate(components.front(), -1);
    definition.SetType(kEXTree);
    CDefineDataTree* node = definition.GetTree();
    // Component 0 is the definition, whose tree is the root, so the walk starts at 1. For "a.b.c"
    // it makes or finds b below a's root, then c below b, and returns c.
    for (std::size_t i = 1; i < components.size(); ++i) {
        CDefineDataTree* child = node->GetChild(components[i]);
        if (!child) {
            // A node with children holds no value.
            node->DeleteValue();
            child = &node->AddChild(components[i]);
        }
        node = child;
    }
    return node;
}

CDefineData* CEXWriter::GetOrCreateByPath(std::string_view name)
{
    if (name.empty())
        return nullptr;
    if (!IsEXPath(name))
        return &m_definitions.GetOrCreate(name, -1);
    CDefineDataTree* node = GetOrCreateNode(name);
    if (!node)
        return nullptr;
    // A node holds either children or a value, so the children go first. A value already there is
    // kept, which lets later calls add to the same array or table.
    node->ClearChildren();
    return &node->GetOrCreateValue(-1);
}

// A root node stands for its whole definition and is removed through the set. Otherwise the node
// is taken from its parent and emptied parents follow: if c is all that "a.b.c" holds, removing it
// also removes b and then the definition a. The node must not be used afterwards.
bool CEXWriter::RemoveNode(CDefineDataTree& node)
{
    CDefineDataTree* parent = node.GetParent();
    if (!parent)
        return m_definitions.Remove(node.GetName());
    if (!parent->RemoveChildNode(&node))
        return false;
    // Inner nodes left without children go too, up to the whole definition.
    while (parent->GetChildren().empty()) {
        // Fetched before the parent is removed, because the climb goes on from here.
        CDefineDataTree* grandparent = parent->GetParent();
        if (!grandparent) {
            m_definitions.Remove(parent->GetName());
            break;
        }
        grandparent->RemoveChildNode(parent);
        parent = grandparent;
    }
    return true;
}

bool CEXWriter::Remove(std::string_view name)
{
    if (!IsEXPath(name)) {
        const CDefineData* definition = m_definitions.Find(name);
        return definition && m_definitions.Remove(definition->GetName());
    }
    CDefineDataTree* node = m_definitions.FindTree(name);
    return node && RemoveNode(*node);
}

// Follows the path as GetOrCreateNode would, but makes nothing. Moving "a.b" to "a.b.c" is caught
// when the walk stands on b. Where the path breaks off the answer is false, as the remaining nodes
// would all be new.
bool CEXWriter::PathReaches(std::string_view path, const CDefineData* definition,
                            const CDefineDataTree* node) const
{
    const std::vector<std::string> components = SplitAtDots(path);
    const CDefineData* first = m_definitions.FindExact(components.front());
    if (!first)
        return false;
    if (first == definition)
        return true;
    if (first->GetType() != kEXTree || !first->GetTree())
        return false;
    const CDefineDataTree* at = first->GetTree();
    for (std::size_t i = 1; i < components.size(); ++i) {
        // Asked before stepping down, because adding a child here would delete this node's value.
        // The GetValue() test keeps a null definition from matching a node without a value.
        if (at == node || (at->GetValue() && at->GetValue() == definition))
            return true;
        at = at->GetChild(components[i]);
        if (!at)
            return false;
    }
    // The walk ends on an existing node, whose children a value would
    // replace.
    return IsAncestorOrSelf(at, node) || (at->GetValue() && at->GetValue() == definition);
}

bool CEXWriter::Move(std::string_view source, std::string_view destination)
{
    // A path is looked up as a node, so an inner node that holds no value also counts as existing.
    const bool exists = IsEXPath(destination) ? m_definitions.FindTree(destination) != nullptr
                                              : m_definitions.Find(destination) != nullptr;
    if (exists || destination.empty())
        return false;
    CDefineData* value = m_definitions.Find(source);
    CDefineDataTree* node = nullptr;
    if (value)
        node = IsEXPath(source) ? m_definitions.FindTree(source) : value->GetTree();
    else
        node = m_definitions.FindTree(source);
    if (!value && !node)
        return false;
    // Moving a thing into itself would make it own itself.
    if (PathReaches(destination, value, node))
        return false;
    if (value && value->GetType() != kEXTree) {
        CDefineData* target = GetOrCreateByPath(destination);
        if (!target)
            return false;
        // The source takes over the new target's contents in exchange, and the Remove at the end
        // drops them.
        target->SwapContents(*value);
    } else {
        CDefineDataTree* target = GetOrCreateNode(destination);
        if (!target)
            return false;
        target->SwapContents(value ? value->GetOrCreateTree() : *node);
    }
    return Remove(source);
}

bool CEXWriter::SetOpenForAdditions(std::string_view name, bool open)
{
    if (name.empty() || IsEXPath(name))
        return false;
    m_definitions.GetOrCreate(name, -1).SetOpenForAdditions(open);
    return true;
}

template <class T>
bool CEXWriter::SetValue(std::string_view name, T value)
{
    CDefineData* definition = GetOrCreateByPath(name);
    if (definition)
        definition->Assign(value);
    return definition != nullptr;
}

template <class T>
bool CEXWriter::AddArrayValue(std::string_view name, T value)
{
    CDefineData* definition = GetOrCreateByPath(name);
    if (!definition)
        return false;
    // Runs on each append, so it relies on SetType leaving the elements alone when the definition
    // is already an array.
    definition->SetType(kEXArray);
    definition->GetArray().AddElement(-1).Assign(value);
    return true;
}

bool CEXWriter::SetInt(std::string_view name, int value)
{
    return SetValue(name, value);
}

bool CEXWriter::SetFloat(std::string_view name, float value)
{
    return SetValue(name, value);
}

bool CEXWriter::SetString(std::string_view name, std::string_view value)
{
    return SetValue(name, value);
}

bool CEXWriter::AddArrayInt(std::string_view name, int value)
{
    return AddArrayValue(name, value);
}

bool CEXWriter::AddArrayFloat(std::string_view name, float value)
{
    return AddArrayValue(name, value);
}

bool CEXWriter::AddArrayString(std::string_view name, std::string_view value)
{
    return AddArrayValue(name, value);
}

bool CEXWriter::AddColumn(std::string_view name, std::string_view column, int type, bool key)
{
    CDefineData* definition = GetOrCreateByPath(name);
    if (!definition)
        return false;
    definition->SetType(kEXTable);
    CFormatDataList& formats = definition->GetTable().GetFormats();
    // Only int and string columns can be keys.
    key = key && type != kEXFloat;
    // Refused before AddFormat, so the column list is unchanged, though the name has already
    // become a table.
    if (key && formats.HasKey())
        return false;
    CFormatData& format = formats.AddFormat(column);
    format.SetType(type);
    format.SetKey(key);
    // AddFormat may have returned an existing column, whose old default need not fit the new type.
    format.SetHasDefault(false);
    return true;
}

template <class T>
bool CEXWriter::AppendCell(std::string_view name, T value)
{
    CDefineData* definition = GetOrCreateByPath(name);
    if (!definition || definition->GetType() != kEXTable)
        return false;
    CDefineDataTable& table = definition->GetTable();
    const int columns = table.GetFormats().Size();
    // With two columns, the third cell opens a second row. The row count is tested first so that
    // RowSize is not asked for row -1.
    if (table.RowCount() == 0 || table.RowSize(table.RowCount() - 1) >= columns)
        table.AddRow();
    table.AddCell(-1).Assign(value);
    // The cell stays even in a column of another type.
    const int row = table.RowCount() - 1;
    const int column = table.RowSize(row) - 1;
    const CFormatData* format = table.GetFormats().At(column);
    // At gives null when the table has no column for this cell, which also counts as a mismatch.
    return format && format->GetType() == table.Cell(row, column)->GetType();
}

bool CEXWriter::AppendInt(std::string_view name, int value)
{
    return AppendCell(name, value);
}

bool CEXWriter::AppendFloat(std::string_view name, float value)
{
    return AppendCell(name, value);
}

bool CEXWriter::AppendString(std::string_view name, std::string_view value)
{
    return AppendCell(name, value);
}

namespace {

std::vector<CEXWriter*>& Writers()
{
    static std::vector<CEXWriter*> writers;
    return writers;
}

} // namespace

int CreateEXWriter()
{
    auto& writers = Writers();
    auto* writer = new CEXWriter;
    // Handles are indexes, so slots must never shift. With writers 0, 1 and 2, releasing 1 leaves
    // a null there, and the next writer created gets handle 1 again.
    const auto free = std::find(writers.begin(), writers.end(), nullptr);
    if (free != writers.end()) {
        *free = writer;
        return static_cast<int>(free - writers.begin());
    }
    writers.push_back(writer);
    return static_cast<int>(writers.size()) - 1;
}

CEXWriter* FindEXWriter(int handle)
{
    auto& writers = Writers();
    if (handle < 0 || static_cast<std::size_t>(handle) >= writers.size())
        return nullptr;
    return writers[static_cast<std::size_t>(handle)];
}

void ReleaseEXWriter(int handle)
{
    if (CEXWriter* writer = FindEXWriter(handle)) {
        writer->Release();
        // The null makes the old handle find no writer and marks the slot as free for
        // CreateEXWriter.
        Writers()[static_cast<std::size_t>(handle)] = nullptr;
    }
}

void ReleaseEXWriters()
{
    auto& writers = Writers();
    for (CEXWriter* writer : writers) {
        if (writer)
            writer->Release();
    }
    // Numbering starts again at 0 after this.
    writers.clear();
}

} // namespace exfile

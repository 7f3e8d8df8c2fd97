#pragma once

#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/EXAnalyser.h"
#include "foundation/common/RefCounter.h"

#include <string>
#include <string_view>
#include <vector>

class IDebugFile;

namespace exfile {

class CDefineDataTree;

// EX data built and edited by script, saved as EX text. Names are
// definition names or dotted paths, which the writer cuts at every "." and
// makes the trees for.
class CEXWriter final : public common::SuicideRefCounter<common::detail::EmptyClass> {
public:
    // Replaces the set with the text file's definitions. A file whose
    // extension is neither "txtex" nor "txt" leaves the set empty (true). A
    // failure keeps what was read before it; the log goes to the developer
    // log only.
    bool Load(std::string_view path, IDebugFile* debugFile);
    bool LoadText(std::string_view text, IDebugFile* debugFile);
    // False, writing nothing, when the set has something the text form
    // cannot hold (the reasons go to the developer log).
    bool Save(std::string_view path) const;
    bool GetText(std::string& text) const;

    bool Remove(std::string_view name);
    // Moves a value, or a tree or tree node with all below it, to a name
    // that does not exist yet.
    bool Move(std::string_view source, std::string_view destination);
    // Only for definition names (no "."), which are made when missing.
    bool SetOpenForAdditions(std::string_view name, bool open);
    bool SetInt(std::string_view name, int value);
    bool SetFloat(std::string_view name, float value);
    bool SetString(std::string_view name, std::string_view value);
    // Makes the name an array and appends an element.
    bool AddArrayInt(std::string_view name, int value);
    bool AddArrayFloat(std::string_view name, float value);
    bool AddArrayString(std::string_view name, std::string_view value);
    // Makes the name a table and adds a column of the type (1 int, 2 float,
    // 3 string), or retypes the column of that name. False when a second key
    // is asked for.
    bool AddColumn(std::string_view name, std::string_view column, int type, bool key);
    // Appends a cell to the last row, or to a new row once the last has a
    // cell per column; false when the cell's type is not its column's (the
    // cell stays).
    bool AppendInt(std::string_view name, int value);
    bool AppendFloat(std::string_view name, float value);
    bool AppendString(std::string_view name, std::string_view value);

    // The definition at a name or path, made when missing; a path's node
    // becomes a value node. Null for an empty name or an unusable path.
    CDefineData* GetOrCreateByPath(std::string_view name);
    // The node at a path, made when missing; the first component becomes a
    // tree. Null, changing nothing, for a path with an empty component or
    // more levels than the text form reads.
    CDefineDataTree* GetOrCreateNode(std::string_view path);

    const CDefineDataFactory& GetDefinitions() const { return m_definitions; }

private:
    bool RemoveNode(CDefineDataTree& node);
    // Whether walking to the path would pass through (or reach) the node or
    // definition given.
    bool PathReaches(std::string_view path, const CDefineData* definition, const CDefineDataTree* node) const;
    template <class T>
    bool SetValue(std::string_view name, T value);
    template <class T>
    bool AddArrayValue(std::string_view name, T value);
    template <class T>
    bool AppendCell(std::string_view name, T value);

    CDefineDataFactory m_definitions;
    CEXAnalyser m_analyser;
};

// The process-wide writers of the "EXWriter" script library, addressed by
// handle (an index; freed slots are used again).
int CreateEXWriter();
void ReleaseEXWriter(int handle);
// Null for a handle that names no writer.
CEXWriter* FindEXWriter(int handle);
// Releases every writer; no handle stays valid.
void ReleaseEXWriters();

} // namespace exfile

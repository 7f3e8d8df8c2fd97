#pragma once

#include "data/exfile/EXFormat.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class IString;

namespace exfile {

class CDefineDataArray;
class CDefineDataTable;
class CDefineDataTree;

// One named EX value: an int, float or string, a table, an array or a tree.
// Names, strings and numbers are held scrambled (EXFormat.h) and handed out
// plain. Changing the type keeps the other fields; everything that reads
// goes by the type alone.
class CDefineData {
public:
    // Type 0, no value yet. line is -1 where there is no text line.
    // Inline: every cell of a table is one, made by the thousand.
    CDefineData(std::string_view name, int line)
        : m_int(ScrambleEXInt(0)), m_float(ScrambleEXInt(0)), m_line(line)
    {
        if (!name.empty())
            SetName(name);
    }
    // The name as the set and the trees keep names, scrambled.
    struct SScrambledName {
        std::string_view scrambled;
    };
    // The same with the name given scrambled.
    CDefineData(SScrambledName name, int line)
        : m_int(ScrambleEXInt(0)), m_float(ScrambleEXInt(0)), m_line(line)
    {
        if (!name.scrambled.empty())
            SetScrambledName(name.scrambled);
    }
    ~CDefineData();
    CDefineData(CDefineData&&) noexcept;
    CDefineData& operator=(CDefineData&&) noexcept;

    std::string GetName() const { return UnscrambleEXString(GetScrambledName()); }
    const std::string& GetScrambledName() const;
    // The authoring tool's constant the text form took the value from.
    std::string GetToolVariableName() const;
    void SetToolVariableName(std::string_view name);
    int GetLine() const { return m_line; }

    int GetType() const { return m_type; }
    // Type 6 also makes the tree's root, so a tree always has one.
    void SetType(int type);
    bool IsOpenForAdditions() const { return m_openForAdditions; }
    void SetOpenForAdditions(bool open) { m_openForAdditions = open; }

    // The stored values, whatever the type says.
    int GetInt() const { return static_cast<int>(ScrambleEXInt(m_int)); }
    float GetFloat() const;
    std::string GetStringValue() const { return UnscrambleEXString(m_string); }
    const std::string& GetScrambledStringValue() const { return m_string; }
    // The string when the type is 3, else the default.
    std::string GetString(std::string_view defaultValue) const;
    // Type 1 (2) with the value. Inline: table cells are set by the
    // hundred thousand.
    void SetInt(int value)
    {
        m_int = ScrambleEXInt(static_cast<std::uint32_t>(value));
        m_type = kEXInt;
    }
    void SetFloat(float value)
    {
        m_float = ScrambleEXInt(std::bit_cast<std::uint32_t>(value));
        m_type = kEXFloat;
    }
    // Leaves the type to the caller.
    void SetString(std::string_view value) { AssignScrambledEXString(m_string, value); }
    // The value with its type: int, float or string.
    void Assign(std::int32_t value) { SetInt(value); }
    void Assign(float value) { SetFloat(value); }
    void Assign(std::string_view value);

    // Made empty on first use.
    CDefineDataTable& GetTable();
    CDefineDataArray& GetArray();
    // An empty one when none was made.
    const CDefineDataTable& GetTable() const;
    const CDefineDataArray& GetArray() const;
    // Null until made.
    CDefineDataTree* GetTree() const;
    // The root carries the definition's name.
    CDefineDataTree& GetOrCreateTree();

    // Everything but the name.
    void SwapContents(CDefineData& other) noexcept;

    // The readers' conversions: ints and floats into each other (floats
    // truncated toward zero), strings never; any other type gives the
    // default.
    int ReadInt(int defaultValue) const;
    float ReadFloat(float defaultValue) const;
    // Nothing when out is null.
    void ReadString(IString* out, const char* defaultValue) const;

private:
    struct SParts {
        ~SParts();

        std::string toolVariable;
        std::unique_ptr<CDefineDataTable> table;
        std::unique_ptr<CDefineDataArray> array;
        std::unique_ptr<CDefineDataTree> tree;
    };

    SParts& Parts();
    void SetName(std::string_view name);
    void SetScrambledName(std::string_view scrambled);

    // Scrambled; held here, not with the parts: named definitions and tree
    // values come by the ten thousand, and nearly all need nothing else.
    std::string m_name;
    std::string m_string;
    std::uint32_t m_int;
    std::uint32_t m_float;
    int m_line;
    // A type code (EEXType) in one byte, so that a definition fits in 88.
    std::uint8_t m_type = kEXNone;
    bool m_openForAdditions = false;
    // The table, array, tree and tool name, made on demand in one block:
    // most definitions are single values.
    std::unique_ptr<SParts> m_parts;
};

} // namespace exfile

#pragma once

#include "data/exfile/EXFormat.h"

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace exfile {

// One column of an EX table: its name, type (1 int, 2 float, 3 string; 0
// until set), whether it is the key, and its default value. Texts and
// numbers are held scrambled like a definition's.
class CFormatData {
public:
    explicit CFormatData(std::string_view name);

    std::string GetName() const { return UnscrambleEXString(m_name); }
    const std::string& GetScrambledName() const { return m_name; }
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    bool IsKey() const { return m_key; }
    void SetKey(bool key) { m_key = key; }
    bool HasDefault() const { return m_hasDefault; }
    void SetHasDefault(bool hasDefault) { m_hasDefault = hasDefault; }

    int GetDefaultInt() const { return static_cast<int>(ScrambleEXInt(m_defaultInt)); }
    float GetDefaultFloat() const { return std::bit_cast<float>(ScrambleEXInt(m_defaultFloat)); }
    std::string GetDefaultString() const { return UnscrambleEXString(m_defaultString); }
    void SetDefaultInt(int value) { m_defaultInt = ScrambleEXInt(static_cast<std::uint32_t>(value)); }
    void SetDefaultFloat(float value) { m_defaultFloat = ScrambleEXInt(std::bit_cast<std::uint32_t>(value)); }
    void SetDefaultString(std::string_view value) { m_defaultString = ScrambleEXString(value); }

    // A default with its type: int, float or string.
    void AssignDefault(std::int32_t value);
    void AssignDefault(float value);
    void AssignDefault(std::string_view value);

    std::string GetToolVariableName() const { return UnscrambleEXString(m_toolVariable); }
    void SetToolVariableName(std::string_view name) { m_toolVariable = ScrambleEXString(name); }

    // Has-default, key, type, name and the three defaults.
    bool operator==(const CFormatData& other) const;

private:
    bool m_hasDefault = false;
    bool m_key = false;
    int m_type = kEXNone;
    std::string m_name;
    std::uint32_t m_defaultInt;
    std::uint32_t m_defaultFloat;
    std::string m_defaultString;
    std::string m_toolVariable;
};

// The columns of a table in order.
class CFormatDataList {
public:
    // The column of exactly that name, appended when there is none. The
    // reference lasts until the next column is added.
    CFormatData& AddFormat(std::string_view name);
    bool Contains(std::string_view name) const { return IndexOf(name) >= 0; }
    bool HasKey() const;
    // -1 when absent.
    int IndexOf(std::string_view name) const;
    // Null out of range.
    const CFormatData* At(int index) const;
    CFormatData* At(int index);
    int Size() const { return static_cast<int>(m_formats.size()); }
    // Room for columns, so that adding them moves none.
    void Reserve(std::size_t count) { m_formats.reserve(count); }
    const std::vector<CFormatData>& GetFormats() const { return m_formats; }
    // The same columns, column by column.
    bool Equals(const CFormatDataList& other) const { return m_formats == other.m_formats; }

private:
    std::vector<CFormatData> m_formats;
};

} // namespace exfile

/*
 * Describes table columns: each has a name, a type, a key mark and an optional default, and the
 * list keeps them in the order they were added. Names are held scrambled and compared in that
 * form, so a lookup scrambles the name it seeks.
 */
#include "data/exfile/FormatData.h"

namespace exfile {

// Zero is stored scrambled too, like any other default. The float's default is held as an integer
// of its bits, and all bits zero is 0.0f.
CFormatData::CFormatData(std::string_view name)
    : m_name(ScrambleEXString(name)), m_defaultInt(ScrambleEXInt(0)), m_defaultFloat(ScrambleEXInt(0))
{
}

void CFormatData::AssignDefault(std::int32_t value)
{
    SetDefaultInt(value);
    m_type = kEXInt;
    m_hasDefault = true;
}

void CFormatData::AssignDefault(float value)
{
    SetDefaultFloat(value);
    m_type = kEXFloat;
    m_hasDefault = true;
}

void CFormatData::AssignDefault(std::string_view value)
{
    SetDefaultString(value);
    m_type = kEXString;
    m_hasDefault = true;
}

bool CFormatData::operator==(const CFormatData& other) const
{
    // The defaults compare as stored: the same bits, so a NaN default equals
    // itself, as the columns written twice do.
    return m_hasDefault == other.m_hasDefault && m_key == other.m_key && m_type == other.m_type &&
           m_name == other.m_name && m_defaultInt == other.m_defaultInt &&
           m_defaultFloat == other.m_defaultFloat && m_defaultString == other.m_defaultString;
}

CFormatData& CFormatDataList::AddFormat(std::string_view name)
{
    const int index = IndexOf(name);
    // A known name gives back its existing column, so names stay unique and positions do not
    // change.
    if (index >= 0)
        return m_formats[static_cast<std::size_t>(index)];
    return m_formats.emplace_back(name);
}

bool CFormatDataList::HasKey() const
{
    for (const CFormatData& format : m_formats) {
        if (format.IsKey())
            return true;
    }
    return false;
}

int CFormatDataList::IndexOf(std::string_view name) const
{
    const std::string scrambled = ScrambleEXString(name);
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        if (m_formats[i].GetScrambledName() == scrambled)
            return static_cast<int>(i);
    }
    return -1;
}

const CFormatData* CFormatDataList::At(int index) const
{
    // Null on either side of the range, so callers can probe a column that may not exist.
    if (index < 0 || index >= Size())
        return nullptr;
    return &m_formats[static_cast<std::size_t>(index)];
}

CFormatData* CFormatDataList::At(int index)
{
    return const_cast<CFormatData*>(static_cast<const CFormatDataList*>(this)->At(index));
}

} // namespace exfile

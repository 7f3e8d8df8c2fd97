#include "data/exfile/DefineData.h"

#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/DefineDataTree.h"
#include "foundation/common/FloatToInt.h"
#include "foundation/common/StringWrapper.h"

#include <bit>
#include <utility>

namespace exfile {

CDefineData::CDefineData(std::string_view name, int line)
    : m_name(ScrambleEXString(name)), m_int(ScrambleEXInt(0)), m_float(ScrambleEXInt(0)), m_line(line)
{
}

CDefineData::~CDefineData() = default;
CDefineData::CDefineData(CDefineData&&) noexcept = default;
CDefineData& CDefineData::operator=(CDefineData&&) noexcept = default;

void CDefineData::SetType(int type)
{
    m_type = type;
    if (type == kEXTree)
        GetOrCreateTree();
}

float CDefineData::GetFloat() const
{
    return std::bit_cast<float>(ScrambleEXInt(m_float));
}

std::string CDefineData::GetString(std::string_view defaultValue) const
{
    return m_type == kEXString ? GetStringValue() : std::string(defaultValue);
}

void CDefineData::SetInt(int value)
{
    m_int = ScrambleEXInt(static_cast<std::uint32_t>(value));
    m_type = kEXInt;
}

void CDefineData::SetFloat(float value)
{
    m_float = ScrambleEXInt(std::bit_cast<std::uint32_t>(value));
    m_type = kEXFloat;
}

void CDefineData::Assign(std::string_view value)
{
    SetString(value);
    m_type = kEXString;
}

CDefineDataTable& CDefineData::GetTable()
{
    if (!m_table)
        m_table = std::make_unique<CDefineDataTable>();
    return *m_table;
}

CDefineDataArray& CDefineData::GetArray()
{
    if (!m_array)
        m_array = std::make_unique<CDefineDataArray>();
    return *m_array;
}

const CDefineDataTable& CDefineData::GetTable() const
{
    static const CDefineDataTable empty;
    return m_table ? *m_table : empty;
}

const CDefineDataArray& CDefineData::GetArray() const
{
    static const CDefineDataArray empty;
    return m_array ? *m_array : empty;
}

CDefineDataTree& CDefineData::GetOrCreateTree()
{
    if (!m_tree)
        m_tree = std::make_unique<CDefineDataTree>(GetName());
    return *m_tree;
}

void CDefineData::SwapContents(CDefineData& other) noexcept
{
    std::swap(m_toolVariable, other.m_toolVariable);
    std::swap(m_type, other.m_type);
    std::swap(m_openForAdditions, other.m_openForAdditions);
    std::swap(m_int, other.m_int);
    std::swap(m_float, other.m_float);
    std::swap(m_string, other.m_string);
    std::swap(m_table, other.m_table);
    std::swap(m_array, other.m_array);
    std::swap(m_tree, other.m_tree);
    std::swap(m_line, other.m_line);
}

int CDefineData::ReadInt(int defaultValue) const
{
    if (m_type == kEXInt)
        return GetInt();
    if (m_type == kEXFloat)
        return TruncateFloatToInt(GetFloat());
    return defaultValue;
}

float CDefineData::ReadFloat(float defaultValue) const
{
    if (m_type == kEXFloat)
        return GetFloat();
    if (m_type == kEXInt)
        return static_cast<float>(GetInt());
    return defaultValue;
}

void CDefineData::ReadString(IString* out, const char* defaultValue) const
{
    if (!out)
        return;
    if (m_type == kEXString)
        out->Set(GetStringValue().c_str());
    else
        out->Set(defaultValue);
}

} // namespace exfile

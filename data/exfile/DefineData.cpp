/*
 * Holds one named value of the EX data along with its type. Numbers and text lie in the object
 * itself, while the table, array, tree and tool variable name live in a separate SParts that is
 * allocated on first need, which keeps simple elements small. Accessors that may change the object
 * create the missing part; the const ones return null or a shared empty object.
 */
#include "data/exfile/DefineData.h"

#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/DefineDataTree.h"
#include "data/exfile/EXValueConversions.h"

#include <bit>
#include <utility>

namespace exfile {

// Defined here because destroying the parts needs the complete table, array and tree types.
CDefineData::SParts::~SParts() = default;

static_assert(sizeof(CDefineData) <= 88, "array elements are made by the thousand");

void CDefineData::SetName(std::string_view name)
{
    AssignScrambledEXString(m_name, name);
}

void CDefineData::SetScrambledName(std::string_view scrambled)
{
    m_name = scrambled;
}

CDefineData::~CDefineData() = default;
CDefineData::CDefineData(CDefineData&&) noexcept = default;
CDefineData& CDefineData::operator=(CDefineData&&) noexcept = default;

CDefineData::SParts& CDefineData::Parts()
{
    if (!m_parts)
        m_parts = std::make_unique<SParts>();
    return *m_parts;
}

const std::string& CDefineData::GetScrambledName() const
{
    return m_name;
}

std::string CDefineData::GetToolVariableName() const
{
    return m_parts ? UnscrambleEXString(m_parts->toolVariable) : std::string();
}

void CDefineData::SetToolVariableName(std::string_view name)
{
    // Without parts the name already reads as empty, so clearing it need not allocate them.
    if (m_parts || !name.empty())
        Parts().toolVariable = ScrambleEXString(name);
}

CDefineDataTree* CDefineData::GetTree() const
{
    return m_parts ? m_parts->tree.get() : nullptr;
}

void CDefineData::SetType(int type)
{
    m_type = static_cast<std::uint8_t>(type);
    // The const GetTree never creates a tree, so one has to exist as soon as the type says so.
    if (type == kEXTree)
        GetOrCreateTree();
}

float CDefineData::GetFloat() const
{
    // The bits are unscrambled as an integer and then reinterpreted; a numeric conversion would
    // give another value.
    return std::bit_cast<float>(ScrambleEXInt(m_float));
}

std::string CDefineData::GetString(std::string_view defaultValue) const
{
    return m_type == kEXString ? GetStringValue() : std::string(defaultValue);
}

void CDefineData::Assign(std::string_view value)
{
    SetString(value);
    m_type = kEXString;
}

// Creates the table even for a caller that only reads, and leaves the type as it is.
CDefineDataTable& CDefineData::GetTable()
{
    SParts& parts = Parts();
    if (!parts.table)
        parts.table = std::make_unique<CDefineDataTable>();
    return *parts.table;
}

CDefineDataArray& CDefineData::GetArray()
{
    SParts& parts = Parts();
    if (!parts.array)
        parts.array = std::make_unique<CDefineDataArray>();
    return *parts.array;
}

const CDefineDataTable& CDefineData::GetTable() const
{
    // A reference to this shared object does not turn into the real table if one is created later.
    static const CDefineDataTable empty;
    return m_parts && m_parts->table ? *m_parts->table : empty;
}

const CDefineDataArray& CDefineData::GetArray() const
{
    static const CDefineDataArray empty;
    return m_parts && m_parts->array ? *m_parts->array : empty;
}

CDefineDataTree& CDefineData::GetOrCreateTree()
{
    SParts& parts = Parts();
    // The tree receives the name held at this moment, and SetName does not pass on later changes,
    // so the name should be set first.
    if (!parts.tree)
        parts.tree = std::make_unique<CDefineDataTree>(GetName());
    return *parts.tree;
}

// The names stay where they are. A tree moves along with the parts and keeps the name it was
// created with.
void CDefineData::SwapContents(CDefineData& other) noexcept
{
    std::swap(m_type, other.m_type);
    std::swap(m_openForAdditions, other.m_openForAdditions);
    std::swap(m_int, other.m_int);
    std::swap(m_float, other.m_float);
    std::swap(m_string, other.m_string);
    std::swap(m_parts, other.m_parts);
    std::swap(m_line, other.m_line);
}

int CDefineData::ReadInt(int defaultValue) const
{
    return ReadEXInt(*this, defaultValue);
}

float CDefineData::ReadFloat(float defaultValue) const
{
    return ReadEXFloat(*this, defaultValue);
}

void CDefineData::ReadString(IString* out, const char* defaultValue) const
{
    ReadEXString(*this, out, defaultValue);
}

} // namespace exfile

/*
 * Implements the recursive script type: a code, a table index and optional sub-types, which can be
 * read from a program image, copied, compared and turned into text. Reading checks depth and count
 * before it allocates, and the array queries then walk down the first sub-type, which is the
 * element type. Names of structs, delegates and enums are not held here; they are looked up by
 * index, so a type must be used with the program it belongs to.
 */
#include "vm/tarnvm/ObjType.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "vm/tarnvm/AinFile.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace tarnvm {

namespace {
// Code, index and sub-type count: the least a serialised type takes.
constexpr std::size_t kMinTypeBytes = 12;

// Serves tables of plain strings and tables of records with a name alike. The pointer leads into
// the table, or is the fallback when the index lies outside it.
template <class T>
const char* NameAt(const std::vector<T>& table, std::int32_t index, const char* fallback)
{
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        return fallback;
    if constexpr (std::is_same_v<T, std::string>)
        return table[static_cast<std::size_t>(index)].c_str();
    else
        return table[static_cast<std::size_t>(index)].name.c_str();
}
} // namespace

// A deep copy: the sub-types have a single owner, so the vector is cloned, and each nested type
// comes through here again.
CObjType::CObjType(const CObjType& other)
    : m_code(other.m_code), m_index(other.m_index),
      m_subTypes(other.m_subTypes ? std::make_unique<std::vector<CObjType>>(*other.m_subTypes) : nullptr)
{
}

CObjType& CObjType::operator=(const CObjType& other)
{
    // The copy is complete before it is moved in, so a failed allocation leaves this type as it
    // was, and a type can be assigned one of its own sub-types.
    if (this != &other)
        *this = CObjType(other);
    return *this;
}

std::span<const CObjType> CObjType::SubTypes() const
{
    if (!m_subTypes)
        return {};
    return *m_subTypes;
}

void CObjType::AddSubType(CObjType type)
{
    if (!m_subTypes)
        m_subTypes = std::make_unique<std::vector<CObjType>>();
    m_subTypes->push_back(std::move(type));
}

bool CObjType::Read(fileimage::CFileImageAnalyser& reader, int depth)
{
    if (depth > kMaxDepth || reader.Remaining() < kMinTypeBytes)
        return false;
    // The three words in one read: a program holds a type for every
    // variable, nearly all of them without sub-types, which take no more.
    std::int32_t words[3];
    std::memcpy(words, reader.GetCursor(), sizeof words);
    reader.Skip(static_cast<int>(sizeof words));
    const auto [code, index, count] = words;
    // Each sub-type takes at least 12 bytes, so with 100 bytes left a count above 8 cannot be
    // true. This keeps a damaged count from causing a huge allocation.
    if (count < 0 || static_cast<std::size_t>(count) > reader.Remaining() / kMinTypeBytes)
        return false;
    m_code = code;
    m_index = index;
    // An object that is read into again may still hold sub-types; then even a count of 0 goes on
    // to ReadSubTypes, which drops them.
    if (count == 0 && !m_subTypes)
        return true;
    return ReadSubTypes(reader, count, depth);
}

bool CObjType::ReadSubTypes(fileimage::CFileImageAnalyser& reader, std::int32_t count, int depth)
{
    m_subTypes.reset();
    if (count == 0)
        return true;
    m_subTypes = std::make_unique<std::vector<CObjType>>(static_cast<std::size_t>(count));
    for (auto& sub : *m_subTypes) {
        // The depth passed on is what limits the recursion. After a failure the type is only
        // partly filled and its contents should not be used.
        if (!sub.Read(reader, depth + 1))
            return false;
    }
    return true;
}

std::string CObjType::GetTypeName(const CAinFile& program) const
{
    std::string name;
    AppendTypeName(program, name);
    return name;
}

void CObjType::AppendTypeName(const CAinFile& program, std::string& out) const
{
    switch (m_code) {
    case typecode::None:
        return;
    case typecode::Int: out += "int"; return;
    case typecode::Float: out += "float"; return;
    case typecode::String: out += "string"; return;
    case typecode::Bool: out += "bool"; return;
    case typecode::RefInt: out += "ref int"; return;
    case typecode::RefFloat: out += "ref float"; return;
    case typecode::RefString: out += "ref string"; return;
    case typecode::RefBool: out += "ref bool"; return;
    case typecode::Struct:
        out += NameAt(program.Structs(), m_index, "struct");
        return;
    case typecode::RefStruct:
    case typecode::StructSlotRef:
        out += "ref ";
        out += NameAt(program.Structs(), m_index, "struct");
        return;
    case typecode::Delegate:
        out += NameAt(program.Delegates(), m_index, "delegate");
        return;
    case typecode::RefDelegate:
        out += "ref ";
        out += NameAt(program.Delegates(), m_index, "delegate");
        return;
    case typecode::Enum:
        out += NameAt(program.Enums(), m_index, "enum");
        return;
    case typecode::RefEnum:
        out += "ref ";
        out += NameAt(program.Enums(), m_index, "enum");
        return;
    case typecode::Array:
    case typecode::RefArray:
        // Nested types print inside out through the recursion: an array of ref arrays of int gives
        // "array<ref array<int>>". Without a sub-type the brackets stay empty.
        out += m_code == typecode::Array ? "array<" : "ref array<";
        if (m_subTypes && !m_subTypes->empty())
            m_subTypes->front().AppendTypeName(program, out);
        out += '>';
        return;
    default:
        out += "unknown_type";
        return;
    }
}

const char* CObjType::GetDeclaredName(const SAinProgram& program) const
{
    switch (m_code) {
    case typecode::Struct:
    case typecode::RefStruct:
    case typecode::StructSlotRef:
        // Unlike the printed type name, an index outside the table gives an empty string here, not
        // a generic word.
        return NameAt(program.structs, m_index, "");
    case typecode::Delegate:
    case typecode::RefDelegate:
        return NameAt(program.delegates, m_index, "");
    case typecode::Enum:
    case typecode::RefEnum:
        return NameAt(program.enums, m_index, "");
    default:
        return "";
    }
}

bool CObjType::IsNamedByTable() const
{
    switch (m_code) {
    case typecode::Struct:
    case typecode::RefStruct:
    case typecode::StructSlotRef:
    case typecode::Delegate:
    case typecode::RefDelegate:
    case typecode::Enum:
    case typecode::RefEnum:
        return true;
    case typecode::Array:
    case typecode::RefArray:
        // Follows the first sub-type down, so an array of arrays of structs counts as named by a
        // table.
        return m_subTypes && !m_subTypes->empty() && m_subTypes->front().IsNamedByTable();
    default:
        return false;
    }
}

std::int32_t CObjType::GetElementTypeCode() const
{
    const CObjType* type = this;
    // An array of arrays of int gives Int. An array that carries no sub-type gives its own array
    // code.
    while ((type->m_code == typecode::Array || type->m_code == typecode::RefArray) && type->GetSubTypeCount() > 0)
        type = &type->GetSubType(0);
    return type->m_code;
}

std::int32_t CObjType::GetArrayDepth() const
{
    // Starting at -1 makes a type that is not an array give -1, an array of int 0 and an array of
    // arrays of int 1.
    std::int32_t depth = -1;
    for (const CObjType* type = this; type && (type->m_code == typecode::Array || type->m_code == typecode::RefArray);
         type = type->GetSubTypeCount() == 0 ? nullptr : &type->GetSubType(0))
        ++depth;
    return depth;
}

bool CObjType::Equals(const CObjType& other) const
{
    const std::span<const CObjType> mine = SubTypes();
    const std::span<const CObjType> theirs = other.SubTypes();
    // Both ends are passed so that lists of different length differ instead of being read past the
    // end. Elements compare through Equals again, and a missing list equals an empty one.
    return m_code == other.m_code && m_index == other.m_index &&
           std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end());
}

} // namespace tarnvm

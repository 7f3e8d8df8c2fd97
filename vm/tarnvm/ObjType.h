#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
}

namespace tarnvm {

class CAinFile;
struct SAinProgram;

// Script type codes; pages, library values and the instruction set use the
// same numbers.
namespace typecode {
inline constexpr std::int32_t None = -1;
inline constexpr std::int32_t Slot = 0; // second slot of a two-slot reference; also "no value"
inline constexpr std::int32_t Int = 10;
inline constexpr std::int32_t Float = 11;
inline constexpr std::int32_t String = 12;
inline constexpr std::int32_t Struct = 13;
inline constexpr std::int32_t RefInt = 18;
inline constexpr std::int32_t RefFloat = 19;
inline constexpr std::int32_t RefString = 20;
inline constexpr std::int32_t RefStruct = 21;
inline constexpr std::int32_t Bool = 47;
inline constexpr std::int32_t RefBool = 51;
inline constexpr std::int32_t Delegate = 63;
inline constexpr std::int32_t RefDelegate = 67;
inline constexpr std::int32_t TypeParam = 74;    // library arguments: the call's type parameter
inline constexpr std::int32_t RefTypeParam = 75; // library arguments: its reference form
inline constexpr std::int32_t Array = 79;
inline constexpr std::int32_t RefArray = 80;
inline constexpr std::int32_t Plain = 82;
inline constexpr std::int32_t StructSlotRef = 89;
inline constexpr std::int32_t Enum = 92;
inline constexpr std::int32_t RefEnum = 93;
inline constexpr std::int32_t Method = 95; // library arguments: function number and object page
} // namespace typecode

constexpr bool IsReferenceTypeCode(std::int32_t code)
{
    switch (code) {
    case typecode::RefInt:
    case typecode::RefFloat:
    case typecode::RefString:
    case typecode::RefStruct:
    case typecode::RefBool:
    case typecode::RefDelegate:
    case typecode::RefArray:
    case typecode::StructSlotRef:
    case typecode::RefEnum:
        return true;
    default:
        return false;
    }
}

template <class T>
bool IsReferenceTypeCode(const T& value)
{
    return IsReferenceTypeCode(value.type);
}

// The type of a variable, return value or array element.
class CObjType {
public:
    // Nesting deeper than this is refused when reading: no script declares
    // arrays nested that far, and the readers and printers recurse.
    static constexpr int kMaxDepth = 32;

    CObjType() = default;
    explicit CObjType(std::int32_t code, std::int32_t index = -1) : m_code(code), m_index(index) {}
    CObjType(const CObjType& other);
    CObjType& operator=(const CObjType& other);
    CObjType(CObjType&&) noexcept = default;
    CObjType& operator=(CObjType&&) noexcept = default;
    ~CObjType() = default;

    // The serialised form: code, index, sub-type count, the sub-types.
    bool Read(fileimage::CFileImageAnalyser& reader) { return Read(reader, 0); }

    std::int32_t GetTypeCode() const { return m_code; }
    std::int32_t GetTypeIndex() const { return m_index; }
    int GetSubTypeCount() const { return m_subTypes ? static_cast<int>(m_subTypes->size()) : 0; }
    // Sub-type i; i must be below the count.
    const CObjType& GetSubType(int i) const { return (*m_subTypes)[static_cast<std::size_t>(i)]; }
    std::span<const CObjType> SubTypes() const;
    void AddSubType(CObjType type);

    std::string GetTypeName(const CAinFile& program) const;
    // The name a debug information type record carries: that of the
    // struct, delegate or enum the type refers to, without "ref"; "" for
    // other types and for an index outside its table. Stays valid while
    // the program does.
    const char* GetDeclaredName(const SAinProgram& program) const;
    // Whether GetTypeName looks in the program's tables: a struct, delegate
    // or enum, or an array of one.
    bool IsNamedByTable() const;
    // GetTypeName appended to `out`.
    void AppendTypeName(const CAinFile& program, std::string& out) const;
    std::int32_t GetElementTypeCode() const;
    std::int32_t GetArrayDepth() const;
    bool Equals(const CObjType& other) const;
    bool operator==(const CObjType& other) const { return Equals(other); }

private:
    bool Read(fileimage::CFileImageAnalyser& reader, int depth);
    // Apart from Read, so that a type without sub-types is read without
    // the frame this needs.
    [[gnu::noinline]] bool ReadSubTypes(fileimage::CFileImageAnalyser& reader, std::int32_t count, int depth);

    std::int32_t m_code = typecode::None;
    std::int32_t m_index = -1;
    // Nearly every type has none: kept apart, they cost a type without
    // them one pointer (a program holds a type for every variable).
    std::unique_ptr<std::vector<CObjType>> m_subTypes;
};

} // namespace tarnvm

/*
 * Parses a debug information file, a short header followed by a compressed body, into the tables
 * given to the reader. Read checks the header, fixes the version that steers the later steps,
 * inflates the body and passes it to ReadBody, which takes the sections in their stored order. The
 * data has no section offsets, so a step that reads too much or too little misplaces what follows;
 * each failure therefore ends the whole read with false. Counts are checked against the remaining
 * bytes before storage is sized for them.
 */
#include "debug/debugfile/DebugFileReader.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/nutria/ZlibCodec.h"

#include <cstring>
#include <string>
#include <vector>

namespace debugfile {

namespace {

constexpr std::int32_t kOldestVersion = 3;
constexpr std::int32_t kNewestVersion = 7;
constexpr std::int32_t kFirstVersionWithSignatures = 5;
constexpr std::int32_t kFirstVersionWithSubTypes = 6;
constexpr std::int32_t kFirstVersionWithConstants = 7;

// The fewest bytes each record can take, so that a count the remaining
// bytes cannot hold is refused before a vector is sized for it.
constexpr std::size_t kTypeBytes = 4 + 4 + 1;
// Three empty strings of one byte each and a 32-bit value. Older versions store more for a
// function, so this minimum holds for them too.
constexpr std::size_t kFunctionBytes = 1 + 1 + 1 + 4;
constexpr std::size_t kParameterBytes = kTypeBytes + 1 + 4;
constexpr std::size_t kStructBytes = 1 + 1 + 4 + 4;
// That is 47 bytes: scope kind 4, empty name 1, five integers 20, type 9, function 4, integer 4,
// float 4, empty string 1. A new field in ReadVariable may raise this sum, but it must not exceed
// the smallest record of a supported version.
constexpr std::size_t kVariableBytes = 4 + 1 + 4 * 5 + kTypeBytes + 4 + 4 + 4 + 1;
constexpr std::size_t kLineCountBytes = 4;
constexpr std::size_t kLineBytes = 4;
// An empty name and an empty string value, the smallest constant; integers and floats take more.
constexpr std::size_t kConstantBytes = 1 + 1;

// Dividing the remaining bytes avoids the overflow that count times recordBytes could bring. With
// 40 bytes left and records of 9, a count of 4 passes and 5 fails. The sign is tested first
// because a negative count would turn into a huge size_t.
bool Fits(const fileimage::CFileImageAnalyser& reader, std::int32_t count, std::size_t recordBytes)
{
    return count >= 0 && static_cast<std::size_t>(count) <= reader.Remaining() / recordBytes;
}

// A count that must not be negative and whose records must fit.
bool ReadCount(fileimage::CFileImageAnalyser& reader, std::int32_t& count, std::size_t recordBytes)
{
    return reader.ReadInt32(count) && Fits(reader, count, recordBytes);
}

// A count for which 0 and below stand for an empty list.
bool ReadListCount(fileimage::CFileImageAnalyser& reader, std::int32_t& count, std::size_t recordBytes)
{
    if (!reader.ReadInt32(count))
        return false;
    if (count < 0)
        count = 0;
    return Fits(reader, count, recordBytes);
}

// Takes four bytes whatever the tag, so the tag must be four characters long to match.
bool ReadTag(fileimage::CFileImageAnalyser& reader, const char* tag)
{
    std::string text;
    return reader.ReadString(text, 4) && text == tag;
}

// An old file's array types: without stored element types, the levels
// below the array are built from its depth D: one unnamed level for 0,
// else D + 1 levels that each repeat the array's code and name.
void BuildOldArrayLevels(CObjectType& type, std::int32_t depth)
{
    if (depth <= 0) {
        type.subTypes.emplace_back();
        return;
    }
    CObjectType* level = &type;
    // Depth 1 runs twice and gives two nested levels below the array. The pointer stays valid
    // because the loop adds one element to a level's vector and then moves down into it.
    for (std::int32_t i = 0; i <= depth; ++i) {
        CObjectType& sub = level->subTypes.emplace_back();
        sub.code = type.code;
        sub.name = type.name;
        level = &sub;
    }
}

// A count, then that many records, each read by readOne into a new element.
template <class Record, class ReadOne>
bool ReadRecords(fileimage::CFileImageAnalyser& reader, std::vector<Record>& records, std::size_t recordBytes,
                 ReadOne readOne)
{
    std::int32_t count = 0;
    if (!ReadCount(reader, count, recordBytes))
        return false;
    records.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // A failed record stays in the vector half read; the caller then gives up the whole read.
        if (!readOne(records.emplace_back()))
            return false;
    }
    return true;
}

// A count of 0 or below makes an empty table. The count was checked against the smallest possible
// record only, so the reads in the loop can still run out of bytes.
template <class T, class ReadValue>
bool ReadConstantTable(fileimage::CFileImageAnalyser& reader, ConstantTable<T>& table, ReadValue readValue)
{
    std::int32_t count = 0;
    if (!ReadListCount(reader, count, kConstantBytes))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        T value{};
        if (!reader.ReadCString(name) || !readValue(value))
            return false;
        table.emplace(std::move(name), std::move(value));
    }
    return true;
}

} // namespace

bool CDebugFileReader::Read(const std::uint8_t* data, std::size_t size)
{
    Reader header(data, data + size);
    std::int32_t compressedSize = 0, bodySize = 0;
    if (!ReadTag(header, "JDBG") || !header.ReadInt32(m_version) || m_version < kOldestVersion)
        return false;
    // A newer file is read as version 7: version 9 becomes 7 here, and the later version tests see
    // 7.
    if (m_version > kNewestVersion)
        m_version = kNewestVersion;
    if (IsOldLayout() && (!ReadTag(header, "KEYC") || !header.Skip(4)))
        return false;
    // The sizes are tested for being positive before the cast to size_t, and the compressed size
    // is held to the bytes left so that inflating stays inside the data.
    if (!header.ReadInt32(compressedSize) || !header.ReadInt32(bodySize) || compressedSize <= 0 || bodySize <= 0 ||
        static_cast<std::size_t>(compressedSize) > header.Remaining())
        return false;

    // The body size is believed only as far as its bound and the
    // compressed bytes can expand, and the body must fill it exactly.
    std::vector<std::uint8_t> body;
    if (InflateChecked(header.GetCursor(), static_cast<std::uint64_t>(compressedSize),
                       static_cast<std::uint64_t>(bodySize), m_maxBodyBytes, m_what, EShortStream::Refused,
                       body) != EInflated::Inflated)
        return false;
    Reader reader(body.data(), body.data() + body.size());
    return ReadBody(reader);
}

bool CDebugFileReader::ReadBody(Reader& reader)
{
    std::int32_t fileCount = 0;
    if (!ReadCount(reader, fileCount, kLineCountBytes))
        return false;
    // Sized once, up front: the line tables, the texts and the variable lists each come as one
    // entry per file in the same order, and fill these elements by position.
    m_tables.files.resize(static_cast<std::size_t>(fileCount));
    if (!ReadLineTables(reader) || (IsOldLayout() && !ReadFileCountCheck(reader)) || !ReadFileTexts(reader))
        return false;

    if (!ReadRecords(reader, m_tables.functions, kFunctionBytes,
                     [this, &reader](CFunction& function) { return ReadFunction(reader, function); }) ||
        !ReadRecords(reader, m_tables.structs, kStructBytes, [this, &reader](CStruct& record) {
            return ReadStruct(reader, record);
        }))
        return false;
    if (m_version >= kFirstVersionWithConstants && !ReadConstants(reader))
        return false;
    // The old layout puts a second tag before the variable lists, then as many bytes to pass over
    // as the version number, then the file count once more.
    if (IsOldLayout() && (!ReadTag(reader, "JDG2") || !reader.Skip(m_version) || !ReadFileCountCheck(reader)))
        return false;

    for (SSourceFile& file : m_tables.files) {
        if (!ReadRecords(reader, file.variables, kVariableBytes,
                         [this, &reader](CVarSource& variable) { return ReadVariable(reader, variable); }))
            return false;
    }
    // Whatever follows the last list is not ours to read.
    return true;
}

// Compares a repeated file count with the first one; a difference shows that the data is damaged
// or the reading has lost its place. A negative count becomes a huge size_t and does not match.
bool CDebugFileReader::ReadFileCountCheck(Reader& reader)
{
    std::int32_t count = 0;
    return reader.ReadInt32(count) && static_cast<std::size_t>(count) == m_tables.files.size();
}

bool CDebugFileReader::ReadLineTables(Reader& reader)
{
    for (SSourceFile& file : m_tables.files) {
        std::int32_t count = 0;
        if (!ReadListCount(reader, count, kLineBytes))
            return false;
        // The stored values are kept as they are, including -1, which
        // CDebugFile::GetLineCodeOffset takes as a line without an offset of its own.
        file.lines.resize(static_cast<std::size_t>(count));
        if (!reader.ReadInt32Array(file.lines))
            return false;
    }
    return true;
}

bool CDebugFileReader::ReadFileTexts(Reader& reader)
{
    for (SSourceFile& file : m_tables.files) {
        std::int32_t length = 0;
        if (!reader.ReadCString(file.name) || !reader.ReadInt32(length) || !Fits(reader, length, 1))
            return false;
        // A file without text keeps a null pointer, which CDebugFile::GetFileText passes on.
        if (length == 0)
            continue;
        auto* text = new common::CIMemory(reader.GetCursor(), length);
        file.text = common::CInterfacePtr<IMemory>::Attach(text);
        text->Resize(length + 1);
        // The result needs no test, as Fits has already shown that length bytes remain.
        reader.Skip(length);
    }
    return true;
}

// Reads both the script's functions and the methods of structs. The name has to be read before the
// signature, because ReadOldSignature starts its text with it. Versions 3 and 4 take that path;
// from 5 on the signature is stored.
bool CDebugFileReader::ReadFunction(Reader& reader, CFunction& function)
{
    if (IsOldLayout() && !reader.Skip(4))
        return false;
    if (!reader.ReadCString(function.name))
        return false;
    if (m_version >= kFirstVersionWithSignatures ? !reader.ReadCString(function.signature)
                                                 : !ReadOldSignature(reader, function))
        return false;
    return reader.ReadCString(function.text) && reader.ReadInt32(function.value);
}

// Files before signatures were stored give the parameters' types and names,
// from which the signature is built: "f(int a, string b)".
bool CDebugFileReader::ReadOldSignature(Reader& reader, CFunction& function)
{
    // Read to get past it; the signature does not show the return type.
    CObjectType returnType;
    std::int32_t count = 0;
    if (!ReadOldType(reader, returnType) || !ReadListCount(reader, count, kParameterBytes))
        return false;
    function.signature = function.name + "(";
    for (std::int32_t i = 0; i < count; ++i) {
        CObjectType type;
        std::string name;
        std::int32_t flag = 0;
        if (!ReadOldType(reader, type) || !reader.ReadCString(name) || !reader.ReadInt32(flag))
            return false;
        // With flag 1 the parameter carries a further 8 bytes and three strings. They are not
        // kept, but must be passed over to reach the next parameter.
        if (flag == 1) {
            std::string ignored;
            if (!reader.Skip(8) || !reader.ReadCString(ignored) || !reader.ReadCString(ignored) ||
                !reader.ReadCString(ignored))
                return false;
        }
        if (i > 0)
            function.signature += ", ";
        function.signature += type.Text() + " " + name;
    }
    function.signature += ")";
    return true;
}

bool CDebugFileReader::ReadStruct(Reader& reader, CStruct& record)
{
    return reader.ReadCString(record.name) && reader.ReadCString(record.text) && reader.ReadInt32(record.value) &&
           ReadRecords(reader, record.methods, kFunctionBytes,
                       [this, &reader](CFunction& method) { return ReadFunction(reader, method); });
}

// The four tables have a fixed order: integers, floats, strings, bools. Bools are stored as 32-bit
// integers and share the integer reader.
bool CDebugFileReader::ReadConstants(Reader& reader)
{
    const auto readInt = [&reader](std::int32_t& value) { return reader.ReadInt32(value); };
    return ReadConstantTable(reader, m_tables.intConstants, readInt) &&
           ReadConstantTable(reader, m_tables.floatConstants, [&reader](float& value) { return reader.ReadFloat(value); }) &&
           ReadConstantTable(reader, m_tables.stringConstants,
                             [&reader](std::string& value) { return reader.ReadCString(value); }) &&
           ReadConstantTable(reader, m_tables.boolConstants, readInt);
}

bool CDebugFileReader::ReadVariable(Reader& reader, CVarSource& variable)
{
    if (!reader.ReadInt32(variable.scopeKind) || !reader.ReadCString(variable.name) ||
        !reader.ReadInt32(variable.firstValue) || !reader.ReadInt32(variable.firstLine) ||
        !reader.ReadInt32(variable.secondValue) || !reader.ReadInt32(variable.secondLine) ||
        !reader.ReadInt32(variable.index))
        return false;
    // From version 6 on a type is stored with its nested types; versions 3 to 5 store a depth
    // instead, from which the levels are built.
    if (m_version >= kFirstVersionWithSubTypes ? !ReadType(reader, variable.type, 0)
                                               : !ReadOldType(reader, variable.type))
        return false;
    if (!reader.ReadInt32(variable.function) || (IsOldLayout() && !reader.Skip(4)))
        return false;
    return reader.ReadInt32(variable.intValue) && reader.ReadFloat(variable.floatValue) &&
           reader.ReadCString(variable.stringValue);
}

// Reads a type and, by recursion, its element types; a count of 0 ends a branch. The depth starts
// at 0 for a variable and is bounded because a level can take as little as 9 bytes, so a body
// could otherwise nest deep enough to exhaust the stack.
bool CDebugFileReader::ReadType(Reader& reader, CObjectType& type, int depth)
{
    return depth <= kMaxTypeDepth && reader.ReadInt32(type.code) && reader.ReadCString(type.name) &&
           ReadRecords(reader, type.subTypes, kTypeBytes,
                       [this, &reader, depth](CObjectType& sub) { return ReadType(reader, sub, depth + 1); });
}

// The depth stands between code and name, where ReadType has the name directly after the code.
bool CDebugFileReader::ReadOldType(Reader& reader, CObjectType& type)
{
    std::int32_t depth = 0;
    if (!reader.ReadInt32(type.code) || !reader.ReadInt32(depth) || !reader.ReadCString(type.name))
        return false;
    // Codes outside 78 to 81 get no levels below them, and their depth is ignored.
    if (type.code < 78 || type.code > 81)
        return true;
    // Tested before building, since a depth of D creates D + 1 levels. A negative depth passes and
    // gives one unnamed level, as 0 does.
    if (depth > kMaxTypeDepth)
        return false;
    BuildOldArrayLevels(type, depth);
    return true;
}

} // namespace debugfile

/*
 * Loads a script's debug information and answers lookups in it by index, name or code offset. Load
 * reads the file's bytes and hands them to Read, which empties the old tables, lets
 * CDebugFileReader fill them, then builds the line index and the function name map from the
 * result. The lookups return pointers into these tables, so a new Read invalidates them. An index
 * out of range or an unknown name gives null, zero or false.
 */
#include "debug/debugfile/DebugFile.h"

#include "debug/debugfile/DebugFileReader.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/usernotice/UserNotice.h"

#include <vector>

namespace debugfile {

namespace {

// "デバッグ情報ファイル【 %s 】の読み込みに失敗しました"
constexpr const char* kReadFailed =
    "\x83" "f\x83o\x83" "b\x83O\x8F\xEE\x95\xF1\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\x82\xCC\x93\xC7\x82\xDD\x8D\x9E"
    "\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// Returns a pointer instead of the value so that callers can tell a missing name from a stored 0
// or false. A null name counts as missing.
template <class Table>
const typename Table::mapped_type* FindConstant(const Table& table, const char* name)
{
    if (!name)
        return nullptr;
    const auto found = table.find(std::string_view(name));
    return found == table.end() ? nullptr : &found->second;
}

// One comparison covers both ends: as unsigned, -1 becomes 4294967295, which is past the end of
// the vector.
template <class Vector>
auto* Element(Vector& vector, int index)
{
    return static_cast<unsigned>(index) < vector.size() ? &vector[static_cast<unsigned>(index)] : nullptr;
}

} // namespace

bool CDebugFile::Load(std::string_view path)
{
    // Cleared before the file is looked for, so that a load that finds none leaves debug mode off
    // even if an earlier load had switched it on.
    m_debugMode = false;
    if (filesystem::GetEntryKind(path) != filesystem::EEntryKind::File)
        return true;
    std::vector<std::uint8_t> bytes;
    if (ReadWholeFile(path, kMaxFileBytes, bytes) != EBoundedRead::Read || !Read(bytes.data(), bytes.size(), path)) {
        usernotice::Error(FormatString(kReadFailed, std::string(path).c_str()));
        return false;
    }
    return true;
}

bool CDebugFile::Read(const std::uint8_t* data, std::size_t size, std::string_view name)
{
    m_debugMode = false;
    // The reader appends to the tables' vectors, so records of an earlier read have to go first.
    Clear();
    CDebugFileReader reader(m_tables, "the body of the debug information file " + std::string(name), kMaxBodyBytes);
    const bool read = reader.Read(data, size);
    m_lines.Build(m_tables.files);
    // Positions are stored, not pointers; FindFunction turns them back into records. Assigning
    // through [] lets a later function replace an earlier one of the same name.
    for (std::size_t i = 0; i < m_tables.functions.size(); ++i)
        m_functionNames[m_tables.functions[i].name] = i;
    // Set last, from the reader's answer: the tables may be partly filled after a failed read, and
    // debug mode then stays off.
    m_debugMode = read;
    return read;
}

void CDebugFile::Clear()
{
    m_tables = SDebugTables{};
    m_lines.Clear();
    m_functionNames.clear();
}

SSourceFile* CDebugFile::File(int file)
{
    return Element(m_tables.files, file);
}

bool CDebugFile::FindLine(int& file, int& line, int codeOffset)
{
    return m_lines.Find(static_cast<std::uint32_t>(codeOffset), file, line);
}

bool CDebugFile::GetLineCodeOffset(int file, int line, int& codeOffset)
{
    const SSourceFile* source = File(file);
    if (!source || static_cast<unsigned>(line) >= source->lines.size())
        return false;
    for (int k = line; k >= 0; --k) {
        const std::int32_t offset = source->lines[static_cast<unsigned>(k)];
        if (offset != -1) {
            codeOffset = offset;
            return true;
        }
    }
    return false;
}

IDebugFileStruct* CDebugFile::GetStruct(int index)
{
    return Element(m_tables.structs, index);
}

IDebugFileFunction* CDebugFile::FindFunction(const char* name)
{
    // The map's key is a std::string, which must not be built from a null pointer.
    if (!name)
        return nullptr;
    const auto found = m_functionNames.find(name);
    return found == m_functionNames.end() ? nullptr : &m_tables.functions[found->second];
}

IDebugFileFunction* CDebugFile::GetFunction(int index)
{
    return Element(m_tables.functions, index);
}

const char* CDebugFile::GetFileName(int file)
{
    const SSourceFile* source = File(file);
    return source ? source->name.c_str() : nullptr;
}

IMemory* CDebugFile::GetFileText(int file)
{
    const SSourceFile* source = File(file);
    return source ? source->text.Get() : nullptr;
}

// An unknown file counts 0 variables, so a loop up to this count does not run for it.
int CDebugFile::GetFileVariableCount(int file)
{
    const SSourceFile* source = File(file);
    return source ? static_cast<int>(source->variables.size()) : 0;
}

IDebugFileVarSource* CDebugFile::GetFileVariable(int file, int index)
{
    SSourceFile* source = File(file);
    return source ? Element(source->variables, index) : nullptr;
}

bool CDebugFile::HasIntConstant(const char* name)
{
    return FindConstant(m_tables.intConstants, name) != nullptr;
}

// A missing name gives 0 just as a stored 0 does; HasIntConstant tells the two apart.
int CDebugFile::GetIntConstant(const char* name)
{
    const auto* value = FindConstant(m_tables.intConstants, name);
    return value ? *value : 0;
}

bool CDebugFile::HasFloatConstant(const char* name)
{
    return FindConstant(m_tables.floatConstants, name) != nullptr;
}

float CDebugFile::GetFloatConstant(const char* name)
{
    const auto* value = FindConstant(m_tables.floatConstants, name);
    return value ? *value : 0.0f;
}

bool CDebugFile::HasStringConstant(const char* name)
{
    return FindConstant(m_tables.stringConstants, name) != nullptr;
}

// The characters belong to the table, so the pointer must not be kept past the next Read.
const char* CDebugFile::GetStringConstant(const char* name)
{
    const auto* value = FindConstant(m_tables.stringConstants, name);
    return value ? value->c_str() : nullptr;
}

bool CDebugFile::HasBoolConstant(const char* name)
{
    return FindConstant(m_tables.boolConstants, name) != nullptr;
}

bool CDebugFile::GetBoolConstant(const char* name)
{
    const auto* value = FindConstant(m_tables.boolConstants, name);
    // The table holds bools as integers; a value other than 0 is true.
    return value && *value != 0;
}

} // namespace debugfile

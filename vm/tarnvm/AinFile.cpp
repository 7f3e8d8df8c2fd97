/*
 * Answers lookups in a loaded script by number, name, signature or code address, and turns stored
 * strings and messages into text. Function and struct names go through indexes that yield a table
 * position, negative for a miss, and that is tested before a record is handed out. Records are
 * returned as pointers into the program's own tables, so they last only while those tables stay
 * unchanged. The signature builders define the spelling that the loader's index and a caller's
 * query must share.
 */
#include "vm/tarnvm/AinFile.h"

#include "vm/tarnvm/AinFormat.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace tarnvm {

void CAinFile::SFree::operator()(std::uint8_t* bytes) const
{
    std::free(bytes);
}

void SAinProgram::AddString(std::string_view text)
{
    // Taken before the text goes in, so it marks the text's first byte: adding "ab" and then "c"
    // gives offsets 0 and 3. Growing the buffer may move it, so a pointer from GetString must not
    // be kept across this call.
    stringOffsets.push_back(static_cast<std::int32_t>(stringBuffer.size()));
    stringBuffer.insert(stringBuffer.end(), text.begin(), text.end());
    stringBuffer.push_back('\0');
}

const char* SAinProgram::GetString(int n) const
{
    if (n < 0 || n >= StringCount())
        return nullptr;
    return stringBuffer.data() + stringOffsets[static_cast<std::size_t>(n)];
}

const SFunction* CAinFile::GetFunction(std::int32_t number) const
{
    if (number < 0 || static_cast<std::size_t>(number) >= m_program.functions.size())
        return nullptr;
    return &m_program.functions[static_cast<std::size_t>(number)];
}

const SFunction* CAinFile::FindFunctionByName(std::string_view name) const
{
    return GetFunction(m_nameMap.Find(name));
}

bool CAinFile::FindFunctionBySignature(std::string_view signature, std::int32_t& number) const
{
    const std::int32_t found = m_signatureMap.Find(signature);
    if (found < 0)
        return false;
    number = found;
    return true;
}

std::string CAinFile::MakeSignature(std::string_view name, const SFunction& function) const
{
    std::string signature;
    signature.reserve(name.size() + 2 + 8 * function.variables.size());
    AppendSignature(signature, name, function);
    return signature;
}

void CAinFile::AppendSignature(std::string& signature, std::string_view name, const SFunction& function) const
{
    signature += name;
    signature += '(';
    bool first = true;
    for (const SVariable& argument : function.Arguments()) {
        const CObjType& type = argument.type;
        // A Slot entry is left out of the text. The comma hangs on `first`, not on the position,
        // so a skipped leading entry leaves no stray separator.
        if (type.GetTypeCode() == typecode::Slot)
            continue;
        if (!first)
            signature += ", ";
        first = false;
        type.AppendTypeName(*this, signature);
    }
    signature += ')';
}

std::string CAinFile::MakeSignature(std::string_view name, const std::vector<std::int32_t>& typeCodes) const
{
    // Has to spell a signature as AppendSignature does, or a lookup built from type codes would
    // miss the indexed text.
    std::string signature(name);
    signature += '(';
    bool first = true;
    for (const std::int32_t code : typeCodes) {
        if (code == typecode::Slot)
            continue;
        if (!first)
            signature += ", ";
        first = false;
        signature += CObjType(code).GetTypeName(*this);
    }
    signature += ')';
    return signature;
}

const SFunction* CAinFile::FindFunctionAt(std::int32_t codeOffset) const
{
    // Finds the last function starting at or before the offset. With starts 0, 40 and 100, offset
    // 57 stops at 100 and the entry before it, 40, is the answer; an offset past the last start
    // gives the last function.
    const auto found = std::upper_bound(m_addressMap.begin(), m_addressMap.end(), codeOffset,
                                        [](std::int32_t offset, const auto& entry) { return offset < entry.first; });
    if (found == m_addressMap.begin())
        return nullptr;
    return GetFunction(std::prev(found)->second);
}

std::int32_t CAinFile::FindStructIndex(std::string_view name) const
{
    return m_structNameMap.Find(name);
}

const SStruct* CAinFile::FindStruct(std::string_view name) const
{
    const std::int32_t index = FindStructIndex(name);
    return index < 0 ? nullptr : &m_program.structs[static_cast<std::size_t>(index)];
}

const SLibraryFunction* CAinFile::GetLibraryFunction(std::int32_t library, std::int32_t function) const
{
    if (library < 0 || static_cast<std::size_t>(library) >= m_program.libraries.size())
        return nullptr;
    const auto& functions = m_program.libraries[static_cast<std::size_t>(library)].functions;
    if (function < 0 || static_cast<std::size_t>(function) >= functions.size())
        return nullptr;
    return &functions[static_cast<std::size_t>(function)];
}

std::int32_t CAinFile::FindObjectGroup(const std::string& name) const
{
    if (name.empty())
        return -1;
    for (std::size_t i = 0; i < m_program.objectGroups.size(); ++i) {
        if (m_program.objectGroups[i] == name)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::string CAinFile::GetMessage(std::int32_t number) const
{
    if (number < 0 || number >= GetMessageCount())
        return {};
    const auto& stored = m_program.messages[static_cast<std::size_t>(number)];
    // Unscrambles a copy, so the stored bytes stay as they are and the call can be repeated.
    std::string text(stored.begin(), stored.end());
    ainformat::UnscrambleMessage(reinterpret_cast<std::uint8_t*>(text.data()), text.size());
    return text;
}

} // namespace tarnvm

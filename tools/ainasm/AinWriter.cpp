/*
 * Turns a program's tables into a script file in two stages: a stream of tagged chunks, then a
 * container with a small header around the compressed stream. WriteFile runs both stages and gets
 * the stream from WriteChunkStream, which calls WriteChunk for each chunk in the order the image
 * lists them. The helpers append one table each to a shared CFileImageMaker, so the order of the
 * write calls is the file format itself and must match what the loader reads. Damaged files that
 * the image describes are written as asked, without a check.
 */
#include "tools/ainasm/AinWriter.h"

#include "tools/ainasm/Deflate.h"

#include "foundation/fileimage/FileImageMaker.h"
#include "vm/tarnvm/AinFormat.h"

#include <algorithm>
#include <cstring>

namespace ainasm {

namespace {

using fileimage::CFileImageMaker;
using namespace tarnvm;

// Counts and lengths are stored as 32-bit integers, so a size must fit an int.
int Count(std::size_t size)
{
    return static_cast<int>(size);
}

// A type is written depth first: its own three numbers, then each subtype in the same form. A type
// with one plain subtype thus takes six integers, and the subtype count tells a reader when to
// stop.
void WriteType(const CObjType& type, CFileImageMaker& out)
{
    out.WriteInt32(type.GetTypeCode());
    out.WriteInt32(type.GetTypeIndex());
    out.WriteInt32(type.GetSubTypeCount());
    for (const auto& sub : type.SubTypes())
        WriteType(sub, out);
}

void WriteVariable(const SVariable& variable, CFileImageMaker& out)
{
    out.WriteString(variable.name);
    out.WriteString(variable.secondName.Get());
    WriteType(variable.type, out);
    // The flag tells a reader whether a value may follow; without one the record ends here.
    out.WriteInt32(variable.hasInitialValue ? 1 : 0);
    if (!variable.hasInitialValue)
        return;
    // The type code decides the form of the value, and it is not stored a second time. For a type
    // outside these cases the flag is written as 1 and no value bytes follow.
    switch (variable.type.GetTypeCode()) {
    case typecode::Int:
    case typecode::Bool:
    case typecode::Enum:
        out.WriteInt32(variable.initialInt);
        break;
    case typecode::Float:
        out.WriteFloat(variable.initialFloat);
        break;
    case typecode::String:
        out.WriteString(variable.initialString.Get());
        break;
    default:
        break;
    }
}

// The part that functions and delegates have in common; the caller writes what comes before it,
// such as the name. Functions pass withFlags as true, which puts two more integers between the
// counts and the variables, so the flag must match the chunk's tag.
void WriteFunctionTail(const SFunction& function, bool withFlags, CFileImageMaker& out)
{
    WriteType(function.returnType, out);
    out.WriteInt32(function.argumentCount);
    out.WriteInt32(Count(function.variables.size()));
    if (withFlags) {
        out.WriteInt32(function.hasParentPage ? 1 : 0);
        out.WriteInt32(function.crc);
    }
    for (const auto& variable : function.variables)
        WriteVariable(variable, out);
}

// The count comes before the reserved word here, while the delegates chunk has its extra word
// first. Each message carries its length in front, so its bytes, zeros included, go out unchanged.
void WriteMessages(const SAinProgram& program, std::int32_t reserved, CFileImageMaker& out)
{
    out.WriteInt32(Count(program.messages.size()));
    out.WriteInt32(reserved);
    for (const auto& message : program.messages) {
        out.WriteInt32(Count(message.size()));
        out.WriteBytes(message.data(), Count(message.size()));
    }
}

void WriteStructs(const SAinProgram& program, CFileImageMaker& out)
{
    out.WriteInt32(Count(program.structs.size()));
    for (const auto& record : program.structs) {
        out.WriteString(record.name);
        // The pairs have a count of their own and stand before the constructor and destructor; the
        // members follow last, in the full form of WriteVariable with any initial values.
        out.WriteInt32(Count(record.pairs.size()));
        for (const auto& [first, second] : record.pairs) {
            out.WriteInt32(first);
            out.WriteInt32(second);
        }
        out.WriteInt32(record.constructor);
        out.WriteInt32(record.destructor);
        out.WriteInt32(Count(record.members.size()));
        for (const auto& member : record.members)
            WriteVariable(member, out);
    }
}

void WriteLibraries(const SAinProgram& program, CFileImageMaker& out)
{
    out.WriteInt32(Count(program.libraries.size()));
    for (const auto& library : program.libraries) {
        out.WriteString(library.name);
        out.WriteInt32(Count(library.functions.size()));
        for (const auto& function : library.functions) {
            out.WriteString(function.name);
            // Library types are single integers, not the nested form that WriteType gives script
            // functions.
            out.WriteInt32(function.returnType);
            out.WriteInt32(Count(function.argumentTypes.size()));
            // Argument names are not kept by the program; they are written
            // empty.
            for (const std::int32_t type : function.argumentTypes) {
                out.WriteString("");
                out.WriteInt32(type);
            }
        }
    }
}

// Each case is a value followed by its address, after a head with the case type, the default
// address and the number of cases.
void WriteSwitches(const SAinProgram& program, CFileImageMaker& out)
{
    out.WriteInt32(Count(program.switches.size()));
    for (const auto& record : program.switches) {
        out.WriteInt32(record.caseType);
        out.WriteInt32(record.defaultAddress);
        out.WriteInt32(Count(record.cases.size()));
        for (const auto& [value, address] : record.cases) {
            out.WriteInt32(value);
            out.WriteInt32(address);
        }
    }
}

void WriteNames(const std::vector<std::string>& names, CFileImageMaker& out)
{
    out.WriteInt32(Count(names.size()));
    for (const auto& name : names)
        out.WriteString(name);
}

// Appends the low byte first: 0x01020304 becomes 04 03 02 01. The shifts work on the unsigned
// form, so a negative value keeps its bit pattern and -1 gives four FF bytes.
void PutInt32(std::vector<std::uint8_t>& bytes, std::int32_t value)
{
    const auto word = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

} // namespace

void CAinWriter::WriteChunk(const SAinImage& image, const SChunk& chunk, CFileImageMaker& out)
{
    const SAinProgram& program = image.program;
    // A raw run gets neither tag nor length, so it must bring its own tag if it is to be read as a
    // chunk.
    if (chunk.isRaw) {
        out.WriteBytes(chunk.raw.data(), Count(chunk.raw.size()));
        return;
    }
    out.WriteBytes(&chunk.tag, 4);
    switch (chunk.tag) {
    case ainformat::kCode:
        out.WriteInt32(Count(image.code.size()));
        out.WriteBytes(image.code.data(), Count(image.code.size()));
        break;
    case ainformat::kMessages:
        WriteMessages(program, chunk.word, out);
        break;
    case ainformat::kFunctions:
        out.WriteInt32(Count(program.functions.size()));
        for (const auto& function : program.functions) {
            out.WriteInt32(function.address);
            out.WriteString(function.name);
            WriteFunctionTail(function, true, out);
        }
        break;
    case ainformat::kDelegates:
        out.WriteInt32(chunk.word);
        out.WriteInt32(Count(program.delegates.size()));
        for (const auto& delegate : program.delegates) {
            out.WriteString(delegate.name);
            WriteFunctionTail(delegate, false, out);
        }
        break;
    case ainformat::kStructs:
        WriteStructs(program, out);
        break;
    case ainformat::kMain:
        out.WriteInt32(program.mainFunction);
        break;
    // Globals do not go through WriteVariable: they have a group index where a variable has its
    // initial value.
    case ainformat::kGlobals:
        out.WriteInt32(Count(program.globals.size()));
        for (const auto& global : program.globals) {
            out.WriteString(global.name);
            out.WriteString(global.secondName.Get());
            WriteType(global.type, out);
            out.WriteInt32(global.groupIndex);
        }
        break;
    case ainformat::kLibraries:
        WriteLibraries(program, out);
        break;
    case ainformat::kSwitches:
        WriteSwitches(program, out);
        break;
    case ainformat::kStrings:
        // The number of strings is written, not the size of the buffer in bytes; the buffer then
        // follows as one block.
        out.WriteInt32(program.StringCount());
        out.WriteBytes(program.stringBuffer.data(), Count(program.stringBuffer.size()));
        break;
    case ainformat::kGameVersion:
        out.WriteInt32(program.gameVersion);
        break;
    case ainformat::kVersion:
        out.WriteInt32(chunk.word);
        break;
    case ainformat::kObjectGroups:
        WriteNames(program.objectGroups, out);
        break;
    case ainformat::kEnums:
        WriteNames(program.enums, out);
        break;
    default:
        break; // a tag of no known chunk: the tag alone
    }
}

// The list of chunks alone decides what is written: a table whose tag is missing is left out, and
// a tag listed twice writes its table twice.
std::vector<std::uint8_t> CAinWriter::WriteChunkStream(const SAinImage& image)
{
    CFileImageMaker out;
    for (const auto& chunk : image.chunks)
        WriteChunk(image, chunk, out);
    return out.GetImage();
}

std::vector<std::uint8_t> CAinWriter::WriteFile(const SAinImage& image)
{
    std::vector<std::uint8_t> stream = WriteChunkStream(image);
    const SContainer& container = image.container;
    // The cut comes before compression, so the default expanded size is that of the cut stream:
    // 100 bytes with a streamCut of 60 give 60. A cut beyond the end changes nothing.
    if (container.streamCut && *container.streamCut < stream.size())
        stream.resize(*container.streamCut);

    std::vector<std::uint8_t> packed;
    // A failed compression is reported by an empty result, with no message.
    if (!Deflate(stream, packed))
        return {};

    // With the default three-letter magic the header is 16 bytes: magic and terminator, then the
    // reserved word, the expanded size and the compressed size. A magic of another length moves
    // what follows it.
    std::vector<std::uint8_t> file(container.magic.begin(), container.magic.end());
    file.push_back(container.terminator);
    PutInt32(file, container.reserved);
    PutInt32(file, container.expandedSize.value_or(Count(stream.size())));
    PutInt32(file, container.compressedSize.value_or(Count(packed.size())));
    file.insert(file.end(), packed.begin(), packed.end());
    file.insert(file.end(), container.trailing.begin(), container.trailing.end());
    // This cut is made last and counts from the start of the file, header and trailing bytes
    // included. With the default magic, a fileCut of 10 ends the file halfway through the expanded
    // size.
    if (container.fileCut && *container.fileCut < file.size())
        file.resize(*container.fileCut);
    return file;
}

} // namespace ainasm

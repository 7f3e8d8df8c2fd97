/*
 * Serialises a debug image into the bytes of a debug information file, in the layout its version
 * calls for. WriteFile takes the plain body from CBodyWriter, compresses it and puts the header
 * with both sizes in front. The body is a plain sequence of fields, so the order of the write
 * calls is the format itself, and changing it breaks reading. Version 4 and below, 5, 6, and 7 and
 * above differ in the fields they store. Damage to the body is applied before compression, so such
 * a file still unpacks; damage to the header and the file as a whole comes after.
 */
#include "tools/ainasm/DebugWriter.h"

#include "tools/ainasm/Deflate.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <cstring>

namespace ainasm {

namespace {

using fileimage::CFileImageMaker;

// Counts are stored as 32-bit signed numbers, so a size has to stay below 2^31.
int Count(std::size_t size)
{
    return static_cast<int>(size);
}

// A field of exactly four bytes: the tag's first four, NULs after a
// shorter one.
void WriteTag(std::string_view tag, CFileImageMaker& out)
{
    char field[4] = {};
    std::memcpy(field, tag.data(), std::min<std::size_t>(tag.size(), 4));
    out.WriteBytes(field, 4);
}

// Fills places in the layout for which the image holds no data; a count of 0 writes nothing.
void WriteSkipped(int count, CFileImageMaker& out)
{
    for (int i = 0; i < count; ++i)
        out.WriteBytes("\xCD", 1);
}

// Good for one Write(), since the output accumulates in m_out and a second call would append
// another body. The image is held by reference and must outlive the writer.
class CBodyWriter {
public:
    explicit CBodyWriter(const SDebugImage& image) : m_image(image), m_old(image.version <= 4) {}

    std::vector<std::uint8_t> Write();

private:
    void WriteType(const SDebugType& type);
    void WriteFunction(const SDebugFunction& function);
    void WriteVariable(const SDebugVariable& variable);
    void WriteConstants();
    // Old bodies carry this number twice, and an override changes both copies but not the real
    // file count at the start of the body.
    void WriteFileCountCheck() { m_out.WriteInt32(m_image.damage.fileCountCheck.value_or(Count(m_image.files.size()))); }

    const SDebugImage& m_image;
    const bool m_old;
    CFileImageMaker m_out;
};

std::vector<std::uint8_t> CBodyWriter::Write()
{
    const auto& files = m_image.files;
    m_out.WriteInt32(Count(files.size()));
    for (const auto& file : files) {
        // An override replaces only the count, while all offsets are still written. With 3 offsets
        // and a count of 5, the two words that follow the table would be read as offsets.
        m_out.WriteInt32(file.lineCount.value_or(Count(file.lines.size())));
        for (const std::int32_t offset : file.lines)
            m_out.WriteInt32(offset);
    }
    if (m_old)
        WriteFileCountCheck();
    for (const auto& file : files) {
        m_out.WriteString(file.name);
        // The text is preceded by its size in bytes, so an empty text is just a size of 0.
        m_out.WriteInt32(Count(file.text.size()));
        m_out.WriteRawString(file.text);
    }
    m_out.WriteInt32(Count(m_image.functions.size()));
    for (const auto& function : m_image.functions)
        WriteFunction(function);
    m_out.WriteInt32(Count(m_image.structs.size()));
    for (const auto& record : m_image.structs) {
        m_out.WriteString(record.name);
        m_out.WriteString(record.text);
        m_out.WriteInt32(record.value);
        m_out.WriteInt32(Count(record.methods.size()));
        for (const auto& method : record.methods)
            WriteFunction(method);
    }
    if (m_image.version >= 7)
        WriteConstants();
    if (m_old) {
        WriteTag(m_image.damage.secondTag, m_out);
        // The filler is as long as the version number: 3 bytes in version 3, 4 in version 4.
        WriteSkipped(m_image.version, m_out);
        WriteFileCountCheck();
    }
    // Variables are stored apart from their files, without a file number, so this loop must visit
    // the files in the same order as the ones above.
    for (const auto& file : files) {
        m_out.WriteInt32(Count(file.variables.size()));
        for (const auto& variable : file.variables)
            WriteVariable(variable);
    }
    const auto& trailing = m_image.damage.bodyTrailing;
    m_out.WriteBytes(trailing.data(), Count(trailing.size()));
    std::vector<std::uint8_t> body = m_out.GetImage();
    // Each word is written low byte first: 0x01020304 at offset 8 puts 04 03 02 01 into bytes 8 to
    // 11. Bytes past the end are dropped, so a body of 10 bytes changes only at 8 and 9. The cast
    // to unsigned makes the shifts work on the plain bit pattern of negative words.
    for (const auto& [at, word] : m_image.damage.bodyWords) {
        for (std::size_t i = 0; i < 4 && at + i < body.size(); ++i)
            body[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(word) >> (8 * i));
    }
    // Without the comparison, a cut beyond the end would make resize() pad the body with zeros.
    if (m_image.damage.bodyCut && *m_image.damage.bodyCut < body.size())
        body.resize(*m_image.damage.bodyCut);
    return body;
}

void CBodyWriter::WriteType(const SDebugType& type)
{
    m_out.WriteInt32(type.code);
    if (m_image.version >= 6) {
        m_out.WriteString(type.name);
        m_out.WriteInt32(Count(type.subTypes.size()));
        for (const auto& sub : type.subTypes)
            WriteType(sub);
        return;
    }
    // A plain int and an array of int both store depth 0 and differ by their code; an array of
    // arrays of int has two levels and stores 1. The element's own code is not written in this
    // form, only the name.
    int levels = 0;
    for (const SDebugType* level = &type; !level->subTypes.empty(); level = &level->subTypes.front())
        ++levels;
    m_out.WriteInt32(levels > 0 ? levels - 1 : 0);
    m_out.WriteString(type.name);
}

// Versions up to 4 store the return type and parameters one by one, later ones the signature text
// in their place. Methods of structs use the same record.
void CBodyWriter::WriteFunction(const SDebugFunction& function)
{
    if (m_old)
        WriteSkipped(4, m_out);
    m_out.WriteString(function.name);
    if (!m_old) {
        m_out.WriteString(function.signature);
    } else {
        WriteType(function.returnType);
        m_out.WriteInt32(Count(function.parameters.size()));
        for (const auto& parameter : function.parameters) {
            WriteType(parameter.type);
            m_out.WriteString(parameter.name);
            m_out.WriteInt32(parameter.withDefault ? 1 : 0);
            if (parameter.withDefault) {
                // The image knows only that a default exists, not its value, so the block consists
                // of 8 filler bytes and three empty strings.
                WriteSkipped(8, m_out);
                for (int i = 0; i < 3; ++i)
                    m_out.WriteString("");
            }
        }
    }
    m_out.WriteString(function.text);
    m_out.WriteInt32(function.value);
}

// All three values are written whatever the type, which keeps the sequence of fields the same for
// every variable of a version.
void CBodyWriter::WriteVariable(const SDebugVariable& variable)
{
    m_out.WriteInt32(variable.scopeKind);
    m_out.WriteString(variable.name);
    m_out.WriteInt32(variable.firstValue);
    m_out.WriteInt32(variable.firstLine);
    m_out.WriteInt32(variable.secondValue);
    m_out.WriteInt32(variable.secondLine);
    m_out.WriteInt32(variable.index);
    WriteType(variable.type);
    m_out.WriteInt32(variable.function);
    if (m_old)
        WriteSkipped(4, m_out);
    m_out.WriteInt32(variable.intValue);
    m_out.WriteFloat(variable.floatValue);
    m_out.WriteString(variable.stringValue);
}

void CBodyWriter::WriteConstants()
{
    const SDebugConstants& constants = m_image.constants;
    // Each table is a count followed by name and value pairs; an empty one still writes its count
    // of 0, so that the next table is found.
    const auto table = [this](const auto& entries, auto writeValue) {
        m_out.WriteInt32(Count(entries.size()));
        for (const auto& [name, value] : entries) {
            m_out.WriteString(name);
            writeValue(value);
        }
    };
    const auto writeInt = [this](std::int32_t value) { m_out.WriteInt32(value); };
    table(constants.ints, writeInt);
    table(constants.floats, [this](float value) { m_out.WriteFloat(value); });
    table(constants.strings, [this](const std::string& value) { m_out.WriteString(value); });
    table(constants.bools, writeInt);
}

} // namespace

std::vector<std::uint8_t> CDebugWriter::WriteBody(const SDebugImage& image)
{
    return CBodyWriter(image).Write();
}

std::vector<std::uint8_t> CDebugWriter::WriteFile(const SDebugImage& image)
{
    const std::vector<std::uint8_t> body = WriteBody(image);
    std::vector<std::uint8_t> packed;
    // An empty result tells the caller that compression failed.
    if (!Deflate(body, packed))
        return {};
    const SDebugDamage& damage = image.damage;
    CFileImageMaker out;
    WriteTag(damage.magic, out);
    out.WriteInt32(image.version);
    // The old header is longer by a tag and 4 filler bytes: 24 bytes stand before the compressed
    // data instead of 16.
    if (image.version <= 4) {
        WriteTag(damage.keyTag, out);
        WriteSkipped(4, out);
    }
    out.WriteInt32(damage.compressedSize.value_or(Count(packed.size())));
    // The default is the size after any body cut, so a shortened body still agrees with its header
    // unless the size is overridden too.
    out.WriteInt32(damage.bodySize.value_or(Count(body.size())));
    out.WriteBytes(packed.data(), Count(packed.size()));
    out.WriteBytes(damage.trailing.data(), Count(damage.trailing.size()));
    std::vector<std::uint8_t> file = out.GetImage();
    // The cut counts from the start of the file, header included: 10 leaves the magic, the version
    // and two bytes of the next field.
    if (damage.fileCut && *damage.fileCut < file.size())
        file.resize(*damage.fileCut);
    return file;
}

} // namespace ainasm

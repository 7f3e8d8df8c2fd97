/*
 * Serves scripts with one program-wide text file for writing and a separate read of a whole file.
 * TextFileOpen makes the writer when there is none, TextFileWrite sends text through it with the
 * line ends converted, and TextFileClose drops it once the file has closed. Reading does not touch
 * the writer. The writer remembers between writes whether the last character was a carriage
 * return, so a line end split over two calls is not doubled.
 */
#include "data/textfile/TextFile.h"

#include "foundation/common/PathString.h"
#include "foundation/filesystem/WholeFile.h"

#include <cstring>
#include <memory>
#include <vector>

namespace textfile {

namespace {

std::unique_ptr<CTextFileWriter> g_writer;

} // namespace

bool CTextFileWriter::Open(std::string_view name)
{
    m_lastWasCarriageReturn = false;
    m_file.Close();
    return m_file.OpenWrite(name);
}

bool CTextFileWriter::Close()
{
    m_lastWasCarriageReturn = false;
    return m_file.Close();
}

bool CTextFileWriter::Write(std::string_view text)
{
    if (!m_file.IsOpen())
        return false;
    if (text.empty())
        return true;
    std::string converted;
    converted.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both bytes are copied together, so a second byte is never tested as a character of its
        // own.
        if (IsShiftJISLeadByte(static_cast<unsigned char>(c))) {
            // A lead byte that ends the text has no second byte to carry.
            converted.append(text.substr(i, 2));
            ++i;
            m_lastWasCarriageReturn = false;
        } else if (c == '\r') {
            converted += c;
            m_lastWasCarriageReturn = true;
        } else {
            // "a\nb" becomes "a\r\nb", while "a\r\nb" passes unchanged.
            if (c == '\n' && !m_lastWasCarriageReturn)
                converted += '\r';
            converted += c;
            m_lastWasCarriageReturn = false;
        }
    }
    // The length is checked before the cast, which would otherwise cut it to 32 bits.
    return converted.size() <= UINT32_MAX && m_file.Write(converted.data(), static_cast<std::uint32_t>(converted.size()));
}

} // namespace textfile

bool TextFileOpen(const char* name)
{
    if (!name)
        return false;
    if (!textfile::g_writer)
        textfile::g_writer = std::make_unique<textfile::CTextFileWriter>();
    return textfile::g_writer->Open(name);
}

bool TextFileClose()
{
    if (!textfile::g_writer)
        return true;
    if (!textfile::g_writer->Close())
        return false;
    textfile::g_writer.reset();
    return true;
}

bool TextFileWrite(const char* text)
{
    return text && textfile::g_writer && textfile::g_writer->Write(text);
}

bool TextFileRead(const char* name, std::string& out)
{
    // A text the script reads whole into one of its strings.
    constexpr std::uint32_t kMaxFileBytes = 256u << 20;
    std::vector<std::uint8_t> bytes;
    if (!name || ReadWholeFile(name, kMaxFileBytes, bytes) != EBoundedRead::Read)
        return false;
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    // The vector has no terminator, so the search for a NUL is bounded by its size. An empty
    // vector may give a null pointer, which strnlen must not get.
    out.assign(text, bytes.empty() ? 0 : ::strnlen(text, bytes.size()));
    return true;
}

void DestroyTextFileWriter()
{
    textfile::g_writer.reset();
}

/*
 * Reads consecutive fields from a block of memory by moving one cursor towards a fixed end. Each
 * read compares the size it needs with the bytes remaining before it touches them, and hands its
 * result out only on success. The larger reads are built from the smaller ones: the copying string
 * read from the view, the header check from a string and an integer.
 */
#include "foundation/fileimage/FileImageAnalyser.h"

#include "foundation/fileimage/ImageBytes.h"

namespace fileimage {

CFileImageAnalyser::CFileImageAnalyser(const void* start, const void* end)
    : m_cursor(static_cast<const std::uint8_t*>(start))
    , m_end(detail::CheckedEnd(start, end))
{
}

bool CFileImageAnalyser::ReadInt8(std::int8_t& value)
{
    if (Remaining() < 1)
        return false;
    value = static_cast<std::int8_t>(*m_cursor++);
    return true;
}

bool CFileImageAnalyser::ReadBool(bool& value)
{
    if (Remaining() < 1)
        return false;
    // Any byte other than 1 gives false as the value, yet the read succeeds and the byte is
    // consumed.
    value = *m_cursor++ == 1;
    return true;
}

bool CFileImageAnalyser::ReadString(std::string& text, int length)
{
    if (length < 0 || static_cast<std::size_t>(length) > Remaining())
        return false;
    text = detail::TextBeforeNul(m_cursor, static_cast<std::size_t>(length));
    // Moves by the whole field, not by the text found: a field of 8 bytes holding "abc" and a NUL
    // still takes 8.
    m_cursor += length;
    return true;
}

bool CFileImageAnalyser::ReadCString(std::string_view& text)
{
    if (Remaining() == 0)
        return false;
    const std::size_t length = detail::NulOffset(m_cursor, Remaining());
    // An offset equal to the remaining size means that no NUL was found.
    if (length == Remaining()) {
        m_cursor = m_end;
        return false;
    }
    text = std::string_view(reinterpret_cast<const char*>(m_cursor), length);
    // The extra 1 steps over the NUL; an empty text therefore still consumes one byte.
    m_cursor += length + 1;
    return true;
}

bool CFileImageAnalyser::ReadCString(std::string& text)
{
    std::string_view view;
    if (!ReadCString(view))
        return false;
    // Empty texts are common in tables of names; they need no copy.
    if (view.empty())
        text.clear();
    else
        text.assign(view);
    return true;
}

bool CFileImageAnalyser::ReadBytes(void* destination, int count)
{
    // A null destination is accepted only with a count of 0, which succeeds and moves nothing.
    if (count < 0 || static_cast<std::size_t>(count) > Remaining() || (count > 0 && !destination))
        return false;
    if (count > 0)
        std::memcpy(destination, m_cursor, static_cast<std::size_t>(count));
    m_cursor += count;
    return true;
}

std::int32_t CFileImageAnalyser::GetInt32()
{
    std::int32_t value = 0;
    // The result can be ignored because a failed read leaves value at its initial 0.
    ReadInt32(value);
    return value;
}

float CFileImageAnalyser::GetFloat()
{
    float value = 0.0f;
    ReadFloat(value);
    return value;
}

bool CFileImageAnalyser::ReadTaggedHeader(std::string_view tag, std::int32_t lowest, std::int32_t highest,
                                          std::int32_t& version)
{
    std::string fileTag;
    std::int32_t fileVersion = 0;
    // The order matters: the version follows the tag in the image, so it can be read only once the
    // tag has been. The caller's version is set only after every check has passed.
    if (!ReadCString(fileTag) || fileTag != tag || !ReadInt32(fileVersion) || fileVersion < lowest ||
        fileVersion > highest)
        return false;
    version = fileVersion;
    return true;
}

} // namespace fileimage

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fileimage {

// Takes a save image apart field by field. Every read is checked against
// the end first; a read that fails returns false and leaves the cursor where
// it was (ReadCString alone moves to the end when no NUL follows). The bytes
// belong to the caller and must outlive the analyser.
class CFileImageAnalyser {
public:
    // A null or reversed range is read as an empty image.
    CFileImageAnalyser(const void* start, const void* end);
    virtual ~CFileImageAnalyser() = default;

    // Inline: the loaders of large files call these once per field.
    bool Skip(int count)
    {
        if (count < 0 || static_cast<std::size_t>(count) > Remaining())
            return false;
        m_cursor += count;
        return true;
    }
    bool ReadInt8(std::int8_t& value);
    // True only for the byte 1.
    bool ReadBool(bool& value);
    bool ReadInt32(std::int32_t& value)
    {
        if (Remaining() < 4)
            return false;
        std::memcpy(&value, m_cursor, 4);
        m_cursor += 4;
        return true;
    }
    bool ReadFloat(float& value)
    {
        if (Remaining() < 4)
            return false;
        std::memcpy(&value, m_cursor, 4);
        m_cursor += 4;
        return true;
    }
    // A fixed text field of `length` bytes: the text before its first NUL.
    bool ReadString(std::string& text, int length);
    // The text before the next NUL; the cursor moves past the NUL. Fails
    // without moving at the end, and moves to the end when no NUL follows.
    bool ReadCString(std::string& text);
    // The same text as a view of the image's own bytes.
    bool ReadCString(std::string_view& text);
    bool ReadBytes(void* destination, int count);
    // The head of a settings or save file: its tag text with NUL, then an
    // int32 version that must lie in [lowest, highest].
    bool ReadTaggedHeader(std::string_view tag, std::int32_t lowest, std::int32_t highest, std::int32_t& version);

    // Fills every element of the vector in order; the vector's present size
    // is the count. Elements are 4-byte values (int32, uint32, float).
    template <class T>
    bool ReadInt32Array(std::vector<T>& values)
    {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>, "elements must be 4-byte values");
        if (values.size() > Remaining() / 4)
            return false;
        if (!values.empty())
            std::memcpy(values.data(), m_cursor, values.size() * 4);
        m_cursor += values.size() * 4;
        return true;
    }

    // For callers that checked the room themselves. Short of 4 bytes they
    // give 0 and leave the cursor, rather than read past the end.
    std::int32_t GetInt32();
    float GetFloat();

    const std::uint8_t* GetCursor() const { return m_cursor; }
    std::size_t Remaining() const { return static_cast<std::size_t>(m_end - m_cursor); }

private:
    const std::uint8_t* m_cursor;
    const std::uint8_t* m_end;
};

} // namespace fileimage

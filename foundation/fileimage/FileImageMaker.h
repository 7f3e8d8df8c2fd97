#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace fileimage {

// Builds a save image by appending typed fields, little-endian, with no
// padding. Earlier bytes never change; the owner of the file kind decides
// the order of the fields.
class CFileImageMaker {
public:
    CFileImageMaker() = default;
    // Writes over the bytes of a buffer an earlier image was taken in:
    // room that needs no clearing for a maker that writes much the same
    // image again.
    explicit CFileImageMaker(std::vector<std::uint8_t> room) : m_image(std::move(room)) {}
    virtual ~CFileImageMaker() = default;

    void WriteBool(bool value)
    {
        const std::uint8_t byte = value ? 1 : 0;
        Append(&byte, 1);
    }
    // The low 16 bits.
    void WriteInt16(int value)
    {
        const auto bits = static_cast<std::uint16_t>(value);
        Append(&bits, sizeof bits);
    }
    void WriteInt32(int value)
    {
        const auto bits = static_cast<std::int32_t>(value);
        Append(&bits, sizeof bits);
    }
    // The IEEE-754 bit pattern, as an int32.
    void WriteFloat(float value) { Append(&value, sizeof value); }
    // The bytes, embedded NULs included, then one NUL.
    void WriteString(std::string_view text);
    // The bytes without a NUL; the reader must know the length.
    void WriteRawString(std::string_view text);
    // Nothing for a count below 1 or a null source.
    void WriteBytes(const void* data, int count);
    // The next count bytes of the image, for a record of known size written
    // straight into them with one room check: the caller writes every one
    // of them before anything else is written or the image is asked for.
    std::uint8_t* AppendRoom(std::size_t count)
    {
        if (m_image.size() - m_size < count)
            MakeRoom(count);
        std::uint8_t* at = m_image.data() + m_size;
        m_size += count;
        return at;
    }

    // Room for this many bytes in all, for a maker that knows its size.
    void Reserve(std::size_t bytes) { m_image.reserve(bytes); }

    const std::vector<std::uint8_t>& GetImage() const
    {
        m_image.resize(m_size);
        return m_image;
    }
    const std::uint8_t* GetData() const { return m_image.data(); }
    int GetSize() const { return static_cast<int>(m_size); }
    // Hands the image over without a copy; the maker is empty afterwards.
    std::vector<std::uint8_t> TakeImage()
    {
        m_image.resize(std::exchange(m_size, 0));
        return std::exchange(m_image, {});
    }

private:
    // Fields are appended by the thousand: the common case is a copy into
    // room the buffer already has.
    void Append(const void* bytes, std::size_t count) { std::memcpy(AppendRoom(count), bytes, count); }
    void MakeRoom(std::size_t count);

    // Written bytes are the first m_size; the buffer past them is room for
    // the next fields, cut off whenever the image is asked for.
    mutable std::vector<std::uint8_t> m_image;
    std::size_t m_size = 0;
};

} // namespace fileimage

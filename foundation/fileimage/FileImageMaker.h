#pragma once

#include <cstddef>
#include <cstdint>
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
    virtual ~CFileImageMaker() = default;

    void WriteBool(bool value);
    // The low 16 bits.
    void WriteInt16(int value);
    void WriteInt32(int value);
    // The IEEE-754 bit pattern, as an int32.
    void WriteFloat(float value);
    // The bytes, embedded NULs included, then one NUL.
    void WriteString(std::string_view text);
    // The bytes without a NUL; the reader must know the length.
    void WriteRawString(std::string_view text);
    // Nothing for a count below 1 or a null source.
    void WriteBytes(const void* data, int count);

    // Room for this many bytes in all, for a maker that knows its size.
    void Reserve(std::size_t bytes) { m_image.reserve(bytes); }

    const std::vector<std::uint8_t>& GetImage() const { return m_image; }
    const std::uint8_t* GetData() const { return m_image.data(); }
    int GetSize() const { return static_cast<int>(m_image.size()); }
    // Hands the image over without a copy; the maker is empty afterwards.
    std::vector<std::uint8_t> TakeImage() { return std::exchange(m_image, {}); }

private:
    std::vector<std::uint8_t> m_image;
};

} // namespace fileimage

#pragma once

#include "foundation/memory/FastMemory.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The machine's in-memory streams. Every image it keeps or stores (global
// saves, resume images, the page image) is built with CWriteFile and parsed
// with CReadFile: 32-bit little-endian integers, NUL-terminated strings and
// raw byte runs.
namespace tarnvm {

// An appending writer. The image is always the first GetSize() bytes of the
// buffer; what lies beyond is room reserved for growth.
class CWriteFile {
public:
    // Growth beyond the demand, so that images of many small fields rarely
    // reallocate.
    static constexpr unsigned kGrowthStep = 0x40000;
    static constexpr int kHeaderSize = 64;

    CWriteFile() = default;
    CWriteFile(const CWriteFile&) = delete;
    CWriteFile& operator=(const CWriteFile&) = delete;

    // False, with nothing written, for a negative count or when the buffer
    // cannot grow; a writer that failed is abandoned by its owner.
    bool Write(const void* source, int n);
    bool WriteInt32(std::int32_t value);
    // The text's bytes and one NUL.
    bool WriteString(std::string_view text);
    // Overwrites the 64 bytes at the offset without moving the position.
    bool WriteHeaderAt(int offset, const void* header);

    // The image, uncompressed, as the whole save-folder file of that name.
    bool SaveToSaveFolder(const char* name) const;

    const std::uint8_t* Data() const { return m_buffer.Data(); }
    int GetSize() const { return m_position; }
    // Reserved room, image included.
    unsigned GetCapacity() const { return m_buffer.Size(); }

private:
    bool Reserve(std::uint64_t end, unsigned step);

    memory::CFastMemory m_buffer;
    int m_position = 0;
};

// A reader with a position over one whole image. Every read is checked
// against the end; a failed read keeps the position.
class CReadFile {
public:
    CReadFile() = default;
    CReadFile(const CReadFile&) = delete;
    CReadFile& operator=(const CReadFile&) = delete;

    bool LoadFromSaveFolder(const char* name);
    // Copies the bytes; a count of 0 or less empties the reader.
    bool SetData(const void* source, int n);
    // Reads the bytes where they lie instead: their owner keeps them, unchanged,
    // for as long as this reader reads them. A count of 0 or less empties it.
    void Borrow(std::uint8_t* source, int n);

    // Inline: every page block is read with it.
    bool Read(void* destination, int n)
    {
        if (n == 0)
            return true;
        if (n < 0 || n > GetRemaining() || !destination)
            return false;
        std::memcpy(destination, m_buffer.Data() + m_position, static_cast<std::size_t>(n));
        m_position += n;
        return true;
    }
    // Inline: page images are mostly these.
    bool ReadInt32(std::int32_t& out) { return ReadInt32s(&out, 1); }
    // `count` integers with one check of the end; none is read unless all
    // are there.
    bool ReadInt32s(std::int32_t* out, int count)
    {
        if (count < 0 || GetRemaining() / 4 < count)
            return false;
        const std::uint8_t* in = m_buffer.Data() + m_position;
        for (int i = 0; i < count; ++i, in += 4)
            out[i] = static_cast<std::int32_t>(std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 |
                                               std::uint32_t{in[2]} << 16 | std::uint32_t{in[3]} << 24);
        m_position += 4 * count;
        return true;
    }
    // Fails unless a NUL lies between the position and the end.
    bool ReadString(std::string& out);
    // The same, as a view into the image, valid while the image is. Most
    // names in a page image are empty: those are read inline.
    bool ReadStringView(std::string_view& out)
    {
        if (GetRemaining() <= 0 || m_buffer.Data()[m_position] != 0)
            return ReadTextView(out);
        out = std::string_view(reinterpret_cast<const char*>(m_buffer.Data() + m_position), 0);
        ++m_position;
        return true;
    }
    // 0 <= offset < size; the end itself is refused.
    bool Seek(int offset);

    int GetPosition() const { return m_position; }
    int GetSize() const { return static_cast<int>(m_buffer.Size()); }
    int GetRemaining() const { return GetSize() - m_position; }

    // For code that fills the whole image in place (the compressed
    // envelope); the position is left to the caller.
    memory::CFastMemory& Buffer() { return m_buffer; }

private:
    // ReadStringView's general case.
    bool ReadTextView(std::string_view& out);

    memory::CFastMemory m_buffer;
    int m_position = 0;
};

} // namespace tarnvm

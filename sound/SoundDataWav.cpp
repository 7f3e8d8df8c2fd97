/*
 * Finds the format and the PCM bytes of a RIFF/WAVE source and hands the bytes out unchanged. Both
 * ways of opening walk the chunks until "data" is met; a file then stays open and is read
 * directly, while an image is copied and read from the copy. The cursor counts from the start of
 * the file or image, so positions given to callers have the data start taken off. Whether the
 * image copy is empty decides which of the two sources a read uses.
 */
#include "sound/SoundDataWav.h"

#include <algorithm>
#include <cstring>

namespace zure {

namespace {

std::uint32_t Le16(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

// Built byte by byte, so the host's byte order does not matter: 44 AC 00 00 gives 0xAC44 = 44100.
// The top byte is cast before its shift, which keeps it out of the sign bit of an int.
std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Compares four bytes without a terminator; the space in "fmt " counts.
bool IsId(const std::uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

// A "fmt " chunk of another size, such as an extended one, makes the opening fail.
constexpr std::uint32_t kFormatBodySize = 16;

} // namespace

CSoundDataWav::CSoundDataWav() = default;

void CSoundDataWav::ReadFormat(const std::uint8_t* body)
{
    // Tags and counts are 16-bit fields and stay positive.
    m_format.SetFormatTag(static_cast<int>(Le16(body)));
    m_format.SetChannels(static_cast<int>(Le16(body + 2)));
    m_format.SetSamplesPerSec(static_cast<int>(Le32(body + 4)));
    m_format.SetAvgBytesPerSec(static_cast<int>(Le32(body + 8)));
    m_format.SetBlockAlign(static_cast<int>(Le16(body + 12)));
    m_format.SetBitsPerSample(static_cast<int>(Le16(body + 14)));
}

void CSoundDataWav::SetData(std::uint32_t start, std::uint32_t claimed, std::uint32_t available)
{
    m_dataStart = static_cast<std::int32_t>(start);
    // With 5000 bytes claimed and 3000 following, the size becomes 3000, so reads stop at the real
    // end.
    m_dataSize = std::min(claimed, available);
    m_cursor = start;
}

bool CSoundDataWav::Open(const char* path, int offset, int size)
{
    Close();
    if (!path || !m_file.OpenRead(path))
        return false;
    // Four bytes of id, four of size and four of form type; the size field is not looked at.
    std::uint8_t header[12];
    if (!m_file.Read(header, sizeof header) || !IsId(header, "RIFF") || !IsId(header + 8, "WAVE")) {
        Close();
        return false;
    }
    while (true) {
        std::uint8_t chunk[8];
        if (!m_file.Read(chunk, sizeof chunk))
            break;
        const std::uint32_t chunkSize = Le32(chunk + 4);
        if (IsId(chunk, "fmt ")) {
            std::uint8_t body[kFormatBodySize];
            // Every break out of this loop leads to the Close below, which drops the file and a
            // format already read.
            if (chunkSize != kFormatBodySize || !m_file.Read(body, sizeof body))
                break;
            ReadFormat(body);
        } else if (IsId(chunk, "data")) {
            // The file now stands on the first PCM byte, so the first Read needs no seek.
            const std::uint32_t start = m_file.GetPosition();
            SetData(start, chunkSize, m_file.GetSize() - start);
            m_baseOffset = offset;
            m_totalSize = size == -1 ? static_cast<std::int32_t>(m_file.GetSize()) - offset : size;
            return true;
        } else {
            // Added in 64 bits, so a huge chunk size shows as a value above the 32-bit range
            // instead of wrapping to an earlier position.
            const std::uint64_t next = std::uint64_t{m_file.GetPosition()} + chunkSize;
            if (next > 0xFFFFFFFFu || !m_file.Seek(static_cast<std::uint32_t>(next)))
                break;
        }
    }
    Close();
    return false;
}

bool CSoundDataWav::OpenMemory(const void* image, int size)
{
    Close();
    // Sixteen bytes are the 12-byte header plus one chunk id, the least the loop below can look
    // at.
    if (!image || size <= 15)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(image);
    if (!IsId(bytes, "RIFF") || !IsId(bytes + 8, "WAVE"))
        return false;
    m_image.assign(bytes, bytes + size);
    const auto total = static_cast<std::uint32_t>(size);
    std::uint32_t at = 12;
    // at never passes total, as each step forward is checked first, so the unsigned difference
    // cannot wrap.
    while (total - at >= 4) {
        const std::uint8_t* chunk = m_image.data() + at;
        const std::uint32_t left = total - at;
        if (IsId(chunk, "fmt ")) {
            if (left < 8 || Le32(chunk + 4) != kFormatBodySize || left < 8 + kFormatBodySize)
                break;
            ReadFormat(chunk + 8);
            at += 8 + kFormatBodySize;
        } else if (IsId(chunk, "data")) {
            if (left < 8)
                break;
            SetData(at + 8, Le32(chunk + 4), left - 8);
            m_totalSize = size;
            m_baseOffset = 0;
            return true;
        } else {
            if (left < 8)
                break;
            const std::uint64_t next = std::uint64_t{at} + 8 + Le32(chunk + 4);
            if (next > total)
                break;
            at = static_cast<std::uint32_t>(next);
        }
    }
    // An empty image makes IsOpen false again, the file having been closed at the start.
    m_image.clear();
    m_image.shrink_to_fit();
    return false;
}

bool CSoundDataWav::Close()
{
    const bool closed = m_file.Close();
    m_totalSize = 0;
    m_baseOffset = -1;
    m_dataSize = 0;
    // A start of -1 makes GetPosition report that there is no position.
    m_dataStart = -1;
    m_format.Clear();
    m_cursor = 0;
    m_image.clear();
    m_image.shrink_to_fit();
    return closed;
}

bool CSoundDataWav::Read(void* destination, int bytes, int* read)
{
    if (read)
        *read = 0;
    const int position = GetPosition();
    // At the end of the data this fails with 0 read, as the interface asks.
    if (!IsOpen() || position < 0 || static_cast<std::uint32_t>(position) >= m_dataSize || bytes <= 0 || !destination)
        return false;
    const std::uint32_t count = std::min(m_dataSize - static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(bytes));
    if (!m_image.empty()) {
        // The sum is made in 64 bits so that it cannot wrap before the comparison.
        if (m_image.size() < std::uint64_t{m_cursor} + count)
            return false;
        std::memcpy(destination, m_image.data() + m_cursor, count);
    } else if (!m_file.Read(destination, count)) {
        return false;
    }
    // The file advances by itself; the cursor follows it so that GetPosition holds for both
    // sources.
    m_cursor += count;
    if (read)
        *read = static_cast<int>(count);
    return true;
}

bool CSoundDataWav::Seek(int position)
{
    if (!IsOpen() || position < 0 || static_cast<std::uint32_t>(position) >= m_dataSize)
        return false;
    // With the data at byte 44, position 100 becomes 144. A position equal to the data size is
    // refused above.
    const std::uint32_t cursor = static_cast<std::uint32_t>(m_dataStart) + static_cast<std::uint32_t>(position);
    // The file is moved before the cursor is stored, so a failed seek leaves the cursor as it was.
    if (m_file.IsOpen() && !m_file.Seek(cursor))
        return false;
    m_cursor = cursor;
    return true;
}

bool CSoundDataWav::IsOpen()
{
    return m_file.IsOpen() || !m_image.empty();
}

bool CSoundDataWav::GetWaveFormat(IWaveFormat* format)
{
    if (!IsOpen() || !format)
        return false;
    m_format.CopyTo(*format);
    return true;
}

int CSoundDataWav::GetPosition()
{
    if (!IsOpen() || m_dataStart < 0)
        return -1;
    return static_cast<int>(m_cursor - static_cast<std::uint32_t>(m_dataStart));
}

} // namespace zure

/*
 * Walks a movie file from front to back. Open checks the magic, reads the header with its
 * key-picture index, passes over an optional thumbnail and loads the sound, which leaves the
 * position on the first picture chunk. ReadPicture then takes one chunk at a time and hands its
 * payload to the picture decoder chosen by the tag's first letter. A seek is only a stored offset:
 * the next ReadPicture takes it up, forgets the reference pictures and passes over chunks until
 * decoding can start again.
 */
#include "images/apeg/ApegDecoder.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/formatter/FormatString.h"

#include <cstring>

namespace apeg {

namespace {

constexpr std::uint32_t kFixedHeaderSize = 144;

// Lowest byte first on any machine: 90 00 00 00 (hex) gives 144. Each byte is widened before its
// shift, so a high top byte cannot reach an int's sign bit.
std::uint32_t ReadU32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

bool ReadU32(filesystem::CFile& file, std::uint32_t& value)
{
    std::uint8_t bytes[4];
    if (!file.Read(bytes, 4))
        return false;
    value = ReadU32(bytes);
    return true;
}

// "APEG バージョン3, 5 以外のファイルはサポートしていません【version=%d】"
constexpr const char* kUnsupportedVersion =
    "APEG \x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93" "3, 5 \x88\xc8\x8a\x4f\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b"
    "\x82\xcd\x83\x54\x83\x7c\x81\x5b\x83\x67\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81\x79version=%d\x81\x7a";

} // namespace

bool CApegDecoder::Open(std::string_view path)
{
    Close();
    if (!m_file.OpenRead(path))
        return false;
    std::uint8_t magic[4];
    std::uint32_t headerSize = 0;
    if (!m_file.Read(magic, 4) || std::memcmp(magic, "APEG", 4) != 0 || !ReadU32(m_file, headerSize) ||
        !ReadHeader(headerSize)) {
        Close();
        return false;
    }
    // The thumbnail is optional: without its tag, the four bytes are read
    // again as the sound tag.
    std::uint8_t tag[4];
    std::uint32_t size = 0;
    const std::uint32_t thumbnailAt = m_file.GetPosition();
    if (!m_file.Read(tag, 4)) {
        Close();
        return false;
    }
    if (std::memcmp(tag, "TMNL", 4) == 0) {
        // Added in 64 bits: a size near 4 GiB would wrap a 32-bit sum round to a small offset that
        // looks valid.
        if (!ReadU32(m_file, size) || !MoveTo(std::uint64_t{m_file.GetPosition()} + size)) {
            Close();
            return false;
        }
    } else if (!MoveTo(thumbnailAt)) {
        Close();
        return false;
    }
    // Close keeps the sound bytes, so an earlier movie's are dropped here; an empty buffer is how
    // the player knows a movie without sound.
    m_sound.clear();
    if (!m_file.Read(tag, 4) || std::memcmp(tag, "SOND", 4) != 0 || !ReadU32(m_file, size) ||
        std::uint64_t{m_file.GetPosition()} + size > m_file.GetSize()) {
        Close();
        return false;
    }
    if (size > 0) {
        m_sound.resize(size);
        if (!m_file.Read(m_sound.data(), size)) {
            Close();
            return false;
        }
    }
    m_pictures.Reset();
    m_pendingSeek.store(0);
    m_skipMode = 0;
    return true;
}

bool CApegDecoder::ReadHeader(std::uint32_t headerSize)
{
    // Sizes are checked against the file before anything is allocated.
    if (std::uint64_t{m_file.GetPosition()} + headerSize > m_file.GetSize() || headerSize < 4)
        return false;
    std::vector<std::uint8_t> header(headerSize);
    if (!m_file.Read(header.data(), headerSize))
        return false;
    // Judged before the fixed size is required, so another version with a shorter header still
    // gets its message.
    const std::int32_t version = static_cast<std::int32_t>(ReadU32(header.data()));
    if (version != 3 && version != 5) {
        WriteDebugLog(FormatString(kUnsupportedVersion, version));
        return false;
    }
    if (headerSize < kFixedHeaderSize)
        return false;
    const std::uint8_t* p = header.data();
    // Starts from an empty header, or the last movie's index entries would mix with the new ones.
    m_header = SApegHeader{};
    m_header.version = version;
    m_header.width = static_cast<std::uint16_t>(p[4] | p[5] << 8);
    m_header.height = static_cast<std::uint16_t>(p[6] | p[7] << 8);
    if (m_header.width > kMaxPictureSide || m_header.height > kMaxPictureSide)
        return false;
    std::memcpy(m_header.intraMatrix, p + 8, 64);
    std::memcpy(m_header.nonIntraMatrix, p + 72, 64);
    m_header.duration = static_cast<std::int32_t>(ReadU32(p + 136));
    const std::uint32_t count = ReadU32(p + 140);
    // In 32 bits a count of 0x20000000 times 8 would wrap to 0 and pass. A header of 160 bytes has
    // room for two entries.
    if (kFixedHeaderSize + std::uint64_t{count} * 8 > headerSize)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = p + kFixedHeaderSize + std::size_t{i} * 8;
        // Time first, then offset; of two entries with the same time the first stays.
        m_header.keyPictures.emplace(ReadU32(entry), ReadU32(entry + 4));
    }
    return true;
}

void CApegDecoder::Close()
{
    m_file.Close();
    m_pictures.ForgetReferences();
    m_pendingSeek.store(0);
}

bool CApegDecoder::MoveTo(std::uint64_t offset)
{
    const std::uint32_t size = m_file.GetSize();
    if (offset < size)
        return m_file.Seek(static_cast<std::uint32_t>(offset));
    // Only an offset equal to the file size gets past this, as when the last chunk is passed over.
    if (offset > size || m_file.GetPosition() > size)
        return false;
    // The file's seek stops short of its end; reading the rest gets there.
    std::vector<std::uint8_t> rest(size - m_file.GetPosition());
    return rest.empty() || m_file.Read(rest.data(), static_cast<std::uint32_t>(rest.size()));
}

bool CApegDecoder::ReadPicture(SApegFrame& frame, std::uint32_t& time)
{
    time = 0;
    // Taken and cleared in one step, so a seek set by another thread at this moment is not lost.
    if (const std::uint32_t offset = m_pendingSeek.exchange(0); offset != 0) {
        if (offset < m_file.GetSize())
            m_file.Seek(offset);
        m_pictures.ForgetReferences();
        m_skipMode = 2;
    }
    for (;;) {
        std::uint8_t tag[4];
        std::uint32_t size = 0;
        if (!m_file.Read(tag, 4) || std::memcmp(tag + 1, "PIC", 3) != 0)
            return false;
        if (tag[0] != 'I' && tag[0] != 'P' && tag[0] != 'B')
            return false;
        if (!ReadU32(m_file, size) || std::uint64_t{m_file.GetPosition()} + size > m_file.GetSize())
            return false;
        if ((m_skipMode == 2 && tag[0] != 'I') || (m_skipMode == 1 && tag[0] == 'B')) {
            if (!MoveTo(std::uint64_t{m_file.GetPosition()} + size))
                return false;
            continue;
        }
        // Only grown: a smaller payload leaves the rest as it was, unread.
        if (m_payload.size() < size)
            m_payload.resize(size);
        if (size > 0 && !m_file.Read(m_payload.data(), size))
            return false;
        switch (tag[0]) {
        case 'I':
            m_pictures.DecodeIPicture(frame, time, m_payload.data(), size);
            break;
        case 'P':
            m_pictures.DecodePPicture(frame, time, m_payload.data(), size);
            break;
        default:
            m_pictures.DecodeBPicture(frame, time, m_payload.data(), size);
            break;
        }
        if (m_skipMode != 0) {
            frame.displayable = true;
            --m_skipMode;
        }
        return true;
    }
}

std::uint32_t CApegDecoder::KeyPictureAtOrBefore(std::uint32_t time) const
{
    const auto& index = m_header.keyPictures;
    if (index.empty())
        return 0;
    // With key pictures at 1000 and 2000, both 1000 and 1500 find 2000 here and step back to 1000.
    auto it = index.upper_bound(time);
    if (it == index.begin())
        return it->second;
    return std::prev(it)->second;
}

std::uint32_t CApegDecoder::KeyPictureAtOrAfter(std::uint32_t time) const
{
    const auto& index = m_header.keyPictures;
    if (index.empty())
        return 0;
    // With the same two, 1000 finds itself, 1500 finds 2000, and 2500 falls back to the last.
    auto it = index.lower_bound(time);
    if (it == index.end())
        return std::prev(it)->second;
    return it->second;
}

} // namespace apeg

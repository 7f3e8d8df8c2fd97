#pragma once

#include "foundation/filesystem/File.h"
#include "images/apeg/ApegFrame.h"
#include "images/apeg/ApegHeader.h"
#include "images/apeg/PictureDecoder.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

namespace apeg {

// The largest picture a movie may have: 30 frames of it stay within memory.
inline constexpr std::uint32_t kMaxPictureSide = 4096;

// Reads a movie file: its header, key-picture index and sound, then one
// picture chunk after another.
class CApegDecoder {
public:
    CApegDecoder() : m_pictures(&m_header) {}
    virtual ~CApegDecoder() = default;
    CApegDecoder(const CApegDecoder&) = delete;
    CApegDecoder& operator=(const CApegDecoder&) = delete;

    // Opens and checks a file; the position is then at the first picture.
    bool Open(std::string_view path);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    // The position has reached the end of the file.
    bool IsAtEnd() const { return m_file.GetPosition() >= m_file.GetSize(); }

    // Decodes the next picture chunk into frame and gives its presentation
    // time (0 when the payload ends before its time stamp). A payload that
    // stops decoding part-way still counts as read. False at the end of the
    // file, on a chunk that is not a picture, or on a short chunk.
    bool ReadPicture(SApegFrame& frame, std::uint32_t& time);

    // The offset of the key picture with the greatest time not above time
    // (the first when all are later); 0 when there is none.
    std::uint32_t KeyPictureAtOrBefore(std::uint32_t time) const;
    // The offset of the first key picture at or after time (the last when
    // all are earlier); 0 when there is none.
    std::uint32_t KeyPictureAtOrAfter(std::uint32_t time) const;
    // The next ReadPicture moves to offset and starts again at the next I
    // picture. 0 leaves the position as it is. May be set from another
    // thread than the reader's.
    void SetPendingSeek(std::uint32_t offset) { m_pendingSeek.store(offset); }
    bool HasPendingSeek() const { return m_pendingSeek.load() != 0; }

    const SApegHeader& GetHeader() const { return m_header; }
    const std::vector<std::uint8_t>& GetSoundData() const { return m_sound; }
    CPictureDecoder& GetPictureDecoder() { return m_pictures; }

private:
    bool ReadHeader(std::uint32_t headerSize);
    // Moves the position to offset; an offset at the very end is reached by
    // reading up to it.
    bool MoveTo(std::uint64_t offset);

    filesystem::CFile m_file;
    SApegHeader m_header;
    std::vector<std::uint8_t> m_sound;
    CPictureDecoder m_pictures;
    std::atomic<std::uint32_t> m_pendingSeek{0};
    int m_skipMode = 0;
    std::vector<std::uint8_t> m_payload;
};

} // namespace apeg

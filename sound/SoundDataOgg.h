#pragma once

#include "foundation/common/RefCounter.h"
#include "sound/SoundData.h"

#include <cstdint>
#include <memory>
#include <vector>

struct OggVorbis_File;

namespace zure {

// Ogg Vorbis decoded by vorbisfile from an in-memory copy of the file, as
// 16-bit signed little-endian PCM, only as far as reads ask.
class CSoundDataOgg : public common::SuicideRefCounter<ISoundData> {
public:
    CSoundDataOgg();
    ~CSoundDataOgg() override;

    bool Open(const char* path, int offset, int size) override;
    bool OpenMemory(const void* image, int size) override;
    bool Close() override;
    bool Read(void* destination, int bytes, int* read) override;
    bool Seek(int position) override;
    bool IsOpen() override { return m_open; }
    bool GetWaveFormat(IWaveFormat* format) override;
    int GetPosition() override { return m_readPosition; }
    int GetSize() override { return m_totalBytes; }

    // The decoder's view of the image; public for its callbacks.
    struct SMemoryReader {
        const std::uint8_t* start = nullptr;
        const std::uint8_t* end = nullptr;
        const std::uint8_t* cursor = nullptr;
    };

private:
    bool Parse();
    // Decodes until at least bytes are waiting; false when the stream ends
    // (or breaks) first.
    bool Decode(std::uint32_t bytes);
    std::uint32_t TakeDecoded(std::uint8_t* destination, std::uint32_t bytes);
    void ClearDecoder();

    // PCM decoded but not handed out yet: from m_decodedFront to the end.
    std::vector<std::uint8_t> m_decoded;
    std::size_t m_decodedFront = 0;
    std::vector<std::uint8_t> m_image;
    CWaveFormat m_format;
    SMemoryReader m_reader;
    std::unique_ptr<OggVorbis_File> m_decoder;
    bool m_open = false;
    std::int32_t m_totalSamples = 0;
    std::int32_t m_totalBytes = 0;
    std::int32_t m_readPosition = 0;
    std::int32_t m_decodedBytes = 0;
};

} // namespace zure

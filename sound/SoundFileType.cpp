/*
 * Tells Ogg and WAV images apart by their opening bytes, builds a decoder for either, and works
 * out where a loose file loops. CreateSoundData picks the decoder by DetectSoundFileType and hands
 * it out only once it has opened and filled the format. The loop readers work apart from it: Ogg
 * data goes through a decoder to count its frames, while anything else gets a walk over its RIFF
 * chunks. Both start from 0 and 0, which is what remains when nothing usable turns up.
 */
#include "sound/SoundFileType.h"

#include "foundation/filesystem/WholeFile.h"
#include "sound/SoundData.h"
#include "sound/SoundDataOgg.h"
#include "sound/SoundDataWav.h"

#include <cstring>
#include <vector>

namespace zure {

namespace {

// Built byte by byte as little-endian, so a chunk may start at an odd address and the host's byte
// order does not matter.
std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

} // namespace

int DetectSoundFileType(const void* bytes, int size)
{
    // The "WAVE" test below reads bytes 8 to 11, so 12 bytes are the least that can be judged.
    if (!bytes || size <= 11)
        return kUnknownSoundFile;
    const auto* b = static_cast<const char*>(bytes);
    if (std::memcmp(b, "Ogg", 3) == 0)
        return kOggSoundFile;
    if (std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WAVE", 4) == 0)
        return kWavSoundFile;
    return kUnknownSoundFile;
}

ISoundData* CreateSoundData(const void* bytes, int size, IWaveFormat* format)
{
    if (!format)
        return nullptr;
    ISoundData* data = nullptr;
    switch (DetectSoundFileType(bytes, size)) {
    case kOggSoundFile: data = new CSoundDataOgg; break;
    case kWavSoundFile: data = new CSoundDataWav; break;
    default: return nullptr;
    }
    // A decoder that fails at either step is released here, so the caller gets an object to
    // release only with a non-null result.
    if (!data->OpenMemory(bytes, size) || !data->GetWaveFormat(format)) {
        data->Release();
        return nullptr;
    }
    return data;
}

void ReadWavLoopPoints(std::span<const std::uint8_t> image, int& loopStart, int& loopEnd)
{
    loopStart = 0;
    loopEnd = 0;
    if (image.size() < 16 || std::memcmp(image.data(), "RIFF", 4) != 0 || ReadU32(image.data() + 4) == 0 ||
        std::memcmp(image.data() + 8, "WAVE", 4) != 0)
        return;
    std::uint32_t channels = 0;
    std::uint32_t bits = 0;
    std::size_t at = 12; // the chunk id
    while (at + 8 <= image.size()) {
        const std::uint8_t* chunk = image.data() + at;
        const std::uint32_t size = ReadU32(chunk + 4);
        // A chunk of size 0 ends the walk; loop points found in an earlier "data" chunk stay.
        if (size == 0)
            return;
        const std::uint8_t* body = chunk + 8;
        const std::size_t left = image.size() - at - 8;
        if (std::memcmp(chunk, "smpl", 4) == 0) {
            // A "smpl" body has 36 bytes of header, then the first loop, whose start and end lie
            // at 44 and 48; hence at least 52 bytes.
            if (left >= 52) {
                loopStart = static_cast<int>(ReadU32(body + 44));
                loopEnd = static_cast<int>(ReadU32(body + 48));
            }
            return;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0 && left >= 16) {
            channels = ReadU16(body + 2);
            bits = ReadU16(body + 14);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (channels == 0 || bits < 8) {
                loopStart = -1;
                loopEnd = -1;
            } else {
                loopStart = 0;
                // Bytes to frames: 176400 bytes of 16-bit stereo give 176400 / 2 / 2 = 44100. The
                // walk goes on, as a later "smpl" chunk replaces this.
                loopEnd = static_cast<int>(size / (bits / 8) / channels);
            }
        }
        // Summed in 64 bits, so that a huge chunk size cannot wrap round and send the walk
        // backwards.
        const std::uint64_t next = static_cast<std::uint64_t>(at) + 8 + size;
        if (next > image.size())
            return;
        at = static_cast<std::size_t>(next);
    }
}

void ReadSoundFileLoopPoints(const std::string& path, int& loopStart, int& loopEnd)
{
    loopStart = 0;
    loopEnd = 0;
    std::vector<std::uint8_t> image;
    if (ReadWholeFile(path, kMaxSoundFileBytes, image) != EBoundedRead::Read)
        return;
    if (image.size() >= 3 && std::memcmp(image.data(), "Ogg", 3) == 0) {
        auto* data = new CSoundDataOgg;
        CWaveFormat format;
        format.AddRef(); // lives on the stack: never deleted by a count
        // The size fits an int because kMaxSoundFileBytes is 1 << 30.
        if (data->OpenMemory(image.data(), static_cast<int>(image.size())) && data->GetWaveFormat(&format))
            loopEnd = static_cast<int>(static_cast<std::uint32_t>(data->GetSize()) /
                                       static_cast<std::uint32_t>(GetBytesPerFrame(format)));
        data->Release();
        return;
    }
    ReadWavLoopPoints(image, loopStart, loopEnd);
}

} // namespace zure

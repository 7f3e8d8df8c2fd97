#pragma once

#include <cstdint>
#include <span>
#include <string>

class ISoundData;
class IWaveFormat;

namespace zure {

// A sound's loop points (sample frames) and its sound group; -1 for a group
// means none is known, and loop points below 0 mean none are set.
struct SSoundInfo {
    int loopStart = 0;
    int loopEnd = 0;
    int group = -1;
};

enum ESoundFileType : int {
    kUnknownSoundFile = -1,
    kWavSoundFile = 0,
    kOggSoundFile = 1,
};

// By the first bytes: Ogg, RIFF/WAVE, or unknown (also for 11 bytes or
// fewer).
int DetectSoundFileType(const void* bytes, int size);

// Decodable data over a copy of a file image, its header read into format;
// null when the image is no sound or does not open.
ISoundData* CreateSoundData(const void* bytes, int size, IWaveFormat* format);

// The loop of a WAV image: a "smpl" chunk's first loop wherever it stands,
// else the whole "data" chunk in frames. A "data" chunk whose frame size is
// unknown (no "fmt " before it, no channels, under 8 bits) gives no loop
// points (-1, -1), so that the whole sound plays.
void ReadWavLoopPoints(std::span<const std::uint8_t> image, int& loopStart, int& loopEnd);

// What a loose sound file may hold: an hour of 48 kHz 16-bit stereo, and
// some. A file past it is damaged.
inline constexpr std::uint32_t kMaxSoundFileBytes = 1u << 30;

// The loop of a loose sound file: an Ogg stream loops over all its frames,
// a WAV as ReadWavLoopPoints; 0 and 0 when the file cannot be read.
void ReadSoundFileLoopPoints(const std::string& path, int& loopStart, int& loopEnd);

} // namespace zure

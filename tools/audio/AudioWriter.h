#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sound files for tests, benchmarks, fuzz seeds and the sample game: WAV
// (with an optional "smpl" loop) and Ogg Vorbis, from PCM made here or read
// from a WAV.
namespace audio {

// Interleaved PCM: 8-bit unsigned or 16-bit signed little-endian samples.
struct SPcm {
    int channels = 2;
    int rate = 44100;
    int bits = 16;
    std::vector<std::uint8_t> bytes;

    int GetBlockAlign() const { return channels * bits / 8; }
    std::uint32_t GetFrames() const;
};

// A sampler loop in frames, written as the first loop of a "smpl" chunk.
struct SLoop {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// A RIFF/WAVE image: "fmt " (16 bytes, PCM), then "smpl" when a loop is
// given, then "data".
std::vector<std::uint8_t> MakeWav(const SPcm& pcm, const SLoop* loop = nullptr);

// The PCM of a WAV image; false with a message for what cannot be read.
bool ReadWav(const std::vector<std::uint8_t>& image, SPcm& pcm, std::string& error);

// Ogg Vorbis at a quality from -0.1 to 1.0 (VBR). 8-bit input is widened to
// 16 bits. serial numbers the logical stream. False with a message when the
// encoder refuses the format.
bool EncodeVorbis(const SPcm& pcm, float quality, std::vector<std::uint8_t>& out, std::string& error,
                  int serial = 1);

// A sine tone of frequency Hz, peak amplitude 0..1, the same on every
// channel.
SPcm MakeTone(double frequency, double amplitude, std::uint32_t frames, int rate, int channels, int bits);

} // namespace audio

#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace apeg {

// A flag the decode thread sets while the main thread reads it. Copies take
// its value.
class CFrameFlag {
public:
    CFrameFlag() = default;
    CFrameFlag(const CFrameFlag& other) : m_value(other.m_value.load()) {}
    CFrameFlag& operator=(const CFrameFlag& other)
    {
        m_value.store(other.m_value.load());
        return *this;
    }
    CFrameFlag& operator=(bool value)
    {
        m_value.store(value);
        return *this;
    }
    operator bool() const { return m_value.load(); }

private:
    std::atomic<bool> m_value{false};
};

// Where one 8 x 8 block of a frame lies: its first sample and row length.
struct SFrameBlock {
    std::int16_t* samples;
    int stride;
};

// One decoded picture: 16-bit samples, never clamped while decoding, on
// planes padded to whole macroblocks (4:2:0).
struct SApegFrame {
    std::uint32_t paddedWidth = 0;
    std::uint32_t paddedHeight = 0;
    std::vector<std::int16_t> y;
    std::vector<std::int16_t> cb;
    std::vector<std::int16_t> cr;
    // May be shown: a B picture at once, a reference once its successor has
    // been decoded, any picture decoded right after a seek.
    CFrameFlag displayable;
    // Serves as one of the decoder's two reference pictures.
    CFrameFlag reference;

    // Sizes the planes for a movie of width x height and clears both flags.
    // Buffers are only grown, so a pool reused for one movie allocates once.
    void Allocate(std::uint32_t width, std::uint32_t height);
    std::uint32_t ChromaWidth() const { return paddedWidth / 2; }
    // Block n (Y0, Y1, Y2, Y3, Cb, Cr) of the macroblock at luma (x, y).
    SFrameBlock BlockOf(int x, int y, int block);
    std::uint32_t ChromaHeight() const { return paddedHeight / 2; }
};

// The padded size of one side: the next multiple of 16.
inline std::uint32_t PaddedSize(std::uint32_t size) { return (size + 15) & ~15u; }

} // namespace apeg

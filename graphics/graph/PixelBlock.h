#pragma once

#include "foundation/graphics/Surface.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace graph {

// Byte masks of a pixel read as one 32-bit word: the colour bytes 0-2, the
// alpha byte 3.
inline constexpr std::uint32_t kAlphaMask = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;
inline constexpr std::uint32_t kColorMask = ~kAlphaMask;
inline constexpr std::uint32_t kAllMask = 0xFFFFFFFFu;

// The word of a pixel whose bytes 0 to 3 are b0 to b3.
constexpr std::uint32_t PixelWord(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    if constexpr (std::endian::native == std::endian::little)
        return b0 | (b1 << 8) | (b2 << 16) | (std::uint32_t{b3} << 24);
    else
        return (std::uint32_t{b0} << 24) | (b1 << 16) | (b2 << 8) | b3;
}

// What an operation needs of a 32-bit surface.
struct SSurfaceView {
    std::uint8_t* base = nullptr;
    std::ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;

    std::uint8_t* At(std::ptrdiff_t x, std::ptrdiff_t y) const { return base + x * 4 + y * pitch; }
};

// False for a null surface, one not of 32 bits per pixel, one without
// pixels, and one whose rows are shorter than its width (the operations
// would run past them).
bool GetView(ISurface* surface, SSurfaceView& view);

// The part of a two-surface rectangle that both surfaces hold. src points at
// the first pixel read of the first row; rows follow at srcPitch, which is
// negative for a vertical flip. With a horizontal flip src is the rightmost
// pixel of its row, read leftwards.
struct SBlock {
    std::uint8_t* dst = nullptr;
    std::ptrdiff_t dstPitch = 0;
    const std::uint8_t* src = nullptr;
    std::ptrdiff_t srcPitch = 0;
    int width = 0;
    int height = 0;
};

enum class EFlip { kNone, kX, kY };

// Shrinks the destination rectangle at (dx, dy) and the source rectangle at
// (sx, sy), both w x h, by the same offsets until writes stay in dst and
// reads in src; a flipped axis pairs the destination's first pixel with the
// source's last, so it is shrunk from the matching ends. False when nothing
// is left.
bool ClipBlock(const SSurfaceView& dst, int dx, int dy, const SSurfaceView& src, int sx, int sy, int w, int h,
               EFlip flip, SBlock& block);

// The part of a one-surface rectangle that the surface holds.
struct SFillBlock {
    std::uint8_t* dst = nullptr;
    std::ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;
};

bool ClipFill(const SSurfaceView& dst, int dx, int dy, int w, int h, SFillBlock& block);

// Calls f(destination pixel, source pixel) for every pixel of an unflipped
// or vertically flipped block.
template <class F>
void ForEachPixel(const SBlock& block, F f)
{
    for (int y = 0; y < block.height; ++y) {
        std::uint8_t* d = block.dst + y * block.dstPitch;
        const std::uint8_t* s = block.src + y * block.srcPitch;
        for (int x = 0; x < block.width; ++x, d += 4, s += 4)
            f(d, s);
    }
}

template <class F>
void ForEachPixel(const SFillBlock& block, F f)
{
    for (int y = 0; y < block.height; ++y) {
        std::uint8_t* d = block.dst + y * block.pitch;
        for (int x = 0; x < block.width; ++x, d += 4)
            f(d);
    }
}

} // namespace graph

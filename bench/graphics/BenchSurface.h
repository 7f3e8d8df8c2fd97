/*
 * Keeps a 32-bit picture in one vector and serves it through ISurface, so that benchmarks can hand
 * engine code pixels they made themselves.
 */
#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/Surface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace benchsupport {

// A 32-bit surface of the benchmarks' own, rows packed, every byte made by
// fill from its index.
class CBenchSurface final : public common::SuicideRefCounter<ISurface> {
public:
    template <class Fill>
    CBenchSurface(int width, int height, Fill fill)
        : m_width(width), m_height(height), m_pixels(std::size_t(width) * height * 4)
    {
        // fill receives a byte index, not a pixel index: pixel (1, 0) is made by calls 4 to 7.
        for (std::size_t i = 0; i < m_pixels.size(); ++i)
            m_pixels[i] = fill(i);
    }
    std::uint8_t* GetPixelAddress(int x, int y) override
    {
        // No bounds check. At width 1920, pixel (2, 1) lies at (1920 + 2) * 4 = 7688 bytes.
        return m_pixels.data() + (std::size_t(y) * m_width + x) * 4;
    }
    // The same address as the colour: the first of the pixel's four bytes.
    std::uint8_t* GetAlphaAddress(int x, int y) override { return GetPixelAddress(x, y); }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return m_width * 4; }
    int GetAlphaPitch() override { return m_width * 4; }
    bool HasColor() override { return true; }
    bool HasAlpha() override { return true; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

} // namespace benchsupport

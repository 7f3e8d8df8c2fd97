/*
 * Keeps a surface's pixels in one zero-filled buffer sized at construction. GetPixelAddress does
 * the bounds check and the pitch arithmetic for the other address lookups too. The color and alpha
 * flags change only what the surface reports, not how it stores pixels.
 */
#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/Surface.h"

#include <cstdint>
#include <vector>

namespace testsupport {

// A 32-bit surface of the tests' own: pixels R, G, B, A in memory, rows a
// pitch rounded up to 16 bytes apart.
class CTestSurface final : public common::SuicideRefCounter<ISurface> {
public:
    // Width 5 needs 20 bytes a row, and 35 / 16 * 16 gives a pitch of 32. m_pitch is declared
    // before m_pixels, so it is ready when the buffer is sized.
    CTestSurface(int width, int height, bool color = true, bool alpha = true)
        : m_width(width), m_height(height), m_pitch((width * 4 + 15) / 16 * 16), m_color(color), m_alpha(alpha),
          m_pixels(std::size_t(m_pitch) * height)
    {
    }

    std::uint8_t* GetPixelAddress(int x, int y) override
    {
        // At pitch 32, pixel (1, 2) lies at byte 68.
        return x < 0 || y < 0 || x >= m_width || y >= m_height ? nullptr
                                                                : m_pixels.data() + std::size_t(y) * m_pitch + 4 * x;
    }
    std::uint8_t* GetAlphaAddress(int x, int y) override { return GetPixelAddress(x, y); }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return m_pitch; }
    int GetAlphaPitch() override { return m_pitch; }
    bool HasColor() override { return m_color; }
    bool HasAlpha() override { return m_alpha; }

    std::uint8_t* Pixel(int x, int y) { return GetPixelAddress(x, y); }

private:
    int m_width;
    int m_height;
    int m_pitch;
    bool m_color;
    bool m_alpha;
    std::vector<std::uint8_t> m_pixels;
};

} // namespace testsupport

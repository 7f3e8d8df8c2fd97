#pragma once

#include "foundation/graphics/Surface.h"

#include <cstdint>
#include <vector>

namespace encodecg {

// A copy of a 32-bit surface for an encoder, each pixel turned round to
// blue, green, red, alpha.
class CBMPInfo {
public:
    virtual ~CBMPInfo() = default;

    // False unless the surface has 32 bits per pixel and a size.
    bool Create(ISurface* surface);

    const std::uint8_t* GetColor() const { return m_color; }
    const std::uint8_t* GetAlpha() const { return m_alpha; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetPitch() const { return m_pitch; }

private:
    std::vector<std::uint8_t> m_pixels;
    const std::uint8_t* m_color = nullptr;
    const std::uint8_t* m_alpha = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    int m_pitch = 0;
    int m_alphaPitch = 0;
    bool m_hasColor = false;
    bool m_hasAlpha = false;
    int m_bytesPerPixel = 0;
};

} // namespace encodecg

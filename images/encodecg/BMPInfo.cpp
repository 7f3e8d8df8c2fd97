/*
 * Copies a 32-bit surface into a buffer of its own with the first and third byte of each pixel
 * swapped, keeping the surface's pitch and leaving row padding zero; the colour and alpha pointers
 * lead into that buffer, so another Create can invalidate them.
 */
#include "images/encodecg/BMPInfo.h"

#include <cstring>
#include <utility>

namespace encodecg {

bool CBMPInfo::Create(ISurface* surface)
{
    if (!surface || surface->GetBitsPerPixel() != 32)
        return false;
    m_width = surface->GetWidth();
    m_height = surface->GetHeight();
    m_pitch = surface->GetPitch();
    const std::uint8_t* source = surface->GetPixelAddress(0, 0);
    if (m_width < 1 || m_height < 1 || m_pitch < m_width * 4 || !source)
        return false;
    m_bitsPerPixel = 32;
    m_bytesPerPixel = 4;
    m_alphaPitch = surface->GetAlphaPitch();
    m_hasColor = surface->HasColor();
    m_hasAlpha = surface->HasAlpha();
    // Row by row: the last row need not be followed by a whole pitch.
    m_pixels.assign(std::size_t(m_pitch) * std::size_t(m_height), 0);
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* row = m_pixels.data() + std::size_t(y) * std::size_t(m_pitch);
        std::memcpy(row, surface->GetPixelAddress(0, y), std::size_t(m_width) * 4);
        for (int x = 0; x < m_width; ++x)
            std::swap(row[4 * x], row[4 * x + 2]);
    }
    m_color = m_hasColor ? m_pixels.data() : nullptr;
    // Alpha stays interleaved: its first value is at byte 3, the next at byte 7.
    m_alpha = m_hasAlpha ? m_pixels.data() + 3 : nullptr;
    return true;
}

} // namespace encodecg

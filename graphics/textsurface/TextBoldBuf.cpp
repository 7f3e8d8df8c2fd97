/*
 * Thickens a glyph by stamping a disc onto its covered pixels, in a reusable plane of four buffer
 * pixels per character pixel. Prepare must come first: it sets and clears the used area, from
 * which Dilate derives the size of its source. Dilate gets the disc from MakeMask, which builds it
 * again only when the radius changes.
 */
#include "graphics/textsurface/TextBoldBuf.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace textsurface {

bool CTextBoldBuf::Prepare(int w, int h, int r)
{
    const std::int64_t width = (std::int64_t(w) + 2 * std::int64_t(r)) * kScale;
    const std::int64_t height = (std::int64_t(h) + 2 * std::int64_t(r)) * kScale;
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
        return false;
    // The plane is reused while both sides suffice. A glyph of 24 x 24 with a margin of 2 needs
    // (24 + 4) * 4 = 112 on each.
    if (m_surface.GetWidth() < width || m_surface.GetHeight() < height) {
        if (!m_surface.Allocate(static_cast<int>(width), static_cast<int>(height)))
            return false;
    }
    m_usedWidth = static_cast<int>(width);
    m_usedHeight = static_cast<int>(height);
    m_radius = r;
    const int pitch = m_surface.GetPitch();
    std::uint8_t* data = m_surface.GetData();
    // A reused plane still holds the last glyph.
    for (int y = 0; y < m_usedHeight; ++y)
        std::memset(data + static_cast<std::ptrdiff_t>(y) * pitch, 0, static_cast<std::size_t>(m_usedWidth));
    return true;
}

void CTextBoldBuf::FreeBeyond(std::int64_t bytes)
{
    if (std::int64_t(m_surface.GetPitch()) * m_surface.GetHeight() <= bytes)
        return;
    m_surface.Free();
    m_usedWidth = 0;
    m_usedHeight = 0;
}

// The centre is at 4 t and the radius is 4 f, which is no more than 4 t because Dilate rounds f up
// to t, so the disc fits its box. For t = 1 and f = 1, row 0 covers column 4 alone and row 4
// covers columns 0 to 8.
void CTextBoldBuf::MakeMask(int t, float f)
{
    const int side = 8 * t + 1;
    if (side == m_maskSide && f == m_maskWidth)
        return;
    m_maskSide = side;
    m_maskWidth = f;
    // A first column of -1 marks a row the disc misses, as rows 0 and 1 are for f = 0.5.
    m_maskFirst.assign(static_cast<std::size_t>(side), -1);
    m_maskLast.assign(static_cast<std::size_t>(side), -2);
    const double radius = 4.0 * f;
    for (int j = 0; j < side; ++j) {
        const int dy = j - 4 * t;
        for (int i = 0; i < side; ++i) {
            const int dx = i - 4 * t;
            if (radius >= std::sqrt(static_cast<double>(dx * dx + dy * dy))) {
                if (m_maskFirst[j] < 0)
                    m_maskFirst[j] = i;
                m_maskLast[j] = i;
            }
        }
    }
}

void CTextBoldBuf::Dilate(const std::uint8_t* source, int sourcePitch, float f)
{
    const int t = static_cast<int>(std::ceil(f));
    if (t < 1 || !m_surface.GetData())
        return;
    MakeMask(t, f);
    // With t equal to the margin given to Prepare this is the glyph's own area, and the box at its
    // last pixel ends on the last used column and row.
    const int sourceWidth = m_usedWidth - 8 * t;
    const int sourceHeight = m_usedHeight - 8 * t;
    const int pitch = m_surface.GetPitch();
    std::uint8_t* data = m_surface.GetData();
    // Each run of covered source pixels in a row is grown by every row of
    // the disc at once: the union of the disc's runs placed at each pixel of
    // the run is one run per disc row.
    for (int y = 0; y < sourceHeight; ++y) {
        const std::uint8_t* row = source + static_cast<std::ptrdiff_t>(y) * sourcePitch;
        int x = 0;
        while (x < sourceWidth) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < sourceWidth && row[x])
                ++x;
            const int last = x - 1;
            for (int j = 0; j < m_maskSide; ++j) {
                if (m_maskFirst[j] < 0)
                    continue;
                std::uint8_t* target = data + static_cast<std::ptrdiff_t>(y + j) * pitch;
                // A run from 10 to 14 under a disc row from 2 to 6 fills 12 to 20, 9 bytes.
                std::memset(target + first + m_maskFirst[j], 255,
                            static_cast<std::size_t>(last - first + m_maskLast[j] - m_maskFirst[j] + 1));
            }
        }
    }
}

} // namespace textsurface

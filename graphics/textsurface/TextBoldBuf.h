#pragma once

#include "graphics/textsurface/Surface8bpp.h"

#include <cstdint>
#include <vector>

namespace textsurface {

// A glyph thickened by a disc, in the renderers' four-times units: the
// source's covered pixels grown by the disc's radius and moved by the
// margin, 0 or 255 everywhere. The plane grows until freed.
class CTextBoldBuf {
public:
    static constexpr int kScale = 4;

    // Sizes the used area for a glyph of w x h character pixels with a
    // margin of r on every side, and clears it. False when either side of
    // the area is 0 or less, or the plane cannot be made.
    bool Prepare(int w, int h, int r);
    // ORs a disc of radius 4 f buffer pixels onto every covered pixel of the
    // source (any value but 0), the disc's box at the pixel. The source
    // spans the used area less the margins.
    void Dilate(const std::uint8_t* source, int sourcePitch, float f);
    // Frees the plane when it holds more than the bytes given.
    void FreeBeyond(std::int64_t bytes);

    const std::uint8_t* GetData() { return m_surface.GetData(); }
    int GetPitch() { return m_surface.GetPitch(); }
    int GetUsedWidth() const { return m_usedWidth; }
    int GetUsedHeight() const { return m_usedHeight; }

private:
    void MakeMask(int t, float f);

    CSurface8bpp m_surface;
    int m_usedWidth = 0;
    int m_usedHeight = 0;
    int m_radius = 0;
    // The disc as first and last covered column of each row (the disc is
    // convex, so every row is one run); the side it was made for and f.
    std::vector<int> m_maskFirst;
    std::vector<int> m_maskLast;
    int m_maskSide = 0;
    float m_maskWidth = -1.0f;
};

} // namespace textsurface

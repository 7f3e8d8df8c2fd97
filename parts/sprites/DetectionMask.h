#pragma once

#include "foundation/common/ValueRecords.h"

#include <cstdint>
#include <vector>

namespace partsengine {

class CPartsModelBlender;

// The alpha bytes of a picture as a hit mask: a point hits where the pixel
// shown under it is not transparent.
class CDetectionMask {
public:
    // Takes the alpha of every pixel, rows from the top; a picture without
    // alpha leaves the mask empty (nothing hits), but keeps its size.
    void Take(const std::uint8_t* pixels, int pitch, int width, int height, bool hasAlpha);
    void Clear();
    // Forgets the alpha, keeping the size: nothing hits.
    void ClearAlpha() { m_alpha.clear(); }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // The part of the picture the area shows (an empty side stays empty).
    common::CRect GetShown(const common::CRect& area) const;
    // Whether the screen point falls on a shown pixel whose alpha is not 0,
    // the shown part placed by the blender like a picture sprite's (flips
    // keep the quad's winding, so a mirrored mask is hit where drawn).
    bool HitTest(float x, float y, const CPartsModelBlender& blender, const common::CRect& area) const;

private:
    std::vector<std::uint8_t> m_alpha;
    int m_width = 0;
    int m_height = 0;
};

} // namespace partsengine

/*
 * Keeps one alpha byte per pixel of a picture and tests screen points against them. Take fills the
 * bytes and the size; HitTest then cuts the picture to the shown area, projects that part with the
 * blender, maps the point back to a pixel and reads its byte.
 */
#include "parts/sprites/DetectionMask.h"

#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/SpriteArea.h"
#include "parts/sprites/SpriteQuad.h"

#include <algorithm>
#include <cmath>

namespace partsengine {

void CDetectionMask::Take(const std::uint8_t* pixels, int pitch, int width, int height, bool hasAlpha)
{
    Clear();
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // The size is already set here, so GetShown works for a picture without alpha.
    if (!hasAlpha || !pixels)
        return;
    m_alpha.resize(std::size_t(m_width) * std::size_t(m_height));
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* row = pixels + std::ptrdiff_t(y) * pitch;
        // Pixels are four bytes wide with the alpha last.
        for (int x = 0; x < m_width; ++x)
            m_alpha[std::size_t(y) * std::size_t(m_width) + std::size_t(x)] = row[x * 4 + 3];
    }
}

void CDetectionMask::Clear()
{
    m_alpha.clear();
    m_width = m_height = 0;
}

common::CRect CDetectionMask::GetShown(const common::CRect& area) const
{
    return CutArea(area, m_width, m_height, EEmptyArea::kWholeOnlyWhenBothEmpty);
}

bool CDetectionMask::HitTest(float x, float y, const CPartsModelBlender& blender, const common::CRect& area) const
{
    const common::CRect shown = GetShown(area);
    if (shown.size.cx <= 0 || shown.size.cy <= 0 || m_alpha.empty())
        return false;
    SSpriteQuad quad;
    ririduri::SCorner clip[4];
    ProjectSpriteQuad(blender, shown.size.cx, shown.size.cy, float(shown.pos.x), float(shown.pos.y), quad, clip);
    double u = 0.0, v = 0.0;
    if (!LocateInQuad(quad, true, x, y, &u, &v))
        return false;
    // The pixel shown there, counted from the picture's top left.
    const int column = std::clamp(int(std::floor(u)), 0, m_width - 1);
    // A coordinate of exactly 64 in a picture 64 high would floor to row 64, so the clamp holds it
    // at 63.
    const int row = std::clamp(int(std::floor(v)), 0, m_height - 1);
    return m_alpha[std::size_t(row) * std::size_t(m_width) + std::size_t(column)] != 0;
}

} // namespace partsengine

#include "graphics/viewtrans/DXTransitionRotateZ.h"

#include "graphics/viewtrans/FlatEffectSupport.h"

#include <cmath>
#include <numbers>

namespace viewtrans {

bool CDXTransitionRotateZ::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    return width > 0 && height > 0 && CreateBuffers(engine, kFirstCapacity, kSecondCapacity);
}

bool CDXTransitionRotateZ::Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second,
                                float progress)
{
    const bool written = WriteBuffers(m_first, m_second, [&](SFlatVertex* a, SFlatVertex* b) {
        Write(a, b, m_width, m_height, progress, m_shrinkOld, m_counterClockwise);
    });
    IRenderTexture* still = m_shrinkOld ? first : second;
    IRenderTexture* moving = m_shrinkOld ? second : first;
    return written && DrawFirstStrip(engine, still) && DrawSecondStripLinear(engine, moving);
}

void CDXTransitionRotateZ::Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress,
                                 bool shrinkOld, bool counterClockwise)
{
    WriteRectStrip(first, 0, 0, float(width), float(height), kOpaque);
    const float scale = shrinkOld ? 1 - progress : progress;
    float angle = progress * 2 * std::numbers::pi_v<float>;
    if (counterClockwise)
        angle = -angle;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float l = float(width / 2);
    const float o = float(height / 2);
    const float corners[4][4] = {{-l, -o, 0, 0}, {l, -o, 1, 0}, {-l, o, 0, 1}, {l, o, 1, 1}};
    for (const auto& corner : corners) {
        const float x = corner[0] * c - corner[1] * s;
        const float y = corner[0] * s + corner[1] * c;
        *second++ = FlatVertex(x * scale + l, y * scale + o, kOpaque, corner[2], corner[3]);
    }
}

} // namespace viewtrans

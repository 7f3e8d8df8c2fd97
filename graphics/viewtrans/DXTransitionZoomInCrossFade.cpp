/*
 * Draws the new picture over the whole view, then the old one on top, enlarged about the centre
 * and more transparent as the progress rises. The order matters because the second draw blends
 * with what the first left in the back buffer.
 */
#include "graphics/viewtrans/DXTransitionZoomInCrossFade.h"

#include "graphics/viewtrans/FlatEffectSupport.h"

#include <algorithm>

namespace viewtrans {

bool CDXTransitionZoomInCrossFade::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    return width > 0 && height > 0 && CreateBuffers(engine, kFirstCapacity, kSecondCapacity);
}

bool CDXTransitionZoomInCrossFade::Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second,
                                        float progress)
{
    const bool written = WriteBuffers(m_first, m_second, [&](SFlatVertex* a, SFlatVertex* b) {
        Write(a, b, m_width, m_height, progress);
    });
    return written && DrawFirstStrip(engine, first) && DrawSecondStripBlended(engine, second);
}

void CDXTransitionZoomInCrossFade::Write(SFlatVertex* first, SFlatVertex* second, int width, int height,
                                         float progress)
{
    const float w = float(width);
    const float h = float(height);
    WriteRectStrip(first, 0, 0, w, h, kOpaque);
    const float k = progress * progress;
    // Growth follows the square of the progress, so it starts slowly. At width 800 and progress
    // 0.5, k is 0.25 and dx is 100: the picture spans -100 to 900 with alpha 128. At progress 1
    // the floor of one pixel gives dx 399.5 and a width of 1599.
    const float dx = (w - std::max(w - w * k, 1.0f)) * 0.5f;
    const float dy = (h - std::max(h - h * k, 1.0f)) * 0.5f;
    WriteRectStrip(second, -dx, -dy, w + 2 * dx, h + 2 * dy, AlphaColour(255 - ProgressAlpha(progress)));
}

} // namespace viewtrans

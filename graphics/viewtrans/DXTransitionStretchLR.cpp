/*
 * Stretches both pictures about one vertical cut through the view: each is drawn whole into its
 * own side, with a linear filter because it is scaled. Draw has Write place the cut for the
 * progress, picks which target goes left, and draws the right part before the left.
 */
#include "graphics/viewtrans/DXTransitionStretchLR.h"

#include "graphics/viewtrans/FlatEffectSupport.h"

namespace viewtrans {

bool CDXTransitionStretchLR::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    return width > 0 && height > 0 && CreateBuffers(engine, kFirstCapacity, kSecondCapacity);
}

bool CDXTransitionStretchLR::Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second,
                                  float progress)
{
    const bool written = WriteBuffers(m_first, m_second, [&](SFlatVertex* a, SFlatVertex* b) {
        Write(a, b, m_width, m_height, progress, m_fromRight);
    });
    // The left part shows the new picture unless it comes from the right.
    IRenderTexture* left = m_fromRight ? second : first;
    IRenderTexture* right = m_fromRight ? first : second;
    return written && DrawSecondStripLinear(engine, right) && DrawFirstStripLinear(engine, left);
}

void CDXTransitionStretchLR::Write(SFlatVertex* first, SFlatVertex* second, int width, int height,
                                   float progress, bool fromRight)
{
    // At width 800 and progress 0.25 the cut lies at 200, or at 600 when coming from the right.
    // The second width is the remainder, so the two parts meet without a gap.
    const int split = TruncateToInt(float(width) * (fromRight ? 1 - progress : progress));
    WriteRectStrip(first, 0, 0, float(split), float(height), kOpaque);
    WriteRectStrip(second, float(split), 0, float(width - split), float(height), kOpaque);
}

} // namespace viewtrans

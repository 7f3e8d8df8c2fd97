#include "graphics/viewtrans/DXTransitionCrossFade.h"

namespace viewtrans {

bool CDXTransitionCrossFade::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    return CreateBuffers(engine, 4, 4);
}

bool CDXTransitionCrossFade::Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress)
{
    const float w = float(m_width);
    const float h = float(m_height);
    SFlatVertex* old = m_second.Map();
    if (!old)
        return false;
    WriteRectStrip(old, 0, 0, w, h, kOpaque);
    if (!m_second.Unmap())
        return false;
    SFlatVertex* fresh = m_first.Map();
    if (!fresh)
        return false;
    WriteRectStrip(fresh, 0, 0, w, h, AlphaColour(ProgressAlpha(progress)));
    if (!m_first.Unmap())
        return false;
    return DrawSecondStrip(engine, second) && DrawFirstStripBlended(engine, first);
}

} // namespace viewtrans

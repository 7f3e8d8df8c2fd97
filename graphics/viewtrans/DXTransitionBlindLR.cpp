#include "graphics/viewtrans/DXTransitionBlindLR.h"

#include "graphics/viewtrans/Blinds.h"
#include "graphics/viewtrans/FlatEffectSupport.h"

namespace viewtrans {

bool CDXTransitionBlindLR::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    return width > 0 && height > 0 && CreateBuffers(engine, kFirstCapacity, kSecondCapacity);
}

bool CDXTransitionBlindLR::Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second,
                                 float progress)
{
    const bool written = WriteBuffers(m_first, m_second, [&](SFlatVertex* a, SFlatVertex* b) {
        Write(a, b, m_width, m_height, progress);
    });
    return written && DrawSecondStrip(engine, second) && DrawFirstTriangles(engine, first);
}

void CDXTransitionBlindLR::Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress)
{
    WriteBlinds(first, kFirstCapacity, EBlindAxis::Columns, width, height, progress);
    WriteRectStrip(second, 0, 0, float(width), float(height), kOpaque);
}

} // namespace viewtrans

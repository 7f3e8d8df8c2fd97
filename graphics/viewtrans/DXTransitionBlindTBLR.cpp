#include "graphics/viewtrans/DXTransitionBlindTBLR.h"

#include "graphics/viewtrans/Blinds.h"
#include "graphics/viewtrans/FlatEffectSupport.h"

namespace viewtrans {

bool CDXTransitionBlindTBLR::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    return width > 0 && height > 0 && CreateBuffers(engine, kFirstCapacity, kSecondCapacity);
}

bool CDXTransitionBlindTBLR::Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second,
                                  float progress)
{
    const bool written = WriteBuffers(m_first, m_second, [&](SFlatVertex* a, SFlatVertex* b) {
        Write(a, b, m_width, m_height, progress);
    });
    return written && DrawSecondStrip(engine, second) && DrawFirstTriangles(engine, first);
}

void CDXTransitionBlindTBLR::Write(SFlatVertex* first, SFlatVertex* second, int width, int height,
                                   float progress)
{
    SFlatVertex* out = first;
    const int columnStart = BlindStart(width, progress);
    const int bandStart = BlindStart(height, progress);
    for (int k = 0; k < kBlindCount; ++k) {
        if (!BlindInView(EBlindAxis::Columns, width, height, columnStart, k))
            continue;
        out = WriteBlind(out, EBlindAxis::Columns, width, height, columnStart, k);
        out = WriteBlind(out, EBlindAxis::Bands, width, height, bandStart, k);
    }
    out = WriteLeadingBlind(out, EBlindAxis::Columns, width, height, columnStart);
    out = WriteLeadingBlind(out, EBlindAxis::Bands, width, height, bandStart);
    ParkVertices(out, first + kFirstCapacity);
    WriteRectStrip(second, 0, 0, float(width), float(height), kOpaque);
}

} // namespace viewtrans

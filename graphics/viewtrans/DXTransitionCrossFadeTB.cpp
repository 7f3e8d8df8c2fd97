#include "graphics/viewtrans/DXTransitionCrossFadeTB.h"

#include "graphics/viewtrans/FlatEffectSupport.h"

namespace viewtrans {

void CDXTransitionCrossFadeTB::Write(SFlatVertex* first, SFlatVertex* second, int width, int height,
                                     float progress, bool fromTop)
{
    const SSoftBand band = SoftBand(height, progress);
    const float w = float(width);
    const float h = float(height);
    const float f = float(band.start);
    const float fc = float(band.start + band.width);
    if (fromTop) {
        first[0] = FlatVertex(0, 0, kOpaque, 0, 0);
        first[1] = FlatVertex(w, 0, kOpaque, 1, 0);
        first[2] = FlatVertex(0, f, band.startColour, 0, f / h);
        first[3] = FlatVertex(w, f, band.startColour, 1, f / h);
        first[4] = FlatVertex(0, fc, band.endColour, 0, fc / h);
        first[5] = FlatVertex(w, fc, band.endColour, 1, fc / h);
    } else {
        first[0] = FlatVertex(0, h - fc, band.endColour, 0, 1 - fc / h);
        first[1] = FlatVertex(w, h - fc, band.endColour, 1, 1 - fc / h);
        first[2] = FlatVertex(0, h - f, band.startColour, 0, 1 - f / h);
        first[3] = FlatVertex(w, h - f, band.startColour, 1, 1 - f / h);
        first[4] = FlatVertex(0, h, kOpaque, 0, 1);
        first[5] = FlatVertex(w, h, kOpaque, 1, 1);
    }
    WriteRectStrip(second, 0, 0, w, h, kOpaque);
}

} // namespace viewtrans

#include "graphics/viewtrans/DXTransitionCrossFadeLR.h"

#include "graphics/viewtrans/FlatEffectSupport.h"

namespace viewtrans {

void CDXTransitionCrossFadeLR::Write(SFlatVertex* first, SFlatVertex* second, int width, int height,
                                     float progress, bool fromLeft)
{
    const SSoftBand band = SoftBand(width, progress);
    const float w = float(width);
    const float h = float(height);
    const float f = float(band.start);
    const float fc = float(band.start + band.width);
    if (fromLeft) {
        first[0] = FlatVertex(0, h, kOpaque, 0, 1);
        first[1] = FlatVertex(0, 0, kOpaque, 0, 0);
        first[2] = FlatVertex(f, h, band.startColour, f / w, 1);
        first[3] = FlatVertex(f, 0, band.startColour, f / w, 0);
        first[4] = FlatVertex(fc, h, band.endColour, fc / w, 1);
        first[5] = FlatVertex(fc, 0, band.endColour, fc / w, 0);
    } else {
        // Mirrored, and listed from the band's far end so the strip keeps
        // its order left to right.
        first[0] = FlatVertex(w - fc, h, band.endColour, 1 - fc / w, 1);
        first[1] = FlatVertex(w - fc, 0, band.endColour, 1 - fc / w, 0);
        first[2] = FlatVertex(w - f, h, band.startColour, 1 - f / w, 1);
        first[3] = FlatVertex(w - f, 0, band.startColour, 1 - f / w, 0);
        first[4] = FlatVertex(w, h, kOpaque, 1, 1);
        first[5] = FlatVertex(w, 0, kOpaque, 1, 0);
    }
    WriteRectStrip(second, 0, 0, w, h, kOpaque);
}

} // namespace viewtrans

#include "graphics/viewtrans/DXTransitionBlindTB.h"

#include "graphics/viewtrans/Blinds.h"
#include "graphics/viewtrans/FlatEffectSupport.h"

namespace viewtrans {

void CDXTransitionBlindTB::Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress)
{
    WriteBlinds(first, kFirstCapacity, EBlindAxis::Bands, width, height, progress);
    WriteRectStrip(second, 0, 0, float(width), float(height), kOpaque);
}

} // namespace viewtrans

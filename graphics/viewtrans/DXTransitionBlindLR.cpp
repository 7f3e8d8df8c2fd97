#include "graphics/viewtrans/DXTransitionBlindLR.h"

#include "graphics/viewtrans/Blinds.h"
#include "graphics/viewtrans/FlatEffectSupport.h"

namespace viewtrans {

void CDXTransitionBlindLR::Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress)
{
    WriteBlinds(first, kFirstCapacity, EBlindAxis::Columns, width, height, progress);
    WriteRectStrip(second, 0, 0, float(width), float(height), kOpaque);
}

} // namespace viewtrans

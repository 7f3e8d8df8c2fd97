/*
 * Builds the vertices of a blinds transition for one axis. The progress fixes where blind 0
 * starts, the other blinds follow from it at a fixed spacing, and one leading quad fills the part
 * already passed. Each writer returns the next free vertex, so the calls chain and the unused rest
 * can be parked.
 */
#include "graphics/viewtrans/Blinds.h"

#include "graphics/viewtrans/FlatEffectSupport.h"

#include <algorithm>

namespace viewtrans {

namespace {

constexpr int kSpacing = 16;
constexpr int kLead = 224; // kSpacing x (kBlindCount - 1)

int Extent(EBlindAxis axis, int width, int height)
{
    return axis == EBlindAxis::Columns ? width : height;
}

// The quad over [from, to) along the axis, across the whole other axis,
// showing the picture in place.
SFlatVertex* WriteSpan(SFlatVertex* out, EBlindAxis axis, int width, int height, int from, int to)
{
    const float w = float(width);
    const float h = float(height);
    if (axis == EBlindAxis::Columns)
        return WriteQuad(out, kOpaque, float(from), 0, float(to), h, float(from) / w, 0, float(to) / w, 1);
    return WriteQuad(out, kOpaque, 0, float(from), w, float(to), 0, float(from) / h, 1, float(to) / h);
}

} // namespace

int BlindStart(int extent, float progress)
{
    // Rounds up to a multiple of 16. For 800 pixels at 0.5: 1024 x 0.5 = 512, less 224 is 288; at
    // 1 it is 800, so the leading quad covers everything.
    return ((TruncateToInt(float(extent + kLead) * progress) + 15) & ~15) - kLead;
}

bool BlindInView(EBlindAxis axis, int width, int height, int start, int k)
{
    const int from = start + kSpacing * k;
    // Starts are multiples of 16 and blinds at most 15 wide, so one starting below 0 also ends
    // there and can be skipped whole.
    return from >= 0 && from < Extent(axis, width, height);
}

SFlatVertex* WriteBlind(SFlatVertex* out, EBlindAxis axis, int width, int height, int start, int k)
{
    if (!BlindInView(axis, width, height, start, k))
        return out;
    const int from = start + kSpacing * k;
    // With start 288, blind 0 spans 288 to 303 and blind 14 spans 512 to 513; the far edge cuts
    // off any excess.
    const int to = std::min(from + 15 - k, Extent(axis, width, height));
    return WriteSpan(out, axis, width, height, from, to);
}

SFlatVertex* WriteLeadingBlind(SFlatVertex* out, EBlindAxis axis, int width, int height, int start)
{
    if (start <= 0)
        return out;
    return WriteSpan(out, axis, width, height, 0, std::min(Extent(axis, width, height), start));
}

void WriteBlinds(SFlatVertex* out, int capacity, EBlindAxis axis, int width, int height, float progress)
{
    SFlatVertex* const end = out + capacity;
    const int start = BlindStart(Extent(axis, width, height), progress);
    for (int k = 0; k < kBlindCount; ++k)
        out = WriteBlind(out, axis, width, height, start, k);
    out = WriteLeadingBlind(out, axis, width, height, start);
    // The writers do not check the capacity: it must hold 16 quads, 96 vertices.
    ParkVertices(out, end);
}

} // namespace viewtrans

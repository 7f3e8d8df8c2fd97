#pragma once

#include "graphics/viewtrans/TransitionVertexBuffer.h"

namespace viewtrans {

// x truncated toward zero and saturated to +-2^30 (0 for not a number):
// scripts may pass any progress, so the conversion must stay defined and a
// few such values must add up without overflowing.
int TruncateToInt(double x);

// A flat vertex at (x, y) with z 0.5 and w 1.0.
inline SFlatVertex FlatVertex(float x, float y, std::uint32_t colour, float u, float v)
{
    return {x, y, 0.5f, 1.0f, colour, u, v};
}

// The colour of alpha a, with a clamped to 0-255 first.
std::uint32_t ClampedAlphaColour(int a);

// Parks every vertex from `from` up to `end` at (-1024, -1024): the
// triangles they make are degenerate and off screen.
void ParkVertices(SFlatVertex* from, SFlatVertex* end);

// The gradient band of a soft wipe over `extent` pixels: it starts at
// `start` with `startColour` and is `width` pixels wide, ending in
// `endColour`; everything before the start shows the new picture opaque.
struct SSoftBand {
    int start;
    int width;
    std::uint32_t startColour;
    std::uint32_t endColour;
};
SSoftBand SoftBand(int extent, float progress);

// Maps both buffers, lets `write` fill them (first, second) and unmaps them;
// false when a map or an unmap fails.
template <class Write>
bool WriteBuffers(CVertexBuffer& first, CVertexBuffer& second, Write&& write)
{
    SFlatVertex* a = first.Map();
    if (!a)
        return false;
    SFlatVertex* b = second.Map();
    if (!b) {
        first.Unmap();
        return false;
    }
    write(a, b);
    const bool firstDone = first.Unmap();
    return second.Unmap() && firstDone;
}

} // namespace viewtrans

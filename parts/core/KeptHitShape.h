#pragma once

#include "parts/core/PartHitRecord.h"

#include <cstdint>

namespace partsengine {

// A plain part's hit test for input (state 1) when it is the test of the
// part's rectangle, as worked out from the part's blender of one stamp:
// whether the part was shown with some alpha, its clip and its rectangle's
// screen quad. The input step keeps one for each collected part from frame
// to frame.
struct SKeptHitShape {
    // The stamp of the blender it was worked out from (never 0).
    std::uint64_t blenderStamp = 0;
    // Shown with alpha above 0, with a rectangle of some size.
    bool shown = false;
    bool clipped = false;
    int clipLeft = 0;
    int clipTop = 0;
    std::int64_t clipRight = 0;
    std::int64_t clipBottom = 0;
    CKeptPartQuad quad;

    // Window pixels.
    bool Contains(int x, int y) const
    {
        if (!shown)
            return false;
        if (clipped && (x < clipLeft || y < clipTop || x >= clipRight || y >= clipBottom))
            return false;
        return quad.Contains(float(x), float(y));
    }
};

} // namespace partsengine

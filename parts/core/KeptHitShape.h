#pragma once

#include "parts/core/PartHitRecord.h"
#include "parts/sprites/SpriteQuad.h"

#include <cstdint>
#include <memory>

namespace partsengine {

// A plain part's hit test for input (state 1) when it is the test of the
// part's rectangle, or of the box its picture is drawn in, as worked out
// from the part's blender of one stamp: whether the part was shown with
// some alpha, its clip and its rectangle's screen quad or its picture's
// box. The input step keeps one for each collected part from frame to
// frame.
struct SKeptHitShape {
    // The stamp of the blender it was worked out from (never 0).
    std::uint64_t blenderStamp = 0;
    // Shown with alpha above 0, with a rectangle of some size.
    bool shown = false;
    bool clipped = false;
    // The picture's box in place of the rectangle's quad.
    bool pictureBox = false;
    int clipLeft = 0;
    int clipTop = 0;
    std::int64_t clipRight = 0;
    std::int64_t clipBottom = 0;
    // One of the two, as pictureBox says, in the same room: the input step
    // walks the shapes of all its parts every frame.
    union UArea {
        UArea() : quad() {}
        CKeptPartQuad quad;
        SQuadBox box;
    } area;

    void KeepQuad(const CKeptPartQuad& quad)
    {
        pictureBox = false;
        std::construct_at(&area.quad, quad);
    }
    void KeepPictureBox(const SQuadBox& box)
    {
        pictureBox = true;
        std::construct_at(&area.box, box);
    }
    // Window pixels.
    bool Contains(int x, int y) const
    {
        if (!shown)
            return false;
        if (clipped && (x < clipLeft || y < clipTop || x >= clipRight || y >= clipBottom))
            return false;
        // Most of a layer's parts are rectangles: the step walks them all.
        if (pictureBox) [[unlikely]]
            return area.box.Contains(float(x), float(y));
        return area.quad.Contains(float(x), float(y));
    }
};

} // namespace partsengine

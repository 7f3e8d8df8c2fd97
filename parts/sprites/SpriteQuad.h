#pragma once

#include "graphics/ririduri/Sprite.h"

#include <cmath>
#include <cstdint>

namespace partsengine {

class CPartsModelBlender;

// A picture's quad as drawn: corners in view pixels (with depth and w) and
// the texture corners, top left, top right, bottom left, bottom right.
struct SSpriteQuad {
    ririduri::SCorner corners[4];
    ririduri::STexCoord texture[4];
};

// The quad of a w x h picture whose texture starts at (u, v), placed by the
// blender's origin mode; flips exchange corners with their texture so that
// the quad keeps its winding. clip receives the corners before the division
// by w, as the sprite engine takes them.
void ProjectSpriteQuad(const CPartsModelBlender& blender, int width, int height, float u, float v,
                       SSpriteQuad& quad, ririduri::SCorner (&clip)[4]);

// Something that places a sprite's quad in ProjectSpriteQuad's stead, with
// the same results (pixels and texture are the quad's corners and texture
// corners), written straight into the engine sprite's arrays: the blender
// then gives the sprite its look.
class IQuadProjector {
public:
    virtual void Project(const CPartsModelBlender& blender, int width, int height, float u, float v,
                         ririduri::SCorner (&pixels)[4], ririduri::STexCoord (&texture)[4],
                         ririduri::SCorner (&clip)[4]) = 0;

protected:
    ~IQuadProjector() = default;
};

// A pixel coordinate of an unturned corner put on its whole pixel when it
// is within a thousandth of it: the float trip through clip space leaves it
// a few millionths off, which the truncation to pixels would turn into a
// whole pixel.
inline float SnapToWholePixel(float coordinate)
{
    // std::round for a value within a thousandth of a whole number, the
    // only rounding kept, without the library call; other values may round
    // otherwise and are then not used.
    float whole = coordinate;
    if (std::abs(coordinate) < 4194304.0f)
        whole = std::copysign(float(std::int32_t(coordinate + std::copysign(0.5f, coordinate))), coordinate);
    return std::abs(coordinate - whole) < 0.001f ? whole : coordinate;
}

// The box of a quad's pixel corners, each edge truncated to a whole pixel
// (which a float holds exactly): what LocateInQuad tests first, and all it
// tests of a quad that is not exact. The box of corners that are not all
// finite is empty.
struct SQuadBox {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool Contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
};
SQuadBox BoxOfCorners(const ririduri::SCorner (&corners)[4]);

// Whether the screen point lies on the quad: inside the box of the corners
// truncated to pixels and, when exact, inside one of its two triangles (a
// triangle without area misses). With a texture position asked for, the
// position under the point: linear over the box when not exact, else
// interpolated in the triangle, perspective-correct when the depths differ.
bool LocateInQuad(const SSpriteQuad& quad, bool exact, float x, float y, double* u, double* v);

} // namespace partsengine

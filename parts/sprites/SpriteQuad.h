#pragma once

#include "graphics/ririduri/Sprite.h"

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

// Whether the screen point lies on the quad: inside the box of the corners
// truncated to pixels and, when exact, inside one of its two triangles (a
// triangle without area misses). With a texture position asked for, the
// position under the point: linear over the box when not exact, else
// interpolated in the triangle, perspective-correct when the depths differ.
bool LocateInQuad(const SSpriteQuad& quad, bool exact, float x, float y, double* u, double* v);

} // namespace partsengine

#pragma once

#include "parts/core/PartsMatrix.h"
#include "parts/core/ScreenProjectionInputs.h"

#include <cstdint>

namespace partsengine {

class CPartsModelBlender;

// A part rectangle's screen quad as IsPointInQuad tests it (two triangles,
// corners 0 1 2 and 2 1 3), with what does not depend on the point worked
// out once: the centroid's side of each edge. The per-point arithmetic is
// the very operations of IsPointInTriangle on the same bits, so the
// answers are the same.
class CKeptPartQuad {
public:
    void Keep(const SScreenPoint (&corners)[4]);
    bool Contains(float x, float y) const
    {
        return IsInTriangle(x, y, 0, 0, 1, 2) || IsInTriangle(x, y, 1, 2, 1, 3);
    }

private:
    bool IsInTriangle(float x, float y, int triangle, int a, int b, int c) const
    {
        if (m_point[triangle])
            return false;
        const float* side = m_centroidSide[triangle];
        return !IsOutside(x, y, a, b, side[0]) && !IsOutside(x, y, b, c, side[1]) && !IsOutside(x, y, c, a, side[2]);
    }
    // Which side of the edge from corner p to corner q the point lies on,
    // against the centroid's side.
    bool IsOutside(float x, float y, int p, int q, float centroidSide) const
    {
        const float pointSide = (y - m_y[p]) * (m_x[p] - m_x[q]) + (m_x[p] - x) * (m_y[p] - m_y[q]);
        return centroidSide * pointSide < 0.0f;
    }
    void KeepTriangle(int triangle, int a, int b, int c);

    float m_x[4] = {};
    float m_y[4] = {};
    float m_centroidSide[2][3] = {};
    // All three corners of the triangle in one point: never hit.
    bool m_point[2] = {true, true};
};

// The rectangle hit test of one part (IsPointInPartRect) with the
// rectangle's screen quad kept between tests. The part stamps its blender
// each time it writes it: while the stamp, the rectangle's size and the
// default camera (for a blender without a camera of its own) stay the same,
// the kept quad answers at once. Otherwise the quad is projected again only
// when the matrix, the camera's values, the origin mode or the size differ
// from those it was projected with: a part that rests is written anew by
// every update that runs. The input step tests the parts from the top down
// every frame, while most of them rest.
class CPartHitRecord {
public:
    // The blender must be the part's own as it was when stamped.
    bool Contains(float x, float y, const CPartsModelBlender& blender, std::uint64_t stamp, int width, int height)
    {
        return Refresh(blender, stamp, width, height) && m_quad.Contains(x, y);
    }
    // Brings the kept quad up to the blender; false for an empty rectangle,
    // which is never hit.
    bool Refresh(const CPartsModelBlender& blender, std::uint64_t stamp, int width, int height);
    const CKeptPartQuad& GetQuad() const { return m_quad; }

private:
    // 0: nothing kept (a part's stamps start at 1).
    std::uint64_t m_stamp = 0;
    std::uint64_t m_cameraSerial = 0;
    int m_width = 0;
    int m_height = 0;
    int m_originMode = 0;
    CKeptPartQuad m_quad;
    // What the kept quad was projected with; last, as most of it stays
    // unwritten until the first test.
    CScreenProjectionInputs m_inputs;
};

// Changes whenever a part's hit shape may change without its blender: a
// state sprite replaced by one of another type, a detection rectangle
// resized. What was worked out from hit shapes holds while it stays.
std::uint64_t GetHitShapeSerial();
void NoteHitShapeChange();

} // namespace partsengine

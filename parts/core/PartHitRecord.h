#pragma once

#include "parts/core/PartsMatrix.h"
#include "parts/core/ScreenProjectionInputs.h"

#include <cstdint>

namespace partsengine {

class CPartsModelBlender;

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
    bool Contains(float x, float y, const CPartsModelBlender& blender, std::uint64_t stamp, int width, int height);

private:
    // One edge from p to q of a triangle as IsPointInTriangle tests it: p,
    // p - q and which side of the edge the triangle's centroid lies on.
    struct SEdge {
        float px;
        float py;
        float dx;
        float dy;
        float centroidSide;
    };
    struct STriangle {
        // All three corners in one point: never hit.
        bool point;
        SEdge edges[3];
    };

    void KeepTriangle(STriangle& triangle, const SScreenPoint& a, const SScreenPoint& b, const SScreenPoint& c);
    static bool IsInTriangle(float x, float y, const STriangle& triangle);

    // 0: nothing kept (a part's stamps start at 1).
    std::uint64_t m_stamp = 0;
    std::uint64_t m_cameraSerial = 0;
    int m_width = 0;
    int m_height = 0;
    // What the kept quad was projected with.
    CScreenProjectionInputs m_inputs;
    int m_originMode = 0;
    // The quad's two triangles, as IsPointInQuad splits it.
    STriangle m_triangles[2] = {};
};

} // namespace partsengine

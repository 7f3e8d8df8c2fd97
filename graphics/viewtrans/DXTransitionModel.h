#pragma once

#include "foundation/math3d/Matrix.h"
#include "graphics/viewtrans/DXTransitionType.h"

#include <cstdint>

namespace viewtrans {

// The model vertex of the 3-D pipeline (88 bytes): position, normal,
// tangent, two colours, three texture coordinate pairs, blend indices and
// weights.
struct SModelVertex {
    float position[3];
    float normal[3];
    float tangent[3];
    std::uint32_t colours[2];
    float uv[6];
    std::uint8_t blendIndices[4];
    float blendWeights[4];
};
static_assert(sizeof(SModelVertex) == 88);

// A vertex at position with texture coordinates (u, v): white, everything
// else zero.
SModelVertex* WriteModelVertex(SModelVertex* out, const math3d::S3D& position, float u, float v);

// What the two effects that draw the picture as geometry in a perspective
// view share: their projection and the 3-D draw of one picture.
class CDXTransitionModel : public CDXTransitionType {
protected:
    // Rows (1, 0, 0, 0), (0, k, 0, 0), (0, 0, f/(f - n), 1), (0, 0, -f n/(f - n), 0),
    // k = 1 / tan(22.5 degrees): the x scale stays 1.
    void SetPerspective(float nearPlane, float farPlane);
    // A point of normalised device coordinates taken back to view space.
    math3d::S3D Unproject(float x, float y, float depth) const;

    enum class EDepth { Off, On };
    // The second buffer drawn through the model pipeline with the picture:
    // as a strip without depth, or as a triangle list with depth and
    // without culling.
    bool DrawModelPicture(IGraphEngine* engine, ITexture* picture, EDepth depth);

    float m_near = 0.0f;
    float m_far = 0.0f;
    math3d::SMatrix m_projection;
};

} // namespace viewtrans

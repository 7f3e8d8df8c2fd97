#pragma once

// A small 3-D scene for the lit shaders' pixel tests: quads seen by a
// camera at the origin looking along +z, drawn through the renderer's
// shader handle on the GL device, and a CPU model of what each pixel shows
// (per-vertex values interpolated as GL does, perspective-correct).

#include "foundation/math3d/Matrix.h"
#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"
#include "graphics/viewtrans/DXTransitionModel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace scenetest {

struct SVec3 {
    double x = 0, y = 0, z = 0;
};

inline SVec3 operator+(SVec3 a, SVec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline SVec3 operator-(SVec3 a, SVec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline SVec3 operator*(SVec3 a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
inline SVec3 operator*(SVec3 a, SVec3 b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline double Dot(SVec3 a, SVec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline SVec3 Cross(SVec3 a, SVec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(SVec3 a)
{
    return std::sqrt(Dot(a, a));
}
inline SVec3 Normalized(SVec3 a)
{
    const double length = Length(a);
    return length > 0 ? a * (1.0 / length) : a;
}

// One corner of a quad; quads are triangle strips: top left, top right,
// bottom left, bottom right.
struct SCorner {
    SVec3 position;
    std::uint32_t colour = 0xFFFFFFFF;
    std::uint32_t colour1 = 0xFFFFFFFF;
    double u = 0, v = 0;
};

struct SQuad {
    std::array<SCorner, 4> corners;
    SVec3 normal{0, 0, -1};
    SVec3 tangent{1, 0, 0};
};

// A quad facing the camera, centred on (x, y) at depth z, with texture
// coordinates 0 to 1.
SQuad FacingQuad(double x, double y, double z, double halfWidth, double halfHeight);

// Where a pixel centre meets a quad: the corners' weights (perspective-
// correct) and whether the pixel is too near the outline to be judged.
struct SQuadHit {
    bool inside = false;
    bool nearEdge = false;
    std::array<double, 4> weights{};
    SVec3 position;
    int x = 0;
    int y = 0;

    template <class F>
    auto Interpolate(const SQuad& quad, F value) const
    {
        auto sum = value(quad.corners[0]) * weights[0];
        for (int i = 1; i < 4; ++i)
            sum = sum + value(quad.corners[std::size_t(i)]) * weights[std::size_t(i)];
        return sum;
    }
};

class CLitScene {
public:
    CLitScene(int width, int height, double nearDistance = 0.5, double farDistance = 100.0);
    // The camera of another projection (a layer's, say).
    CLitScene(int width, int height, const math3d::SMatrix& projection);

    // The render block of the camera, with a light block of the values.
    void Fill(sealengine::CRenderParam& render, const std::vector<float>& lights) const;
    SQuadHit Hit(const SQuad& quad, int x, int y) const;
    // The quad as the model vertices the graph engine draws.
    static std::array<viewtrans::SModelVertex, 4> Vertices(const SQuad& quad);
    const math3d::SMatrix& Projection() const { return m_projection; }

    int width;
    int height;

private:
    void Project(SVec3 point, double& x, double& y, double& w) const;

    math3d::SMatrix m_projection;
};

// The light block's defaults.
std::vector<float> DefaultLights();

// The tests' light block: strengths and colours that stay below 1 when
// summed, the light coming from behind the camera unless a case turns it.
std::vector<float> TestLights();

// A box as its six faces, normals outward, each a strip whose front is its
// outside.
std::vector<SQuad> Box(SVec3 lo, SVec3 hi);

// Whether a ray from a point along a direction meets the box (slabs).
bool RayMeetsBox(SVec3 from, SVec3 direction, SVec3 lo, SVec3 hi);

} // namespace scenetest

/*
 * Holds the CPU side of the lit pixel tests: it builds quads, turns them into the engine's
 * vertices and works out which point of a quad a pixel shows. The projection matrix ties both
 * sides together, since Fill hands it to the renderer and Hit, through Project, uses the same one.
 * The view matrix is the identity, so scene coordinates are camera coordinates throughout. Hit
 * leaves the corner weights with which a test interpolates its expected values. The light blocks
 * and the box helpers stand apart from the camera and keep no state.
 */
#include "tests/engine3d/scene/LitScene.h"

#include "engine3d/core/LightParamList.h"
#include "tests/support/TriangleCover.h"

#include <algorithm>
#include <utility>

namespace scenetest {

// Corners come in strip order with y pointing up, while v runs downwards: the top corners (ys = 1)
// get v = 0 and the bottom ones v = 1. The normal keeps its default, which points back to the
// camera.
SQuad FacingQuad(double x, double y, double z, double halfWidth, double halfHeight)
{
    SQuad quad;
    const double xs[4] = {-1, 1, -1, 1};
    const double ys[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        SCorner& corner = quad.corners[std::size_t(i)];
        corner.position = {x + xs[i] * halfWidth, y + ys[i] * halfHeight, z};
        corner.u = (xs[i] + 1) / 2;
        corner.v = (1 - ys[i]) / 2;
    }
    return quad;
}

CLitScene::CLitScene(int width, int height, double nearDistance, double farDistance) : width(width), height(height)
{
    // Left-handed, depth 0 to 1, a vertical field of view of 60 degrees.
    const double k = 1.0 / std::tan(30.0 * 3.14159265358979 / 180.0);
    math3d::MatrixIdentity(m_projection);
    // Height over width keeps shapes undistorted: k is 1.732, and for 64 x 48 pixels x is scaled
    // by 1.299.
    m_projection(0, 0) = float(k * height / width);
    m_projection(1, 1) = float(k);
    // Together with element (3, 2) this maps the near distance to depth 0 and the far one to 1.
    // For 0.5 and 100 they are 1.005025 and -0.502513: z = 0.5 gives 0, z = 100 gives 100 / 100 =
    // 1.
    m_projection(2, 2) = float(farDistance / (farDistance - nearDistance));
    m_projection(2, 3) = 1.0f;
    m_projection(3, 2) = float(-nearDistance * farDistance / (farDistance - nearDistance));
    // The identity left a 1 here; with 0, w is exactly the distance along z.
    m_projection(3, 3) = 0.0f;
}

CLitScene::CLitScene(int width, int height, const math3d::SMatrix& projection)
    : width(width), height(height), m_projection(projection)
{
}

void CLitScene::Fill(sealengine::CRenderParam& render, const std::vector<float>& lights) const
{
    math3d::MatrixIdentity(render.viewMatrix);
    math3d::MatrixCopy(render.projectionMatrix, m_projection);
    // The distances are read back from the matrix, because the second constructor is never told
    // them: 0.502513 / 1.005025 = 0.5, and 0.5 x 1.005025 / 0.005025 = 100. That holds for a
    // perspective matrix laid out as in the first constructor.
    render.nearClip = -m_projection(3, 2) / m_projection(2, 2);
    render.farClip = render.nearClip * m_projection(2, 2) / (m_projection(2, 2) - 1.0f);
    render.lightParams = std::make_shared<std::vector<float>>(lights);
    render.viewportWidth = width;
    render.viewportHeight = height;
}

// Multiplies the point as a row vector and gives pixel coordinates with y turned over, row 0 being
// the top. w is handed out for the perspective-correct weights. The point must lie in front of the
// camera, as x and y are divided by w.
void CLitScene::Project(SVec3 point, double& x, double& y, double& w) const
{
    const math3d::SMatrix& p = m_projection;
    const double cx = point.x * p(0, 0) + point.y * p(1, 0) + point.z * p(2, 0) + p(3, 0);
    const double cy = point.x * p(0, 1) + point.y * p(1, 1) + point.z * p(2, 1) + p(3, 1);
    w = point.x * p(0, 3) + point.y * p(1, 3) + point.z * p(2, 3) + p(3, 3);
    x = (cx / w + 1) / 2 * width;
    y = (1 - cy / w) / 2 * height;
}

// Pixels are judged at their centres. nearEdge is set independently of inside, so a caller has to
// look at it first.
SQuadHit CLitScene::Hit(const SQuad& quad, int px, int py) const
{
    double sx[4];
    double sy[4];
    double w[4];
    for (int i = 0; i < 4; ++i)
        Project(quad.corners[std::size_t(i)].position, sx[i], sy[i], w[i]);
    const double x = px + 0.5;
    const double y = py + 0.5;
    SQuadHit hit;
    hit.x = px;
    hit.y = py;
    // The outline: top, right, bottom, left.
    const int outline[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& edge : outline) {
        const double ex = sx[edge[1]] - sx[edge[0]];
        const double ey = sy[edge[1]] - sy[edge[0]];
        const double length = std::hypot(ex, ey);
        // The cross product over the edge's length is the distance to its line in pixels. "along"
        // runs from 0 to 1 between the two corners, with a tenth more at either end to take in the
        // corners' surroundings. An edge of no length gives NaN, fails the comparisons and is
        // passed over.
        const double distance = std::abs((x - sx[edge[0]]) * ey - (y - sy[edge[0]]) * ex) / length;
        const double along = ((x - sx[edge[0]]) * ex + (y - sy[edge[0]]) * ey) / (length * length);
        if (distance < 1.5 && along > -0.1 && along < 1.1)
            hit.nearEdge = true;
    }
    // Both triangles of the strip, listed so that they turn the same way.
    const int triangles[2][3] = {{0, 1, 2}, {1, 3, 2}};
    for (const auto& t : triangles) {
        std::array<std::array<double, 4>, 3> corners;
        for (std::size_t i = 0; i < 3; ++i)
            corners[i] = {sx[t[i]], sy[t[i]], w[t[i]], 0.0};
        const std::optional<testsupport::STriangleCover> cover = testsupport::CoverPixel(corners, x, y);
        // The small tolerance keeps a centre on the shared diagonal from being lost to rounding in
        // both triangles.
        if (!cover || cover->inside < -1e-9)
            continue;
        // Weights go to the quad's own corner numbers; the corner outside the triangle keeps 0, so
        // Interpolate can sum over all four. They must be set before the position is interpolated.
        for (std::size_t i = 0; i < 3; ++i)
            hit.weights[std::size_t(t[i])] = cover->weights[i];
        hit.inside = true;
        hit.position = hit.Interpolate(quad, [](const SCorner& c) { return c.position; });
        return hit;
    }
    return hit;
}

std::array<viewtrans::SModelVertex, 4> CLitScene::Vertices(const SQuad& quad)
{
    std::array<viewtrans::SModelVertex, 4> vertices{};
    for (std::size_t i = 0; i < 4; ++i) {
        viewtrans::SModelVertex& vertex = vertices[i];
        const SCorner& corner = quad.corners[i];
        vertex.position[0] = float(corner.position.x);
        vertex.position[1] = float(corner.position.y);
        vertex.position[2] = float(corner.position.z);
        vertex.normal[0] = float(quad.normal.x);
        vertex.normal[1] = float(quad.normal.y);
        vertex.normal[2] = float(quad.normal.z);
        vertex.tangent[0] = float(quad.tangent.x);
        vertex.tangent[1] = float(quad.tangent.y);
        vertex.tangent[2] = float(quad.tangent.z);
        vertex.colours[0] = corner.colour;
        vertex.colours[1] = corner.colour1;
        // All three texture coordinate sets get the same values, so it makes no difference which
        // set a shader reads.
        for (int set = 0; set < 3; ++set) {
            vertex.uv[2 * set] = float(corner.u);
            vertex.uv[2 * set + 1] = float(corner.v);
        }
        // Full weight on the first bone, for the skinned draws; whatever is not set here stays
        // zero.
        vertex.blendWeights[0] = 1.0f;
    }
    return vertices;
}

std::vector<float> DefaultLights()
{
    sealengine::CLightParamList list;
    std::vector<float> values(41);
    for (int i = 0; i < 41; ++i)
        values[std::size_t(i)] = list.Get(i);
    return values;
}

// Replaces entries 0, 1 and 8 to 19 and leaves the other defaults. A surface facing the light gets
// 0.6 x 1.0 + 0.4 x 0.35 = 0.74 in red, so the expected colours are not cut off at 1.
std::vector<float> TestLights()
{
    std::vector<float> v = DefaultLights();
    v[0] = 0.6f;
    v[1] = 0.4f;
    const float rest[] = {0.0f, 0.0f, 1.0f, 1.0f, 0.9f, 0.8f, 0.5f, 0.6f, 0.7f, 0.2f, 0.1f, 0.0f};
    std::copy(std::begin(rest), std::end(rest), v.begin() + 8);
    return v;
}

std::vector<SQuad> Box(SVec3 lo, SVec3 hi)
{
    // Points are given as seen from outside the box, in the strip order of FacingQuad.
    const auto face = [](SVec3 a, SVec3 b, SVec3 c, SVec3 d, SVec3 normal) {
        SQuad quad;
        const SVec3 points[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i)
            quad.corners[std::size_t(i)].position = points[i];
        quad.normal = normal;
        return quad;
    };
    return {
        face({lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {0, 1, 0}),
        face({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {0, -1, 0}),
        face({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {0, 0, -1}),
        face({hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, 0, 1}),
        face({lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}, {-1, 0, 0}),
        face({hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {1, 0, 0}),
    };
}

bool RayMeetsBox(SVec3 from, SVec3 direction, SVec3 lo, SVec3 hi)
{
    // Starting at 0 rules out a box behind the point. Along +z from the origin, a box from z = 2
    // to 4 gives enter 2 and leave 4, a hit; one from -4 to -2 gives enter 0 and leave -2, a miss.
    double enter = 0;
    double leave = 1e30;
    const double o[3] = {from.x, from.y, from.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    const double a[3] = {lo.x, lo.y, lo.z};
    const double b[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a pair of faces never crosses them: it misses if it starts outside the
        // two and is not limited by them otherwise. The division below is avoided as well.
        if (std::abs(d[i]) < 1e-12) {
            if (o[i] < a[i] || o[i] > b[i])
                return false;
            continue;
        }
        double t0 = (a[i] - o[i]) / d[i];
        double t1 = (b[i] - o[i]) / d[i];
        // For a negative direction the far face comes first, so the two are put in order.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave;
}

} // namespace scenetest

/*
 * Checks the geometry helpers of the engine with plain numbers, without a device or window.
 * Expected values come either from cases worked out by hand or from a second route to the same
 * result, such as the general matrix functions of math3d or zlib's own table. The fast affine
 * forms are compared with the general ones on a shared placement matrix, and the frustum tests
 * feed a camera and a projection record into Build before asking Contains. The tests share no
 * state, so they can run in any order.
 */
#include "engine3d/core/TriangleMath.h"
#include "engine3d/scene/Camera.h"
#include "engine3d/scene/SceneGeometry.h"
#include "engine3d/scene/SphereVolume.h"
#include "engine3d/scene/ViewFrustum.h"

#include "foundation/math3d/Quaternion.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace sealengine {
namespace {

// The tolerance is absolute, so it suits elements of about unit size; large translations may need
// a wider one. A mismatch doesn't stop the loop, so one run reports every wrong element by its
// index.
void ExpectMatrixNear(const math3d::SMatrix& a, const math3d::SMatrix& b, float tolerance = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

void ExpectPointNear(const math3d::S3D& a, const math3d::S3D& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(SphereVolumeList, BoundingSphereEnclosesEverySphere)
{
    // An empty list must give a zero sphere at the origin, so callers need no check of their own
    // before asking.
    CSphereVolumeList list;
    CSphereVolume empty = list.GetBoundingSphere();
    ExpectPointNear(empty.centre, {0, 0, 0});
    EXPECT_EQ(empty.radius, 0.0f);

    list.Add({{1, 2, 3}, 4});
    CSphereVolume one = list.GetBoundingSphere();
    ExpectPointNear(one.centre, {1, 2, 3});
    EXPECT_FLOAT_EQ(one.radius, 4.0f);

    list.Clear();
    list.Add({{-5, 0, 0}, 1});
    list.Add({{5, 0, 0}, 1});
    // An element of the list itself is copied, not read after the move.
    list.Add(list.Spheres()[0]);
    // Stops the test here if the count is wrong, since the next line indexes the third element.
    ASSERT_EQ(list.Spheres().size(), 3u);
    EXPECT_FLOAT_EQ(list.Spheres()[2].centre.x, -5.0f);
    // The sphere at x = -5 is in the list twice. Averaging the centres would give x = -5/3, but
    // the expected centre is 0: the extent runs from -6 to 6, hence radius 6, and duplicates don't
    // pull the centre.
    CSphereVolume two = list.GetBoundingSphere();
    ExpectPointNear(two.centre, {0, 0, 0});
    EXPECT_FLOAT_EQ(two.radius, 6.0f);
}

TEST(ClosestPointsBetweenSegments, Cases)
{
    struct Case {
        const char* name;
        math3d::S3D p1, q1, p2, q2;
        // The distance is squared: between (1, 0, 0) and (4, 4, 0) it is 9 + 16 = 25, not 5. s and
        // t are fractions along the first and second segment, from 0 to 1, and are 0 for a segment
        // that is a single point.
        float distance, s, t;
    };
    // In "t below 0" the second line meets x = 0 at t = -1, which is clamped to 0, the point (3,
    // 5, 0). s must then be found again from that point: 5/4, clamped to 1. The gap is 3 across
    // and 1 up, so 9 + 1 = 10. "t above 1" mirrors this at the other ends.
    const Case cases[] = {
        {"two points", {1, 0, 0}, {1, 0, 0}, {4, 4, 0}, {4, 4, 0}, 25.0f, 0.0f, 0.0f},
        {"point and segment", {5, 1, 0}, {5, 1, 0}, {0, 0, 0}, {10, 0, 0}, 1.0f, 0.0f, 0.5f},
        {"segment and point", {0, 0, 0}, {10, 0, 0}, {2, 3, 0}, {2, 3, 0}, 9.0f, 0.2f, 0.0f},
        {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, 4.0f, 0.5f, 0.5f},
        // Parallel: s starts at 0, t follows.
        {"parallel", {0, 0, 0}, {4, 0, 0}, {-1, 2, 0}, {3, 2, 0}, 4.0f, 0.0f, 0.25f},
        {"t below 0", {0, 0, 0}, {0, 4, 0}, {3, 5, 0}, {6, 5, 0}, 10.0f, 1.0f, 0.0f},
        {"t above 1", {0, 0, 0}, {0, 4, 0}, {6, -1, 0}, {3, -1, 0}, 10.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started outside the range 0 to 1, so a branch that forgets to write s or t fails.
        float s = -1, t = -1;
        math3d::S3D c1, c2;
        EXPECT_NEAR(ClosestPointsBetweenSegments(c.p1, c.q1, c.p2, c.q2, s, t, c1, c2), c.distance, 1e-4f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(t, c.t, 1e-5f);
        // The points are rebuilt from the returned s and t, which ties the four outputs together.
        ExpectPointNear(c1, {c.p1.x + (c.q1.x - c.p1.x) * s, c.p1.y + (c.q1.y - c.p1.y) * s,
                             c.p1.z + (c.q1.z - c.p1.z) * s});
        ExpectPointNear(c2, {c.p2.x + (c.q2.x - c.p2.x) * t, c.p2.y + (c.q2.y - c.p2.y) * t,
                             c.p2.z + (c.q2.z - c.p2.z) * t});
    }
}

// Scales, turns, tilts and then moves; the move comes last so that the translation isn't scaled or
// turned. The uneven scale matters: an inverse that merely transposed the rotation part would pass
// on a pure rotation but fails here.
math3d::SMatrix SomePlacement()
{
    math3d::SMatrix turn, tilt, scale, move, a, b, c;
    math3d::MatrixRotationY(turn, 37.0f);
    math3d::MatrixRotationX(tilt, -20.0f);
    math3d::MatrixScaling(scale, {2.0f, 0.5f, 3.0f});
    math3d::MatrixTranslation(move, {4.0f, -7.0f, 1.5f});
    math3d::MatrixMultiply(a, scale, turn);
    math3d::MatrixMultiply(b, a, tilt);
    math3d::MatrixMultiply(c, b, move);
    return c;
}

TEST(AffineMatrices, AgreeWithTheGeneralForms)
{
    const math3d::SMatrix m = SomePlacement();
    math3d::SMatrix general;
    math3d::MatrixInverse(general, m);
    ExpectMatrixNear(MatrixInverseAffine(m), general);

    math3d::SMatrix other, product;
    math3d::MatrixRotationZ(other, 65.0f);
    // Gives the second factor a translation too, so that its last row takes part in the product.
    other(3, 0) = 9.0f;
    math3d::MatrixMultiply(product, m, other);
    ExpectMatrixNear(MatrixMultiplyAffine(m, other), product);
    // The last column is a's even when a's is not (0, 0, 0, 1).
    math3d::SMatrix skewed = m;
    skewed(1, 3) = 5.0f;
    EXPECT_EQ(MatrixMultiplyAffine(skewed, other)(1, 3), 5.0f);

    math3d::SFloat4 q;
    math3d::EulerDegreesToQuaternion(q, {10, 20, 30});
    const math3d::SMatrix bone = MatrixFromQuaternionTranslation(q, {1, 2, 3});
    math3d::SMatrix rotation;
    math3d::QuaternionToMatrix(rotation, q);
    // The first twelve elements are the three upper rows. They are compared exactly, so the bone's
    // rotation must come out the same as QuaternionToMatrix gives it, not just close.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(bone.m[i], rotation.m[i]);
    EXPECT_EQ(bone(3, 0), 1.0f);
    EXPECT_EQ(bone(3, 1), 2.0f);
    EXPECT_EQ(bone(3, 2), 3.0f);
    EXPECT_EQ(bone(3, 3), 1.0f);
}

TEST(Camera, MatricesAndOrientation)
{
    const CCamera camera({3, 4, -5}, 30.0f, 15.0f);
    const math3d::SMatrix view = camera.GetViewMatrix();
    math3d::SMatrix inverse;
    math3d::MatrixInverse(inverse, view);
    ExpectMatrixNear(camera.GetWorldMatrix(), inverse);

    // The camera's own place is the view's origin.
    math3d::S3D eye;
    math3d::TransformCoord(eye, camera.position, view);
    ExpectPointNear(eye, {0, 0, 0});

    const SCameraOrientation orientation = camera.GetOrientation();
    math3d::SMatrix fromQuaternion;
    math3d::QuaternionToMatrix(fromQuaternion, orientation.rotation);
    math3d::SMatrix turn, tilt, rotation;
    math3d::MatrixRotationY(turn, 30.0f);
    math3d::MatrixRotationX(tilt, 15.0f);
    math3d::MatrixMultiply(rotation, turn, tilt);
    // The quaternion must stand for yaw first, then pitch; the other order gives a different
    // matrix once both angles are non-zero.
    ExpectMatrixNear(fromQuaternion, rotation);
    ExpectPointNear(orientation.position, {3, 4, -5});
}

SProjectionRecord Projection(int width, int height, float nearDistance, float farDistance, float fieldOfView)
{
    SProjectionRecord projection;
    projection.width = width;
    projection.height = height;
    projection.nearDistance = nearDistance;
    projection.farDistance = farDistance;
    projection.fieldOfView = fieldOfView;
    return projection;
}

TEST(ViewFrustum, PlanesOfAStraightCamera)
{
    // A frustum that was never built rejects nothing, not even a point this far out.
    SViewFrustum unbuilt;
    EXPECT_TRUE(unbuilt.Contains({1e6f, -1e6f, 3}));

    SViewFrustum frustum;
    // The field of view is the horizontal one. At z = 10 the half width is 10 * tan 45 = 10, so
    // 9.9 is in and 10.1 out; the half height is 10 * 600 / 800 = 7.5, so 7.4 is in and 7.6 out.
    frustum.Build(CCamera({0, 0, 0}, 0, 0), Projection(800, 600, 1.0f, 100.0f, 90.0f));
    struct Case {
        math3d::S3D p;
        bool inside;
    };
    // Half the field of view across (45 degrees); vertically tan = 0.75.
    const Case cases[] = {
        {{0, 0, 1}, true},      {{0, 0, 0.99f}, false}, {{0, 0, 100}, true},  {{0, 0, 100.5f}, false},
        {{9.9f, 0, 10}, true},  {{10.1f, 0, 10}, false}, {{-10.1f, 0, 10}, false},
        {{0, 7.4f, 10}, true},  {{0, 7.6f, 10}, false}, {{0, -7.6f, 10}, false}, {{0, 0, -5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.Contains(c.p), c.inside) << c.p.x << ", " << c.p.y << ", " << c.p.z;
    // The near plane itself counts as inside: z = near, normal +z.
    EXPECT_NEAR(frustum.planes[4].z, 1.0f, 1e-6f);
    EXPECT_NEAR(frustum.planes[4].w, -1.0f, 1e-6f);
    // Planes face inwards, and a point is inside while the plane's value isn't negative. For the
    // far plane that is 100 - z: 0 at z = 100, still inside, and -0.5 at z = 100.5, outside.
    EXPECT_NEAR(frustum.planes[5].z, -1.0f, 1e-6f);
    EXPECT_NEAR(frustum.planes[5].w, 100.0f, 1e-4f);
}

TEST(ViewFrustum, FollowsTheCamera)
{
    // Turned by 90 degrees of yaw the camera looks along the view
    // matrix's idea of forward; a point ahead of it is inside, one behind
    // it is not, wherever the camera stands.
    const CCamera camera({10, 5, -3}, 90.0f, 20.0f);
    SViewFrustum frustum;
    frustum.Build(camera, Projection(640, 480, 0.5f, 50.0f, 60.0f));
    const math3d::SMatrix world = camera.GetWorldMatrix();
    // The points are set in camera space and taken to the world by the camera's matrix, so the
    // expectations hold for any pose.
    math3d::S3D ahead, behind;
    math3d::TransformCoord(ahead, {0, 0, 10}, world);
    math3d::TransformCoord(behind, {0, 0, -10}, world);
    EXPECT_TRUE(frustum.Contains(ahead));
    EXPECT_FALSE(frustum.Contains(behind));
    math3d::S3D aside;
    // This point is 45 degrees off the axis, beyond the 30 degrees on either side of a 60 degree
    // field.
    math3d::TransformCoord(aside, {10, 0, 10}, world);
    EXPECT_FALSE(frustum.Contains(aside));
}

TEST(LerpVectorKey, LinearForTypesOneAndTwoOnly)
{
    const math3d::SFloat4 a{1, 2, 3, 4};
    const math3d::SFloat4 b{3, 6, -3, 0};
    for (int type : {1, 2}) {
        // A quarter of the way from a to b: x is 1 + 2 * 0.25 = 1.5 and z is 3 - 6 * 0.25 = 1.5.
        const math3d::SFloat4 r = LerpVectorKey(a, b, 0.25f, type);
        EXPECT_FLOAT_EQ(r.x, 1.5f);
        EXPECT_FLOAT_EQ(r.y, 3.0f);
        EXPECT_FLOAT_EQ(r.z, 1.5f);
        EXPECT_FLOAT_EQ(r.w, 3.0f);
    }
    // Other types hold the first key unchanged, even at 0.75, where b is the nearer one.
    for (int type : {0, 3, -1}) {
        const math3d::SFloat4 r = LerpVectorKey(a, b, 0.75f, type);
        EXPECT_EQ(r.x, 1.0f);
        EXPECT_EQ(r.w, 4.0f);
    }
}

TEST(MakeCrc32Table, EqualsZlibsTable)
{
    unsigned int table[256];
    MakeCrc32Table(table);
    // The element type of zlib's table depends on its build, hence auto here and the cast in the
    // comparison.
    const auto* zlib = get_crc_table();
    EXPECT_EQ(table[0], 0u);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], static_cast<unsigned int>(zlib[i])) << i;
}

TEST(TriangleHelpers, EdgesAndFlatTextures)
{
    // The corners are ordered so that (second - first) x (third - first) is (0, 1, 0), the same as
    // the fourth value.
    STrianglePlane triangle{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 0.0f};
    // This point lies on an edge, which counts as inside. The other two are told apart by x + z:
    // 0.4 is within 1, 1.6 is beyond it.
    EXPECT_TRUE(IsPointInTriangle(triangle, {0.5f, 0, 0}));
    EXPECT_TRUE(IsPointInTriangle(triangle, {0.2f, 0, 0.2f}));
    EXPECT_FALSE(IsPointInTriangle(triangle, {0.8f, 0, 0.8f}));
    // Three equal values give no direction of change, yet the result must still be a usable unit
    // vector.
    const math3d::S3D flat = TriangleTangent({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.5f, 0.5f, 0.5f);
    ExpectPointNear(flat, {1, 0, 0});
    const math3d::S3D up = TriangleTangent({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.0f, 1.0f, 0.0f);
    ExpectPointNear(up, {0, -1, 0});
}

} // namespace
} // namespace sealengine

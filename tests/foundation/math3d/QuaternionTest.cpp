/*
 * Checks conversions between Euler angles in degrees, quaternions and matrices, and the blending
 * of two quaternions. Composed rotation matrices serve as the independent reference for the
 * conversions. As q and -q describe one rotation, some comparisons accept either sign, while the
 * blending tests state which sign must come out.
 */
#include "foundation/math3d/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using math3d::S3D;
using math3d::SFloat4;
using math3d::SMatrix;

void ExpectNear(const SFloat4& actual, const SFloat4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

SFloat4 Negated(const SFloat4& q)
{
    return {-q.x, -q.y, -q.z, -q.w};
}

// q and -q are the same rotation.
void ExpectSameRotation(const SFloat4& actual, const SFloat4& expected)
{
    // A negative dot product means that the two lie on opposite sides, so the expected value is
    // negated before the comparison.
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    ExpectNear(actual, dot < 0.0f ? Negated(expected) : expected);
}

// Turns about X first, then Y, then Z, since the left factor acts first. This is the order the
// Euler conversions are held to.
SMatrix EulerMatrix(const S3D& angles)
{
    SMatrix rx;
    SMatrix ry;
    SMatrix rz;
    math3d::MatrixRotationX(rx, angles.x);
    math3d::MatrixRotationY(ry, angles.y);
    math3d::MatrixRotationZ(rz, angles.z);
    SMatrix m;
    math3d::MatrixMultiply(m, rx, ry);
    // Writes over its own left operand, which MatrixMultiply allows.
    math3d::MatrixMultiply(m, m, rz);
    return m;
}

TEST(Quaternion, EulerAnglesRoundTrip)
{
    // Y stays within 90 degrees: a rotation with a larger Y can also be written with a smaller
    // one, so the same three angles need not come back.
    const S3D cases[] = {
        {10.0f, 20.0f, 30.0f}, {0.0f, 0.0f, 0.0f}, {-45.0f, 60.0f, 170.0f},
        {120.0f, -80.0f, -95.0f}, {179.0f, 5.0f, -179.0f}, {30.0f, 89.0f, 10.0f},
    };
    for (const S3D& angles : cases) {
        SFloat4 q;
        math3d::EulerDegreesToQuaternion(q, angles);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);

        // The quaternion describes the composed rotation matrix.
        SMatrix fromQuaternion;
        math3d::QuaternionToMatrix(fromQuaternion, q);
        const SMatrix expected = EulerMatrix(angles);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(fromQuaternion.m[i], expected.m[i], 1e-5f) << angles.x << " " << angles.y << " " << angles.z;

        S3D back;
        math3d::QuaternionToEulerDegrees(back, q);
        // Near 90 degrees of Y, the X and Z turns act about almost the same axis and small
        // rounding errors grow. Of these cases only the one with 89 gets the wider tolerance; -80
        // is not above the limit.
        const float tolerance = std::fabs(angles.y) > 80.0f ? 5e-2f : 1e-3f;
        EXPECT_NEAR(back.x, angles.x, tolerance);
        EXPECT_NEAR(back.y, angles.y, tolerance);
        EXPECT_NEAR(back.z, angles.z, tolerance);
    }
}

TEST(Quaternion, EulerOfASlightlyLongQuaternionAtTheGimbalStaysFinite)
{
    // Half a turn about Y, 0.4 % too long: m02 comes out a little below -1.
    S3D angles;
    // Here m02 = -2 * 0.71 * 0.71 = -1.0082. An arcsine outside -1 to 1 is NaN, so the value has
    // to be limited first, which gives 90 degrees.
    math3d::QuaternionToEulerDegrees(angles, {0.0f, 0.71f, 0.0f, 0.71f});
    EXPECT_TRUE(std::isfinite(angles.x));
    EXPECT_NEAR(angles.y, 90.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(angles.z));
}

TEST(Quaternion, MatrixToQuaternionCoversEveryBranch)
{
    // Half turns have a trace below 1 and take the largest-diagonal path.
    struct SCase {
        S3D angles;
        SFloat4 expected;
    };
    // Sine and cosine of 45 degrees, half of the 90-degree turn below.
    const float h = std::sqrt(0.5f);
    // Each half turn leaves a different diagonal element as the largest: about X the diagonal is
    // 1, -1, -1. Together they reach all three cases of that path.
    const SCase cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
        {{90.0f, 0.0f, 0.0f}, {h, 0.0f, 0.0f, h}},
        {{180.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
        {{0.0f, 180.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 180.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
    };
    for (const SCase& c : cases) {
        SFloat4 q;
        math3d::MatrixToQuaternion(q, EulerMatrix(c.angles));
        ExpectSameRotation(q, c.expected);
    }

    // A general rotation comes back from its own matrix.
    const float n = 1.0f / std::sqrt(0.09f + 0.64f + 0.01f + 0.16f);
    // Scaled to unit length, as the squares add up to 0.9. The y part is the largest, and the
    // rotation's trace is about -0.29, so this too takes the largest-diagonal path.
    const SFloat4 general{0.3f * n, -0.8f * n, 0.1f * n, 0.4f * n};
    SMatrix m;
    math3d::QuaternionToMatrix(m, general);
    SFloat4 q;
    math3d::MatrixToQuaternion(q, m);
    ExpectSameRotation(q, general);
    math3d::MatrixToQuaternion(q, m.m);
    ExpectSameRotation(q, general);
}

TEST(Quaternion, PlainArrayFormTakesM33IntoTheTrace)
{
    SMatrix m;
    math3d::MatrixIdentity(m);
    // The matrix form ignores m33 and still sees the identity. The array form adds it: 1 + 1 + 1 -
    // 1 = 2, and w becomes sqrt(2) / 2. It therefore needs m33 = 1 to give a unit quaternion.
    m(3, 3) = -1.0f;
    SFloat4 q;
    math3d::MatrixToQuaternion(q, m);
    ExpectNear(q, {0.0f, 0.0f, 0.0f, 1.0f});
    math3d::MatrixToQuaternion(q, m.m);
    ExpectNear(q, {0.0f, 0.0f, 0.0f, std::sqrt(0.5f)});
}

TEST(Quaternion, SlerpBlendsLinearlyWhenClose)
{
    const SFloat4 a{0.0f, 0.0f, 0.0f, 1.0f};
    const SFloat4 b{0.0f, 0.0f, 0.28f, 0.96f}; // dot 0.96
    SFloat4 out;
    math3d::QuaternionSlerp(out, a, b, 0.5f);
    // Plain averages: 0.28 / 2 = 0.14 and (1 + 0.96) / 2 = 0.98. The squared length is 0.98, so
    // the result is slightly short of a unit quaternion.
    EXPECT_EQ(out.z, 0.14f);
    EXPECT_EQ(out.w, 0.98f); // not renormalised

    // Negated b is the same rotation: the blend goes towards -b.
    math3d::QuaternionSlerp(out, a, Negated(b), 0.5f);
    EXPECT_EQ(out.z, 0.14f);
    EXPECT_EQ(out.w, 0.98f);
}

TEST(Quaternion, SlerpFollowsTheShorterArc)
{
    const SFloat4 a{0.0f, 0.0f, 0.0f, 1.0f};
    const float s60 = std::sqrt(3.0f) / 2.0f;
    const SFloat4 b{0.0f, 0.0f, -s60, -0.5f}; // dot -0.5: 120 degrees apart, 60 the other way

    SFloat4 out;
    math3d::QuaternionSlerp(out, a, b, 0.5f);
    // Half of the 60-degree arc from a to -b: sin 30 = 0.5 and cos 30 = s60.
    ExpectNear(out, {0.0f, 0.0f, 0.5f, s60});
    math3d::QuaternionSlerp(out, a, b, 0.0f);
    ExpectNear(out, a);
    // The blend ends at -b, not b: the same rotation with the opposite sign.
    math3d::QuaternionSlerp(out, a, b, 1.0f);
    ExpectNear(out, Negated(b));
}

} // namespace

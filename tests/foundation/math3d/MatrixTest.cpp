/*
 * Fixes the conventions of the 4x4 matrix functions: points are row vectors, the left factor of a
 * product acts first, and translation sits in the last row. The tests check results against
 * hand-worked points or against the definition, then repeat many operations with the output
 * written over an input. A zero tolerance marks results that must be exact.
 */
#include "foundation/math3d/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using math3d::S3D;
using math3d::SMatrix;

void ExpectNear(const SMatrix& actual, const SMatrix& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

void ExpectNear(const S3D& actual, const S3D& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A general, well-conditioned matrix with a projective column.
SMatrix Sample()
{
    // No element is zero, so a term that is dropped or taken from the wrong place changes the
    // result.
    return {{2.0f, 0.5f, -1.0f, 0.1f,
             0.3f, 3.0f, 0.7f, -0.2f,
             -0.4f, 1.2f, 1.5f, 0.05f,
             4.0f, -2.0f, 6.0f, 1.0f}};
}

SMatrix Identity()
{
    SMatrix m;
    math3d::MatrixIdentity(m);
    return m;
}

TEST(Matrix, RowVectorsApplyTheLeftFactorFirst)
{
    SMatrix move;
    SMatrix turn;
    SMatrix both;
    math3d::MatrixTranslation(move, {1.0f, 0.0f, 0.0f});
    math3d::MatrixRotationY(turn, 90.0f);
    math3d::MatrixMultiply(both, move, turn);

    S3D p;
    // A quarter turn about Y takes +X to -Z.
    math3d::TransformCoord(p, {1.0f, 0.0f, 0.0f}, turn);
    ExpectNear(p, {0.0f, 0.0f, -1.0f});
    // Moves first, to (2, 0, 0), then turns to (0, 0, -2). The other order would give (1, 0, -1).
    math3d::TransformCoord(p, {1.0f, 0.0f, 0.0f}, both);
    ExpectNear(p, {0.0f, 0.0f, -2.0f});

    math3d::MatrixRotationX(turn, 90.0f);
    math3d::TransformCoord(p, {0.0f, 1.0f, 0.0f}, turn);
    ExpectNear(p, {0.0f, 0.0f, 1.0f});
    math3d::MatrixRotationZ(turn, 90.0f);
    math3d::TransformCoord(p, {1.0f, 0.0f, 0.0f}, turn);
    ExpectNear(p, {0.0f, 1.0f, 0.0f});
}

TEST(Matrix, MultiplyMayWriteOverEitherOperand)
{
    const SMatrix a = Sample();
    SMatrix b;
    math3d::MatrixRotationY(b, 30.0f);
    // Gives b a translation, so that its last row takes part in the product as well.
    b(3, 1) = 5.0f;

    SMatrix expected;
    math3d::MatrixMultiply(expected, a, b);
    // Works out one element from the definition, row 1 of a times column 2 of b. The comparisons
    // below only set the function against itself.
    EXPECT_FLOAT_EQ(expected(1, 2), a(1, 0) * b(0, 2) + a(1, 1) * b(1, 2) + a(1, 2) * b(2, 2) + a(1, 3) * b(3, 2));

    SMatrix left = a;
    // A product written straight into its operand would read elements it had already replaced;
    // both positions must match the separate result exactly.
    math3d::MatrixMultiply(left, left, b);
    EXPECT_TRUE(math3d::MatrixEqual(left, expected));
    SMatrix right = b;
    math3d::MatrixMultiply(right, a, right);
    EXPECT_TRUE(math3d::MatrixEqual(right, expected));
}

TEST(Matrix, Inverse)
{
    SMatrix inverse;
    math3d::MatrixInverse(inverse, Identity());
    EXPECT_TRUE(math3d::MatrixEqual(inverse, Identity()));

    SMatrix move;
    SMatrix back;
    math3d::MatrixTranslation(move, {1.0f, 2.0f, 3.0f});
    math3d::MatrixTranslation(back, {-1.0f, -2.0f, -3.0f});
    math3d::MatrixInverse(inverse, move);
    ExpectNear(inverse, back, 0.0f);

    const SMatrix m = Sample();
    math3d::MatrixInverse(inverse, m);
    SMatrix product;
    // Tested from both sides, as a true inverse has to give the identity in either order.
    math3d::MatrixMultiply(product, m, inverse);
    ExpectNear(product, Identity());
    math3d::MatrixMultiply(product, inverse, m);
    ExpectNear(product, Identity());

    SMatrix inPlace = m;
    math3d::MatrixInverse(inPlace, inPlace);
    EXPECT_TRUE(math3d::MatrixEqual(inPlace, inverse));
}

TEST(Matrix, SingularInverseIsNotFinite)
{
    SMatrix flat;
    // Scaling Y by 0 makes the determinant 0. The inverse then contains infinities or NaNs, which
    // is how a caller can recognise the case.
    math3d::MatrixScaling(flat, {1.0f, 0.0f, 1.0f});
    SMatrix inverse;
    math3d::MatrixInverse(inverse, flat);
    bool anyNonFinite = false;
    for (float v : inverse.m)
        anyNonFinite = anyNonFinite || !std::isfinite(v);
    EXPECT_TRUE(anyNonFinite);
}

TEST(Matrix, TransposeMayWriteOverItsInput)
{
    const SMatrix m = Sample();
    SMatrix t;
    math3d::MatrixTranspose(t, m);
    SMatrix inPlace = m;
    math3d::MatrixTranspose(inPlace, inPlace);
    EXPECT_TRUE(math3d::MatrixEqual(inPlace, t));
    // Checks t itself against the definition; the comparison above only shows that both ways of
    // calling agree.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t(c, r), m(r, c));
    }
}

TEST(Matrix, EqualComparesAsFloats)
{
    SMatrix a = Identity();
    SMatrix b = Identity();
    // Zero and minus zero differ in their bits but compare equal, while a NaN differs even from
    // itself. A bytewise comparison would get both cases wrong.
    a(3, 0) = 0.0f;
    b(3, 0) = -0.0f;
    EXPECT_TRUE(math3d::MatrixEqual(a, b));
    // There is no tolerance: a difference of 1e-7 is enough.
    b(2, 1) = 1e-7f;
    EXPECT_FALSE(math3d::MatrixEqual(a, b));
    a(2, 1) = b(2, 1) = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(math3d::MatrixEqual(a, a));
}

// Column 3 decides w = p.x m03 + p.y m13 + p.z m23 + m33.
TEST(Matrix, TransformCoordDividesOnlyByAMeaningfulW)
{
    struct SCase {
        float m33;
        S3D expected;
        S3D expectedInPlace;
    };
    // The translation by 1 takes p to (3, 5, 7). Column 3 is zero above m33, so w equals m33; for
    // m33 = 2 the result is (1.5, 2.5, 3.5).
    const S3D p{2.0f, 4.0f, 6.0f};
    const SCase cases[] = {
        {1.0f, {3.0f, 5.0f, 7.0f}, {3.0f, 5.0f, 7.0f}},    // w = 1: no division
        {0.0f, {3.0f, 5.0f, 7.0f}, {2.0f, 4.0f, 6.0f}},    // w = 0: undivided, in place unchanged
        {2.0f, {1.5f, 2.5f, 3.5f}, {1.5f, 2.5f, 3.5f}},    // w = 2: divided
        {-1.0f, {-3.0f, -5.0f, -7.0f}, {-3.0f, -5.0f, -7.0f}},
    };
    for (const SCase& c : cases) {
        SMatrix m;
        math3d::MatrixTranslation(m, {1.0f, 1.0f, 1.0f});
        m(3, 3) = c.m33;
        S3D out;
        math3d::TransformCoord(out, p, m);
        ExpectNear(out, c.expected, 0.0f);
        S3D inPlace = p;
        math3d::TransformCoordInPlace(inPlace, m);
        ExpectNear(inPlace, c.expectedInPlace, 0.0f);
    }

    // The projective column takes the point into account too.
    SMatrix perspective = Identity();
    // With m23 = 1 and m33 = 0, w is the point's z: (2, 4, 8) is divided by 8.
    perspective(2, 3) = 1.0f;
    perspective(3, 3) = 0.0f;
    S3D out;
    math3d::TransformCoord(out, {2.0f, 4.0f, 8.0f}, perspective);
    ExpectNear(out, {0.25f, 0.5f, 1.0f}, 0.0f);
}

} // namespace

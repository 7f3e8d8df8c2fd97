/*
 * Checks rotation matrices built from degrees against products of single-axis rotations, then the
 * world matrix an object composes from scale, offset, rotation and position. Setters only mark
 * that matrix as out of date, and GetWorldMatrix brings it up to date, so the order of setting and
 * reading matters to the dirty checks. The last test reads three angles from bytes and expects the
 * matrix to come with them.
 */
#include "engine3d/core/ObjectTransform.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <gtest/gtest.h>

namespace {

using namespace sealengine;

void ExpectMatrix(const math3d::SMatrix& actual, const math3d::SMatrix& expected, const std::string& what)
{
    for (int e = 0; e < 16; ++e)
        EXPECT_NEAR(actual.m[e], expected.m[e], 1e-6f) << what << " element " << e;
}

// Reference product for row vectors: the y turn acts first, then x, then z. The angles go in
// unconverted, in the same degrees the tested function takes.
math3d::SMatrix YXZ(float y, float x, float z)
{
    math3d::SMatrix ry, rx, rz, out;
    math3d::MatrixRotationY(ry, y);
    math3d::MatrixRotationX(rx, x);
    math3d::MatrixRotationZ(rz, z);
    math3d::MatrixMultiply(out, ry, rx);
    // The output is also the left operand here, so MatrixMultiply has to cope with writing over
    // its own input.
    math3d::MatrixMultiply(out, out, rz);
    return out;
}

TEST(RotationMatrix, InstancesAndEffectKeysShareOneFunction)
{
    // An instance's x angle of 90 degrees turns about the vertical axis.
    ExpectMatrix(MakeRotationMatrixDegrees(90.0f, 0.0f, 0.0f), {{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
                 "instance x 90");
    // An effect key's x angle of 90 passed as (y, x, z) turns about x.
    ExpectMatrix(MakeRotationMatrixDegrees(0.0f, 90.0f, 0.0f), {{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
                 "effect x 90");
    // The first three cases turn about one axis each, and the mixed one with a negative angle
    // shows a wrong multiplication order, which single turns cannot.
    for (const math3d::S3D& a : {math3d::S3D{90, 0, 0}, math3d::S3D{0, 90, 0}, math3d::S3D{0, 0, 90},
                                 math3d::S3D{30, -60, 125}}) {
        ExpectMatrix(MakeRotationMatrixDegrees(a.x, a.y, a.z), YXZ(a.x, a.y, a.z), "product");
    }
}

TEST(ObjectTransform, TheWorldMatrixComposesItsParts)
{
    CObjectTransform transform;
    math3d::SMatrix identity;
    math3d::MatrixIdentity(identity);
    ExpectMatrix(transform.GetWorldMatrix(), identity, "new");

    // The per-axis scale applies to the offset.
    transform.SetOffset({1.0f, 0.0f, 0.0f});
    transform.SetScale({2.0f, 2.0f, 2.0f});
    math3d::S3D origin;
    math3d::TransformCoord(origin, {}, transform.GetWorldMatrix());
    EXPECT_EQ(origin.x, 2.0f);

    transform.SetUniformScale(3.0f);
    transform.SetRotation(MakeRotationMatrixDegrees(90.0f, 0.0f, 0.0f));
    transform.SetPosition({0.0f, 5.0f, 0.0f});
    math3d::S3D point;
    math3d::TransformCoord(point, {1.0f, 0.0f, 0.0f}, transform.GetWorldMatrix());
    // (1 x 3 + 1) x 2 = 8 along x, turned onto -z, moved up by 5.
    EXPECT_NEAR(point.x, 0.0f, 1e-5f);
    EXPECT_NEAR(point.y, 5.0f, 1e-5f);
    EXPECT_NEAR(point.z, -8.0f, 1e-5f);

    // Equal values change nothing.
    EXPECT_FALSE(transform.IsWorldDirty());
    // The read before the last point check cleared the dirty flag, so these repeated values must
    // be compared with the stored ones, not just stored.
    transform.SetPosition({0.0f, 5.0f, 0.0f});
    transform.SetScale({2.0f, 2.0f, 2.0f});
    transform.SetUniformScale(3.0f);
    transform.SetRotation(MakeRotationMatrixDegrees(90.0f, 0.0f, 0.0f));
    EXPECT_FALSE(transform.IsWorldDirty());
    transform.SetPosition({0.0f, 6.0f, 0.0f});
    EXPECT_TRUE(transform.IsWorldDirty());
    EXPECT_NEAR(transform.GetWorldMatrix()(3, 1), 6.0f, 1e-6f);
    EXPECT_FALSE(transform.IsWorldDirty());
}

TEST(RotationAngles, ReadsThreeAnglesOrNothing)
{
    fileimage::CFileImageMaker maker;
    maker.WriteFloat(0.0f);
    maker.WriteFloat(90.0f);
    maker.WriteFloat(0.0f);
    SRotationAngles angles;
    // Eleven bytes are one short of three floats. The read must consume nothing and store nothing,
    // even though the 90 in the second float is complete.
    fileimage::CFileImageAnalyser shorter(maker.GetData(), maker.GetData() + 11);
    EXPECT_FALSE(angles.Read(shorter));
    EXPECT_EQ(shorter.Remaining(), 11u);
    EXPECT_EQ(angles.angles.y, 0.0f);
    fileimage::CFileImageAnalyser whole(maker.GetData(), maker.GetData() + 12);
    ASSERT_TRUE(angles.Read(whole));
    EXPECT_EQ(angles.angles.y, 90.0f);
    ExpectMatrix(angles.matrix, MakeRotationMatrixDegrees(0.0f, 90.0f, 0.0f), "read");
}

} // namespace

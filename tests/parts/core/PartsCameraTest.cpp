/*
 * Checks the camera arithmetic that places parts on the screen. A CProjection is made from a view
 * size and a field of view, ApplyStep gathers a part's moves and turns into a matrix against it,
 * and TransformPointToScreen or ProjectPartQuad takes the part's own pixels through both to the
 * screen or to clip space. The gathered matrix depends on the projection, so each case hands the
 * same one to both stages. The expected values come from closed formulas, from a pinhole model
 * worked out separately, or from the same step taken without a kept one.
 */
#include "parts/core/KeptTransformStep.h"
#include "parts/core/PartsMatrix.h"
#include "parts/core/PartsTransform.h"
#include "parts/core/Projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using partsengine::CProjection;
using partsengine::SPartsTransform;

// The transform of one part at (x, y), turned about y by the given degrees.
SPartsTransform PartAt(const CProjection& projection, float x, float y, float rotationY = 0.0f)
{
    SPartsTransform transform;
    // Unit scale, a zero origin and no flips leave the place and the turn about y as the only
    // things that shape the matrix.
    transform.ApplyStep(x, y, projection, 1.0f, 1.0f, 0.0f, rotationY, 0.0f, 0, 0, false, false);
    return transform;
}

TEST(PartsCamera, ThePerspectiveHasItsNearFarAndPlane)
{
    for (const float fov : {15.0f, 30.0f, 60.0f}) {
        SCOPED_TRACE(fov);
        const CProjection projection(800, 600, fov);
        const math3d::SMatrix& m = projection.GetMatrix();
        // The field of view spans the width: m(0, 0) is 1 / t whatever the height, and m(1, 1) is
        // that times 800 / 600. At 30 degrees t is about 0.268, which gives 3.73 and 4.98.
        const double t = std::tan(fov / 2.0 * M_PI / 180.0);
        EXPECT_FLOAT_EQ(m(0, 0), static_cast<float>(1.0 / t));
        EXPECT_FLOAT_EQ(m(1, 1), static_cast<float>(800.0 / (600.0 * t)));
        // Points are row vectors, so a point's depth comes out as (1.5 z - 15) / z: 0 at the near
        // distance 10, 1 at the far distance 30, and 0.75 at 20, the plane where unturned parts
        // lie.
        EXPECT_EQ(m(2, 2), 1.5f);
        EXPECT_EQ(m(2, 3), 1.0f);
        EXPECT_EQ(m(3, 2), -15.0f);
        EXPECT_EQ(m(3, 3), 0.0f);
        EXPECT_EQ(projection.GetPlaneDepth(), 0.75f);
        // At distance 20 the view is 2 * 20 * t wide, shared out over 800 pixels. The y unit has
        // the same size but is negative, because pixel rows count downwards while y in the view
        // points up.
        EXPECT_FLOAT_EQ(projection.GetUnitsPerPixelX(), static_cast<float>(40.0 * t / 800.0));
        EXPECT_FLOAT_EQ(projection.GetUnitsPerPixelY(), static_cast<float>(-40.0 * t / 800.0));
        // The inverse is one.
        math3d::SMatrix product;
        math3d::MatrixMultiply(product, m, projection.GetInverse());
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-6f) << r << "," << c;
        }
    }
    // The flat form, scaled by the negated field of view.
    const CProjection flat(800, 400, -2.0f);
    EXPECT_EQ(flat.GetMatrix()(0, 0), 2.0f);
    // The height's scale is 2 * 800 / 400 = 4, so pixels stay square in the flat form too.
    EXPECT_EQ(flat.GetMatrix()(1, 1), 4.0f);
    EXPECT_EQ(flat.GetMatrix()(2, 2), 0.05f);
    EXPECT_EQ(flat.GetPlaneDepth(), 1.0f);
}

TEST(PartsCamera, AnUnturnedPartKeepsItsExactPixelForAnyFieldOfViewAndCentre)
{
    // The places reach beyond the view and between pixels, and the centres lie inside it, on its
    // corner and outside it: neither may matter while the part lies in the plane.
    const float places[][2] = {{0.0f, 0.0f}, {123.0f, 45.0f}, {799.0f, 599.0f}, {-37.0f, 1000.0f}, {0.5f, 300.25f}};
    const float centres[][2] = {{400.0f, 300.0f}, {0.0f, 0.0f}, {-250.0f, 913.0f}};
    for (const float fov : {15.0f, 30.0f, 60.0f}) {
        const CProjection projection(800, 600, fov);
        for (const auto& place : places) {
            const SPartsTransform part = PartAt(projection, place[0], place[1]);
            for (const auto& centre : centres) {
                float x = 0.0f;
                float y = 0.0f;
                partsengine::TransformPointToScreen(x, y, centre[0], centre[1], part.matrix, projection);
                // The comparison is exact, so even a rounding error from going through the camera
                // and back to pixels fails.
                EXPECT_EQ(x, place[0]) << fov << " centre " << centre[0] << "," << centre[1];
                EXPECT_EQ(y, place[1]) << fov << " centre " << centre[0] << "," << centre[1];
            }
            // Drawn, its corner lands on the same pixel of the view.
            const partsengine::SScreenPoint corners[4] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
            partsengine::SClipPoint clip[4];
            partsengine::ProjectPartQuad(part.matrix, corners, 400.0f, 300.0f, clip, projection);
            // After the division by w, x runs from 0 at pixel 0 to 2 at pixel 800, and y from 0
            // down to -2 at pixel 600.
            EXPECT_NEAR(clip[0].x / clip[0].w, place[0] * 2.0f / 800.0f, 1e-5f);
            EXPECT_NEAR(clip[0].y / clip[0].w, -place[1] * 2.0f / 600.0f, 1e-5f);
            // The corners go row by row, so index 3 is the bottom right one, 10 pixels further
            // along.
            EXPECT_NEAR(clip[3].x / clip[3].w, (place[0] + 10.0f) * 2.0f / 800.0f, 1e-5f);
        }
    }
}

TEST(PartsCamera, APartTurnedAboutYForeshortensLikeAPinholeCamera)
{
    const int width = 800;
    const int height = 600;
    const double fov = 30.0;
    const CProjection projection(width, height, static_cast<float>(fov));
    const float partX = 300.0f;
    const float partY = 200.0f;
    const float centreX = 400.0f;
    const float centreY = 300.0f;
    const SPartsTransform part = PartAt(projection, partX, partY, 30.0f);

    // The reference: the part's plane sits 20 units in front of the eye,
    // with 40 tan(fov / 2) / width units per pixel. A point of the part
    // (local pixels) turns about the part's vertical axis, the far side
    // going back, and is seen through the centre.
    const double t = std::tan(fov / 2.0 * M_PI / 180.0);
    const double unit = 40.0 * t / width;
    const double a = 30.0 * M_PI / 180.0;
    for (const float px : {-100.0f, 0.0f, 60.0f, 150.0f}) {
        for (const float py : {0.0f, 40.0f}) {
            const double viewX = (partX - centreX) * unit + px * unit * std::cos(a);
            const double viewY = -(partY - centreY) * unit - py * unit;
            const double depth = 20.0 + px * unit * std::sin(a);
            // The factor width / (2 t) is the focal length in pixels, about 1492.8, and it cancels
            // the unit exactly at depth 20. For px = 150 and py = 0, viewX is about 0.4006 and
            // depth 21.005, so x lands near 428.47.
            const double expectedX = centreX + (width / (2.0 * t)) * viewX / depth;
            const double expectedY = centreY - (width / (2.0 * t)) * viewY / depth;
            float x = px;
            float y = py;
            partsengine::TransformPointToScreen(x, y, centreX, centreY, part.matrix, projection);
            EXPECT_NEAR(x, expectedX, 1e-3) << px << "," << py;
            EXPECT_NEAR(y, expectedY, 1e-3) << px << "," << py;
        }
    }
    EXPECT_TRUE(part.rotated);
    // 150 pixels of the part look narrower than 150.
    float right = 150.0f;
    float y = 0.0f;
    partsengine::TransformPointToScreen(right, y, centreX, centreY, part.matrix, projection);
    // The cosine alone gives 129.9 pixels; the far side also recedes, which brings the width to
    // about 128.5. The extra 1 is slack.
    EXPECT_LT(right - partX, 150.0f * std::cos(a) + 1.0f);
}

TEST(PartsCamera, AnEmptyViewGivesAFiniteCamera)
{
    // An angle of 0 makes t zero and 1 / t infinite, and a negative one takes the flat form. With
    // a width and height of 0 the pixel units and the aspect would divide by zero as well.
    for (const float fov : {30.0f, 0.0f, -1.0f}) {
        SCOPED_TRACE(fov);
        const CProjection projection(0, 0, fov);
        for (int i = 0; i < 16; ++i) {
            EXPECT_TRUE(std::isfinite(projection.GetMatrix().m[i])) << i;
            EXPECT_TRUE(std::isfinite(projection.GetInverse().m[i])) << i;
        }
        EXPECT_TRUE(std::isfinite(projection.GetUnitsPerPixelX()));
        EXPECT_TRUE(std::isfinite(projection.GetUnitsPerPixelY()));
        EXPECT_TRUE(std::isfinite(projection.GetNearHalfHeight()));
        // The turn gives the part's points differing depths, so the projection's divide is put to
        // the test and not just the plane.
        const SPartsTransform part = PartAt(projection, 100.0f, 50.0f, 20.0f);
        float x = 5.0f;
        float y = 5.0f;
        partsengine::TransformPointToScreen(x, y, 0.0f, 0.0f, part.matrix, projection);
        EXPECT_TRUE(std::isfinite(x));
        EXPECT_TRUE(std::isfinite(y));
    }
}

TEST(PartsCamera, TrianglesHoldTheirEdgesAndQuadsTheirDiagonal)
{
    using partsengine::SScreenPoint;
    const SScreenPoint a{0, 0};
    const SScreenPoint b{10, 0};
    const SScreenPoint c{0, 10};
    EXPECT_TRUE(partsengine::IsPointInTriangle(1, 1, a, b, c));
    EXPECT_TRUE(partsengine::IsPointInTriangle(5, 0, a, b, c));
    // This point is on the slanted edge, where x + y = 10; (6, 6) below adds up to 12 and is
    // outside.
    EXPECT_TRUE(partsengine::IsPointInTriangle(5, 5, a, b, c));
    EXPECT_FALSE(partsengine::IsPointInTriangle(6, 6, a, b, c));
    EXPECT_FALSE(partsengine::IsPointInTriangle(-0.5f, 1, a, b, c));
    // With all corners in one place every edge test comes to zero, which would pass for lying on
    // an edge. A triangle without area must hold nothing, not even its own corner.
    EXPECT_FALSE(partsengine::IsPointInTriangle(0, 0, a, a, a));

    const SScreenPoint quad[4] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    EXPECT_TRUE(partsengine::IsPointInQuad(2.5f, 7.5f, quad));  // on the shared diagonal
    // Here x + y is 18, beyond the diagonal, so the second triangle alone can hold the point.
    EXPECT_TRUE(partsengine::IsPointInQuad(9, 9, quad));
    EXPECT_TRUE(partsengine::IsPointInQuad(10, 10, quad));
    EXPECT_FALSE(partsengine::IsPointInQuad(10.5f, 5, quad));
}

TEST(PartsCamera, TheEffectsRotationIsNotNegated)
{
    math3d::SMatrix m;
    partsengine::BuildRotationXMatrixDegrees(m, 90.0f);
    EXPECT_EQ(m(0, 0), 1.0f);
    EXPECT_NEAR(m(1, 1), 0.0f, 1e-6f);
    // The sine stands positive at (1, 2) and negative at (2, 1); a negated angle would swap the
    // two signs.
    EXPECT_NEAR(m(1, 2), 1.0f, 1e-6f);
    EXPECT_NEAR(m(2, 1), -1.0f, 1e-6f);
    EXPECT_EQ(m(3, 3), 1.0f);
    EXPECT_EQ(m(0, 3), 0.0f);
}

} // namespace

// A step taken through the part's kept step answers, change after change,
// the very matrix a step worked out afresh gives: a kept product that
// misses a change of the gathered matrix, the step or the camera fails here.
TEST(PartsCamera, AKeptStepGivesTheFreshMatrixAfterEveryChange)
{
    struct SStep {
        const char* name;
        float parentX, x, y, scale, rotationX, rotationZ;
        int originX;
        bool horizontalFlip, verticalFlip;
        int viewWidth;
    };
    // Nearly every row changes one value of the row before, so a failure names the input that was
    // missed. The second row repeats the first, to let the kept product be used again, and the
    // last returns to the first row's values after the others have replaced them.
    const SStep steps[] = {
        {"first", 0, 100, 50, 1, 0, 0, 0, false, false, 640},
        {"kept", 0, 100, 50, 1, 0, 0, 0, false, false, 640},
        {"parent moved", 20, 100, 50, 1, 0, 0, 0, false, false, 640},
        {"moved", 20, 100, 51, 1, 0, 0, 0, false, false, 640},
        {"scaled", 20, 100, 51, 2, 0, 0, 0, false, false, 640},
        {"turned", 20, 100, 51, 2, 0, 30, 0, false, false, 640},
        {"tilted", 20, 100, 51, 2, 45, 30, 0, false, false, 640},
        {"origin", 20, 100, 51, 2, 45, 30, 7, false, false, 640},
        {"mirrored", 20, 100, 51, 2, 45, 30, 7, true, false, 640},
        {"upside down", 20, 100, 51, 2, 45, 30, 7, true, true, 640},
        {"another camera", 20, 100, 51, 2, 45, 30, 7, true, true, 320},
        {"back", 0, 100, 50, 1, 0, 0, 0, false, false, 640},
    };
    // It lives outside the loop so that each row meets what the previous row left in it.
    partsengine::CKeptTransformStep kept;
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.name);
        // Each row makes its own projection, possibly at the address of the last one, so a camera
        // has to be told apart by its values.
        const CProjection projection(step.viewWidth, 480, CProjection::kDefaultFieldOfView);
        const auto apply = [&](partsengine::CKeptTransformStep* keptStep) {
            // The parent is itself turned by 20 degrees about y, so the step is multiplied onto a
            // matrix that is more than a move.
            SPartsTransform transform = PartAt(projection, step.parentX, 10.0f, 20.0f);
            transform.ApplyStep(step.x, step.y, projection, step.scale, step.scale, step.rotationX, 0.0f,
                                step.rotationZ, step.originX, 3, step.horizontalFlip, step.verticalFlip, keptStep);
            return transform;
        };
        const SPartsTransform fresh = apply(nullptr);
        const SPartsTransform fromKept = apply(&kept);
        // Comparing the bytes allows no tolerance and even tells 0 from -0.
        EXPECT_EQ(std::memcmp(fromKept.matrix.m, fresh.matrix.m, sizeof(fresh.matrix.m)), 0);
        EXPECT_EQ(fromKept.horizontalFlip, fresh.horizontalFlip);
        EXPECT_EQ(fromKept.verticalFlip, fresh.verticalFlip);
        EXPECT_EQ(fromKept.rotated, fresh.rotated);
        EXPECT_EQ(fromKept.scaleX, fresh.scaleX);
    }
}

/*
 * Checks how effect key lists turn into values at a given frame, first through the free evaluation
 * functions for floats, rotations and positions, then through the getters of CParticleEffectObject
 * that sit on top of them. The key lists are built in place, so nothing is read from text and no
 * engine state is set up. The cases pin the edges: before the first key, at and after the last,
 * two keys on one frame, empty lists, and move types other than straight and Bezier. The getters
 * are run once with keys and again with their switches off.
 */
#include "engine3d/core/ObjectTransform.h"
#include "engine3d/particles/EffectKeyEvaluation.h"
#include "engine3d/particles/ParticleEffectObject.h"
#include "foundation/math3d/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace sealengine;

// Compares component by component, so the sign counts: q and -q are the same rotation but fail
// here. Colours use the same four floats and go through it too.
void ExpectQuaternion(const math3d::SFloat4& q, const math3d::SFloat4& want, const char* what)
{
    EXPECT_NEAR(q.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(q.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(q.z, want.z, 1e-5f) << what;
    EXPECT_NEAR(q.w, want.w, 1e-5f) << what;
}

TEST(EffectKeyEvaluation, FloatKeys)
{
    // Each key is frame, interpolation, value. The interpolation of the earlier key governs the
    // span up to the next one, so in the held case key 0 keeps 1.0 up to frame 9.9 although key 1
    // says 1.
    struct SCase {
        const char* what;
        std::vector<SFloatKey> keys;
        float t;
        float want;
    };
    const SCase cases[] = {
        {"between", {{0, 1, 1.0f}, {10, 1, 3.0f}}, 5.0f, 2.0f},
        {"before the first", {{0, 1, 1.0f}, {10, 1, 3.0f}}, -4.0f, 1.0f},
        {"at the last", {{0, 1, 1.0f}, {10, 1, 3.0f}}, 10.0f, 3.0f},
        {"after the last", {{0, 1, 1.0f}, {10, 1, 3.0f}}, 99.0f, 3.0f},
        {"held with なし", {{0, 0, 1.0f}, {10, 1, 3.0f}}, 9.9f, 1.0f},
        {"球面線形 blends linearly", {{0, 2, 1.0f}, {10, 1, 3.0f}}, 5.0f, 2.0f},
        {"equal frames at the frame", {{5, 1, 1.0f}, {5, 1, 2.0f}}, 5.0f, 2.0f},
        {"equal frames before it", {{5, 1, 1.0f}, {5, 1, 2.0f}}, 4.0f, 1.0f},
        {"empty", {}, 3.0f, 1.0f},
    };
    for (const SCase& c : cases)
        EXPECT_FLOAT_EQ(GetFloatKeyValue(c.keys, c.t), c.want) << c.what;
}

TEST(EffectKeyEvaluation, RotationKeys)
{
    // Key angles are in x, y, z order, while MakeRotationMatrixDegrees takes the Y angle first.
    // Both describe a turn about Y here, and frame 5 of 10 makes 90 degrees into 45.
    const std::vector<SRotationKey> slerped = {{0, 2, 0.0f, 0.0f, 0.0f}, {10, 1, 0.0f, 90.0f, 0.0f}};
    math3d::SFloat4 about45;
    math3d::MatrixToQuaternion(about45, MakeRotationMatrixDegrees(45.0f, 0.0f, 0.0f));
    // A quaternion holds half the turn, hence 22.5 degrees: about 0.383 in y and 0.924 in w.
    const float s = std::sin(22.5f * 0.017453292f);
    const float c = std::cos(22.5f * 0.017453292f);
    // A quarter turn of 45 degrees about Y, as the linear form gives it too.
    EXPECT_NEAR(std::fabs(about45.y), s, 1e-6f);
    EXPECT_NEAR(std::fabs(about45.w), c, 1e-6f);
    // Halfway between two keys a slerp and a normalised linear blend meet, so about45 serves as
    // the expected value for both.
    ExpectQuaternion(EvaluateRotationKeys(slerped, 5.0f, kMoveStraight), about45, "slerp");
    std::vector<SRotationKey> linear = slerped;
    linear[0].interpolation = 1;
    ExpectQuaternion(EvaluateRotationKeys(linear, 5.0f, kMoveStraight), about45, "linear");
    linear[0].interpolation = 0;
    ExpectQuaternion(EvaluateRotationKeys(linear, 5.0f, kMoveStraight), {0, 0, 0, 1}, "held");
    ExpectQuaternion(EvaluateRotationKeys({}, 5.0f, kMoveStraight), {0, 0, 0, 1}, "empty");
    // The keys are valid, but a move type that is neither straight nor Bezier gives the identity.
    ExpectQuaternion(EvaluateRotationKeys(slerped, 5.0f, 2), {0, 0, 0, 1}, "move type 2");

    // Angles (x, y, z) turn Y first, then X, then Z.
    const math3d::SFloat4 q = RotationKeyToQuaternion(30.0f, 60.0f, 10.0f);
    math3d::SFloat4 want;
    math3d::MatrixToQuaternion(want, MakeRotationMatrixDegrees(60.0f, 30.0f, 10.0f));
    ExpectQuaternion(q, want, "order");
    math3d::SMatrix m;
    math3d::QuaternionToMatrix(m, q);
    const float cx = std::cos(30.0f * 0.017453292f), sx = std::sin(30.0f * 0.017453292f);
    const float cy = std::cos(60.0f * 0.017453292f), sy = std::sin(60.0f * 0.017453292f);
    const float cz = std::cos(10.0f * 0.017453292f), sz = std::sin(10.0f * 0.017453292f);
    // The product Ry * Rx * Rz for row vectors, written out by hand so the order does not rest on
    // the matrix helper alone. Another order would move terms: here m(1, 2) is plain sin 30 = 0.5,
    // because the first turn, about Y, leaves the y axis where it is.
    const float rows[3][3] = {{cz * cy - sx * sy * sz, sx * sy * cz + sz * cy, -cx * sy},
                              {-sz * cx, cz * cx, sx},
                              {sx * cy * sz + cz * sy, sz * sy - sx * cy * cz, cx * cy}};
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(m(r, col), rows[r][col], 1e-5f) << r << "," << col;
    }
}

TEST(EffectKeyEvaluation, PositionPaths)
{
    // The revolution angle is twice x, so a blend that skips or mixes up the fields gives a wrong
    // number. The fields not set here keep their defaults.
    auto key = [](int frame, int interpolation, float x) {
        SPositionKey k;
        k.frame = frame;
        k.interpolation = interpolation;
        k.x = x;
        k.revolutionAngle = x * 2.0f;
        return k;
    };
    // Straight: all five floats blend.
    const std::vector<SPositionKey> two = {key(0, 1, 0.0f), key(10, 1, 10.0f)};
    // A quarter of the way from 0 to 10 gives x 2.5, and the angle goes from 0 to 20, so 5.
    const SEffectPosition p = EvaluatePositionKeys(two, 2.5f, kMoveStraight);
    EXPECT_FLOAT_EQ(p.x, 2.5f);
    EXPECT_FLOAT_EQ(p.revolutionAngle, 5.0f);

    // Bezier, four keys on a straight line: the curve's frame and x grow alike.
    const std::vector<SPositionKey> four = {key(0, 1, 0.0f), key(10, 1, 10.0f), key(20, 1, 20.0f), key(30, 1, 30.0f)};
    EXPECT_NEAR(EvaluatePositionKeys(four, 15.0f, kMoveBezier).x, 15.0f, 1e-4f);
    EXPECT_FLOAT_EQ(EvaluatePositionKeys(four, 30.0f, kMoveBezier).x, 30.0f);
    EXPECT_FLOAT_EQ(EvaluatePositionKeys(four, -1.0f, kMoveBezier).x, 0.0f);

    // Five keys: keys 0-3 make the curve, then a straight line from key 3.
    std::vector<SPositionKey> five = {key(0, 1, 0.0f), key(10, 1, 50.0f), key(20, 1, -50.0f), key(30, 1, 30.0f),
                                      key(40, 1, 70.0f)};
    // Frame 35 is halfway from key 3 (x 30) to key 4 (x 70), so 50. From frame 40 on the last key
    // holds. Inside the curve, a cubic with the controls 0, 50, -50 and 30 is near 14 at frame 5,
    // far from the 5 of a straight line.
    EXPECT_FLOAT_EQ(EvaluatePositionKeys(five, 35.0f, kMoveBezier).x, 50.0f);
    EXPECT_FLOAT_EQ(EvaluatePositionKeys(five, 45.0f, kMoveBezier).x, 70.0f);
    // The curve bends away from a straight line between its ends.
    EXPECT_GT(std::fabs(EvaluatePositionKeys(five, 5.0f, kMoveBezier).x - 5.0f), 1.0f);

    // Three keys: a quadratic segment, the last key from its frame on.
    const std::vector<SPositionKey> three = {key(0, 1, 0.0f), key(10, 1, 10.0f), key(20, 1, 20.0f)};
    EXPECT_NEAR(EvaluatePositionKeys(three, 5.0f, kMoveBezier).x, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(EvaluatePositionKeys(three, 20.0f, kMoveBezier).x, 20.0f);

    // A held key in a Bezier path.
    const std::vector<SPositionKey> held = {key(0, 0, 1.0f), key(10, 1, 10.0f), key(20, 1, 20.0f)};
    // The held key stays out of the curve and the two keys after it form a straight span. A
    // quadratic over all three would give about 15.06 at frame 15, not 15.
    EXPECT_FLOAT_EQ(EvaluatePositionKeys(held, 5.0f, kMoveBezier).x, 1.0f);
    EXPECT_FLOAT_EQ(EvaluatePositionKeys(held, 15.0f, kMoveBezier).x, 15.0f);

    // Two keys on one frame in a Bezier path.
    const std::vector<SPositionKey> same = {key(5, 1, 1.0f), key(5, 1, 2.0f)};
    // The span is zero frames long, so the later key must win without a division by that length.
    EXPECT_FLOAT_EQ(EvaluatePositionKeys(same, 5.0f, kMoveBezier).x, 2.0f);

    // Frame 15 would give x 15 and angle 30 on either known path, so the zeros show that the keys
    // were ignored.
    const SEffectPosition none = EvaluatePositionKeys(four, 15.0f, 2);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.revolutionAngle, 0.0f);
    EXPECT_EQ(EvaluatePositionKeys({}, 1.0f, kMoveStraight).x, 0.0f);
}

TEST(EffectKeyEvaluation, ObjectGettersAndTheirSwitches)
{
    CParticleEffectObject o;
    // No switch is touched before this half, so it relies on a new object having its lists on. The
    // four size lists hold different values so that a getter reading a neighbour's list shows up.
    o.positionKeys = {{0, 1, 0.0f, 0.0f, 0.0f}, {10, 1, 0.0f, 10.0f, 0.0f}};
    o.sizeKeys = {{0, 1, 2.0f}};
    o.sizeXKeys = {{0, 1, 3.0f}};
    o.sizeYKeys = {{0, 1, 4.0f}};
    o.sizeZKeys = {{0, 1, 5.0f}};
    o.rotationKeys = {{0, 1, 0.0f, 90.0f, 0.0f}};
    o.alphaKeys = {{0, 1, 0.5f}};
    o.multiplyColourKeys = {{0, 1, {0.5f, 0.5f, 0.5f, 1.0f}}};
    o.addColourKeys = {{0, 1, {0.25f, 0.25f, 0.25f, 0.0f}}};
    o.particleMultiplyColourKeys = o.multiplyColourKeys;
    o.particleAddColourKeys = o.addColourKeys;

    EXPECT_FLOAT_EQ(o.GetPositionAt(5.0f).y, 5.0f);
    // The path climbs 10 in 10 frames along y only, so the direction is 1 in y.
    const math3d::S3D up = o.GetMoveDirectionAt(5.0f);
    EXPECT_FLOAT_EQ(up.y, 1.0f);
    EXPECT_FLOAT_EQ(o.GetSizeAt(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(o.GetSizeXAt(1.0f), 3.0f);
    EXPECT_FLOAT_EQ(o.GetSizeYAt(1.0f), 4.0f);
    EXPECT_FLOAT_EQ(o.GetSizeZAt(1.0f), 5.0f);
    // A quarter turn about Y has a y component of about 0.707 in size. Its sign is left open,
    // since both signs mean the same rotation.
    EXPECT_GT(std::fabs(o.GetRotationAt(1.0f).y), 0.5f);
    EXPECT_FLOAT_EQ(o.GetAlphaAt(1.0f), 0.5f);
    EXPECT_FLOAT_EQ(o.GetMultiplyColourAt(1.0f).x, 0.5f);
    EXPECT_FLOAT_EQ(o.GetAddColourAt(1.0f).x, 0.25f);
    EXPECT_FLOAT_EQ(o.GetParticleMultiplyColourAt(1.0f).x, 0.5f);
    EXPECT_FLOAT_EQ(o.GetParticleAddColourAt(1.0f).x, 0.25f);

    // Every switch off: each list's default, however many keys it has.
    o.keyListEnabled.fill(0);
    const SEffectPosition p = o.GetPositionAt(5.0f);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.revolutionRadius, 0.0f);
    const math3d::S3D still = o.GetMoveDirectionAt(5.0f);
    EXPECT_EQ(still.y, 0.0f);
    // Sizes and alpha fall back to 1, not 0, so a switched-off list leaves the particle at full
    // scale and opacity. Colours follow the same idea: ones for multiply, zeros for add.
    for (float size : {o.GetSizeAt(1.0f), o.GetSizeXAt(1.0f), o.GetSizeYAt(1.0f), o.GetSizeZAt(1.0f), o.GetAlphaAt(1.0f)})
        EXPECT_EQ(size, 1.0f);
    ExpectQuaternion(o.GetRotationAt(1.0f), {0, 0, 0, 1}, "rotation off");
    ExpectQuaternion(o.GetMultiplyColourAt(1.0f), {1, 1, 1, 1}, "multiply off");
    ExpectQuaternion(o.GetAddColourAt(1.0f), {0, 0, 0, 0}, "add off");
    ExpectQuaternion(o.GetParticleMultiplyColourAt(1.0f), {1, 1, 1, 1}, "particle multiply off");
    ExpectQuaternion(o.GetParticleAddColourAt(1.0f), {0, 0, 0, 0}, "particle add off");

    // Empty lists on: the same defaults.
    CParticleEffectObject empty;
    ExpectQuaternion(empty.GetMultiplyColourAt(3.0f), {1, 1, 1, 1}, "empty multiply");
    EXPECT_EQ(empty.GetSizeAt(3.0f), 1.0f);

    // A stationary emitter has no direction.
    CParticleEffectObject still2;
    still2.positionKeys = {{0, 1, 2.0f, 2.0f, 2.0f}, {10, 1, 2.0f, 2.0f, 2.0f}};
    // The two keys share one place, so the step has no length to divide by. The result must be
    // exact zeros, not NaN.
    const math3d::S3D zero = still2.GetMoveDirectionAt(5.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

} // namespace

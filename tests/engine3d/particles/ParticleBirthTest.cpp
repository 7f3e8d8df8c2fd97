/*
 * Checks the random values a particle is born with against a second implementation that draws from
 * the same generator in the same order. An object's seed starts one generator that runs on through
 * all its particles, so a word too many or too few shifts every value after it. The tests set up
 * emitter views from an effect and compare their particles with the model value by value, across
 * spawn shapes, direction types and ranges without spread. Further tests cover what setting up
 * builds around the particles: loop copies, child views of emitter references, and the limit on
 * how many elements a view may hold.
 */
#include "foundation/math3d/Quaternion.h"
#include "tests/engine3d/particles/ParticleViewFixture.h"

#include <cmath>
#include <vector>

namespace {

using namespace effecttest;
using sealengine::SParticleBirth;
using math3d::S3D;

// The birth of a particle written again from its order of draws, over its
// own generator, counting the words it takes.
class CBirthModel {
public:
    // The signed seed is converted to unsigned, which is defined for negative values as well.
    explicit CBirthModel(std::int32_t seed) { m_random.Seed(static_cast<std::uint32_t>(seed)); }

    // The generator carries on from call to call, so particles must be asked for in index order,
    // starting at 0, on a fresh model. The order of the statements is the thing being tested:
    // moving one that draws changes all later values.
    SParticleBirth Birth(const CParticleEffectObject& o, int i, int c)
    {
        SParticleBirth b;
        // Births are spread evenly from the first position key to the last, both included. With
        // keys from 0 to 20 and four particles the frames are 0, 6.67, 13.33 and 20. A single
        // particle is born on the first key, which also avoids dividing by zero.
        const float f = c <= 1 ? 0.0f : float(i) / float(c - 1);
        const int first = o.positionKeys.empty() ? 0 : o.positionKeys.front().frame;
        const int last = o.positionKeys.empty() ? 0 : o.positionKeys.back().frame;
        b.life = Int(o.life);
        b.birthFrame = float(last - first) * f + float(first);
        b.endFrame = b.birthFrame + float(b.life);
        const sealengine::SEffectPosition at = o.GetPositionAt(b.birthFrame);
        float* sizes[] = {&b.startSize, &b.endSize, &b.startSizeX, &b.endSizeX,
                          &b.startSizeY, &b.endSizeY, &b.startSizeZ, &b.endSizeZ};
        const sealengine::FloatRange* sizeRanges[] = {&o.startSize, &o.endSize, &o.startSizeX, &o.endSizeX,
                                                      &o.startSizeY, &o.endSizeY, &o.startSizeZ, &o.endSizeZ};
        // Start and end alternate, first for the overall size and then for x, y and z. A size
        // without a range takes no word.
        for (int k = 0; k < 8; ++k)
            *sizes[k] = Float(*sizeRanges[k]);
        b.offsetX = Float(o.offsetX);
        b.offsetY = Float(o.offsetY);
        b.offsetZ = Float(o.offsetZ);
        // The revolution angle is in degrees and turns in the xz plane with z negated: radius 1 at
        // 30 degrees gives (0.866, 0, -0.5).
        const float a = at.revolutionAngle * 0.017453292f;
        S3D offset{at.revolutionRadius * std::cos(a), 0.0f, -at.revolutionRadius * std::sin(a)};
        const S3D shape = Shape(o);
        b.spawnOffset = {offset.x + shape.x, offset.y + shape.y, offset.z + shape.z};
        b.spawnPoint = {at.x + b.spawnOffset.x, at.y + b.spawnOffset.y, at.z + b.spawnOffset.z};
        // Set before Direction() runs, which reads the tangent, the spawn offset and the birth
        // frame from b.
        b.pathTangent = o.GetMoveDirectionAt(b.birthFrame);
        b.startDirection = Direction(o, b);
        // One word is drawn and dropped between the direction and the speed. Without it the speed
        // and everything after it would come from the wrong words.
        U();
        b.speed = Float(o.speed);
        b.acceleration = Float(o.acceleration);
        b.moveDistance = Float(o.moveDistance);
        b.moveCurve = Float(o.moveCurve);
        b.startRotationX = Float(o.startRotationX);
        b.endRotationX = Float(o.endRotationX);
        b.startRotationY = Float(o.startRotationY);
        b.endRotationY = Float(o.endRotationY);
        b.startRotationZ = Float(o.startRotationZ);
        b.endRotationZ = Float(o.endRotationZ);
        b.fadeIn = Float(o.alphaFadeIn);
        b.fadeOut = Float(o.alphaFadeOut);
        // A fade range may reach below zero, as {0, 8} does with -4 to 4, and the negative half
        // becomes no fade. The clamp comes after both draws and so does not affect the order.
        b.fadeIn = b.fadeIn < 0.0f ? 0.0f : b.fadeIn;
        b.fadeOut = b.fadeOut < 0.0f ? 0.0f : b.fadeOut;
        return b;
    }

    int words = 0;

private:
    // The single way to the generator, so that words counts every draw.
    std::uint32_t Word()
    {
        ++words;
        return m_random.Next();
    }
    // The divisor is the largest word, so both 0 and 1 can occur. The division is done in double
    // and narrowed once, since a float cannot hold every 32-bit word.
    float U() { return static_cast<float>(static_cast<double>(Word()) / 4294967295.0); }
    float S() { return 2.0f * U() - 1.0f; }
    // A range of exactly zero takes no word; otherwise the value lies within half the range on
    // either side, so {2, 1} gives 1.5 to 2.5.
    float Float(const sealengine::FloatRange& r) { return r.range == 0.0f ? r.value : r.value + (U() - 0.5f) * r.range; }
    std::int32_t Int(const sealengine::IntRange& r)
    {
        if (r.range <= 0)
            return r.value;
        // The sum is done unsigned, so large values wrap instead of overflowing. The spread starts
        // half a range below the value and leaves out the upper end: {30, 10} gives 25 to 34.
        return std::int32_t(std::uint32_t(r.value) + Word() % std::uint32_t(r.range) - std::uint32_t(r.range / 2));
    }
    static S3D Unit(S3D v)
    {
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A zero vector comes back unchanged instead of being divided by its length.
        return l == 0.0f ? v : S3D{v.x / l, v.y / l, v.z / l};
    }
    // A direction from a point in a cube around the origin, at a cost of three words.
    S3D Random()
    {
        const float x = U() - 0.5f;
        const float y = U() - 0.5f;
        const float z = U() - 0.5f;
        return Unit({x, y, z});
    }
    // Keeps the direction of v and replaces its length by a product of random factors, two for
    // types 1 and 3 and three for 2 and 4. Products lean toward 0 and so toward the centre; types
    // 3 and 4 turn this round with 1 - m. Factors 0.5 and 0.5 give length 0.25 for type 1 and 0.75
    // for type 3. Other types draw nothing and leave v alone.
    S3D Shaped(S3D v, int t)
    {
        float m = 0.0f;
        if (t == 1 || t == 3) {
            const float u1 = U();
            const float u2 = U();
            m = u1 * u2;
        } else if (t == 2 || t == 4) {
            // Named one by one because C++ does not fix the order in which operands are evaluated,
            // and the rounding of a product of three depends on which draw comes first.
            const float u1 = U();
            const float u2 = U();
            const float u3 = U();
            m = u1 * u2 * u3;
        } else {
            return v;
        }
        if (t >= 3)
            m = 1.0f - m;
        const float s = v.x * v.x + v.y * v.y + v.z * v.z;
        // The words are spent even when v is zero and cannot be given a length.
        if (std::sqrt(s) > 0.0f)
            v = {v.x / std::sqrt(s) * m, v.y / std::sqrt(s) * m, v.z / std::sqrt(s) * m};
        return v;
    }
    // Draws points in the cube until one falls inside the unit sphere. A flat ball leaves y at 0
    // without a word, so a try costs two words instead of three. Only the accepted point is shaped
    // and scaled.
    S3D Ball(float d0, int t, bool flat)
    {
        for (int n = 0; n < 100; ++n) {
            const float x = S();
            const float y = flat ? 0.0f : S();
            const float z = S();
            if (x * x + y * y + z * z <= 1.0f) {
                const S3D v = Shaped({x, y, z}, t);
                return {v.x * d0, v.y * d0, v.z * d0};
            }
        }
        // After 100 misses the point lies on the x axis at full distance, so the loop ends
        // whatever the generator gives.
        return {d0, 0.0f, 0.0f};
    }
    S3D Shape(const CParticleEffectObject& o)
    {
        const int t = o.spawnRandomType;
        switch (o.spawnPositionType) {
        case 1:
            return Ball(o.spawnDistance, t, false);
        case 2:
            return Ball(o.spawnDistance, t, true);
        case 3: {
            // All three coordinates are drawn before any is shaped, since the shaping takes words
            // of its own. As a vector with one component, a shaped coordinate keeps only its sign
            // and gets a new size.
            const float x0 = S();
            const float y0 = S();
            const float z0 = S();
            const float x = Shaped({x0, 0, 0}, t).x;
            const float y = Shaped({y0, 0, 0}, t).x;
            const float z = Shaped({z0, 0, 0}, t).x;
            // The three distances are full edge lengths, so a coordinate from -1 to 1 is halved
            // after scaling.
            return {o.spawnDistance * x / 2, o.spawnDistance1 * y / 2, o.spawnDistance2 * z / 2};
        }
        case 4: {
            // The height is drawn before the disc. It runs from 0 up to spawnDistance1 and is not
            // centred: with a distance of 2, y = -1 gives 0 and y = 1 gives 2.
            const float y = Shaped({S(), 0, 0}, t).x;
            const S3D p = Ball(o.spawnDistance, t, true);
            return {p.x, y * o.spawnDistance1 / 2 + o.spawnDistance1 / 2, p.z};
        }
        default:
            // A point spawn takes no words at all.
            return {};
        }
    }
    // Picks a random direction within directionAngle of +Y and turns it so that +Y lands on v,
    // which is expected to be of unit length. An angle of zero or less returns v without a draw.
    S3D Cone(S3D v, const CParticleEffectObject& o)
    {
        if (o.directionAngle <= 0.0f)
            return v;
        // Builds the shortest rotation from +Y to v without trigonometry: e / 2 is the cosine of
        // half the angle, and the axis is the cross product of the two. For v straight down e is
        // 0, and the identity is used instead of dividing by it.
        const float e = std::sqrt(2.0f * v.y + 2.0f);
        const math3d::SFloat4 q = e == 0.0f ? math3d::SFloat4{0, 0, 0, 1} : math3d::SFloat4{v.z / e, 0, -v.x / e, e / 2};
        const float k = std::cos(o.directionAngle * 0.017453292f);
        for (int n = 0; n < 100; ++n) {
            S3D r = Random();
            // The y of a unit vector is the cosine of its angle to +Y, so 40 degrees accepts y
            // from 0.766 up. A rejected try has still used three words.
            if (r.y < k)
                continue;
            // Flattens the cone after the angle test and before the turn. The result is not
            // normalised again, so with a scale other than 1 the direction may not have unit
            // length.
            r.z *= o.directionAngleZScale;
            math3d::SMatrix m;
            math3d::QuaternionToMatrix(m, q);
            return {r.x * m(0, 0) + r.y * m(1, 0) + r.z * m(2, 0) + m(3, 0),
                    r.x * m(0, 1) + r.y * m(1, 1) + r.z * m(2, 1) + m(3, 1),
                    r.x * m(0, 2) + r.y * m(1, 2) + r.z * m(2, 2) + m(3, 2)};
        }
        return v;
    }
    // Types 1 to 3 open a cone round the object's direction, the path tangent and the reversed
    // tangent. Type 4 turns the first by the object's rotation at the birth frame. Type 6 points
    // from the centre to the spawn offset without drawing, and stays zero for a zero offset. Other
    // types are fully random.
    S3D Direction(const CParticleEffectObject& o, const SParticleBirth& b)
    {
        const S3D d = Unit(o.direction);
        const S3D t = b.pathTangent;
        switch (o.directionType) {
        case 1:
            return Cone(d, o);
        case 2:
            return Cone(t, o);
        case 3:
            return Cone({-t.x, -t.y, -t.z}, o);
        case 4: {
            const S3D c = Cone(d, o);
            math3d::SMatrix m;
            math3d::QuaternionToMatrix(m, o.GetRotationAt(b.birthFrame));
            S3D out;
            math3d::TransformCoord(out, c, m);
            return out;
        }
        case 5: {
            // The cross product with a random vector gives a direction at right angles to d. Its
            // three words come before those of the cone.
            const S3D r = Random();
            return Cone(Unit({d.y * r.z - d.z * r.y, d.z * r.x - d.x * r.z, d.x * r.y - d.y * r.x}), o);
        }
        case 6:
            return Unit(b.spawnOffset);
        default:
            return Random();
        }
    }

    math::CGFSRRand m_random;
};

// Flattens a birth in fixed order, the 25 scalars first and then four vectors, so the index in a
// failure message can be looked up here: value 25 is spawnOffset.x and 34 is startDirection.x. The
// life is an integer and is compared separately.
std::vector<float> Floats(const SParticleBirth& b)
{
    const S3D* vectors[] = {&b.spawnOffset, &b.spawnPoint, &b.pathTangent, &b.startDirection};
    std::vector<float> out{b.birthFrame, b.endFrame,  b.startSize,   b.endSize,    b.startSizeX, b.endSizeX,
                           b.startSizeY, b.endSizeY,  b.startSizeZ,  b.endSizeZ,   b.offsetX,    b.offsetY,
                           b.offsetZ,    b.speed,     b.acceleration, b.moveDistance, b.moveCurve, b.startRotationX,
                           b.endRotationX, b.startRotationY, b.endRotationY, b.startRotationZ, b.endRotationZ,
                           b.fadeIn,     b.fadeOut};
    for (const S3D* v : vectors)
        out.insert(out.end(), {v->x, v->y, v->z});
    return out;
}

void ExpectSameBirth(const SParticleBirth& expected, const SParticleBirth& actual, const std::string& where)
{
    EXPECT_EQ(expected.life, actual.life) << where;
    const std::vector<float> a = Floats(expected);
    const std::vector<float> b = Floats(actual);
    // No tolerance is given, so the model has to repeat the rounding of the real code as well as
    // its draws.
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(SameBits(a[i], b[i])) << where << " value " << i << ": " << a[i] << " != " << b[i];
}

class ParticleBirth : public CParticleViewTest {
protected:
    // An object that spends words on every range and moves along a curve
    // of three keys, turning, with a revolution.
    CParticleEffectObject& Busy(const std::string& name, int seed)
    {
        CParticleEffectObject& o = Add(name);
        o.randomSeed = seed;
        o.count = 4;
        o.life = {30, 10};
        o.startSize = {1.0f, 0.5f};
        o.endSizeY = {2.0f, 1.0f};
        o.offsetZ = {0.0f, 0.25f};
        o.speed = {2.0f, 1.0f};
        o.moveCurve = {1.0f, 3.0f};
        o.startRotationZ = {0.0f, 90.0f};
        o.alphaFadeIn = {0.0f, 8.0f};
        o.alphaFadeOut = {1.0f, 6.0f};
        o.spawnDistance = 3.0f;
        o.spawnDistance1 = 2.0f;
        o.spawnDistance2 = 1.5f;
        o.direction = {1.0f, 2.0f, 0.5f};
        o.directionAngle = 40.0f;
        o.directionAngleZScale = 0.5f;
        o.positionKeys = {{0, 1, 0, 0, 0, 1.0f, 30.0f}, {10, 1, 4, 1, 0, 0.5f, 90.0f}, {20, 1, 4, 3, 2, 0, 0}};
        o.rotationKeys = {{0, 1, 0, 0, 0}, {20, 1, 30, 60, 90}};
        return o;
    }
};

TEST_F(ParticleBirth, EveryParticleDrawsWhatTheOrderOfDrawsGives)
{
    // Every spawn shape with every spawn random type, the seven direction
    // types in turn, some without a cone.
    for (int shape = 0; shape < 5; ++shape) {
        for (int random = 0; random < 5; ++random) {
            // Numbers the 25 combinations. Shape 3 with random type 2 is n = 17, which gets
            // direction type 3 and, as 17 % 3 is 2, no cone.
            const int n = shape * 5 + random;
            CParticleEffectObject& o = Busy("o" + std::to_string(n), 1000 + n);
            o.spawnPositionType = shape;
            o.spawnRandomType = random;
            o.directionType = n % 7;
            if (n % 3 == 2)
                o.directionAngle = 0.0f;
        }
    }
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    for (int n = 0; n < m_effect.GetObjectCount(); ++n) {
        const CParticleEffectObject& o = *m_effect.GetObject(n);
        // One model per object, kept through its four particles, because each particle begins
        // where the words of the one before ended.
        CBirthModel model(o.randomSeed);
        const auto& particles = views[n]->GetParticles();
        ASSERT_EQ(particles.size(), 4u);
        for (int i = 0; i < 4; ++i)
            ExpectSameBirth(model.Birth(o, i, 4), particles[i]->GetBirth(),
                            "shape " + std::to_string(o.spawnPositionType) + " random " +
                                std::to_string(o.spawnRandomType) + " direction " + std::to_string(o.directionType) +
                                " particle " + std::to_string(i));
    }
}

TEST_F(ParticleBirth, CountsLivesAndConesTakeTheirWordsAsTheOrderSays)
{
    // Views follow the order of the objects: 0 single, 1 none, 2 negative, 3 fixed life, 4
    // straight. Zero and negative counts still get a view, but one without particles.
    CParticleEffectObject& single = Busy("single", 7);
    single.count = 1;
    Busy("none", 7).count = 0;
    Busy("negative", 7).count = -3;
    Busy("fixed life", 7).life = {12, 0};
    CParticleEffectObject& straight = Busy("straight", 7);
    straight.directionType = 1;
    straight.directionAngle = 0.0f;
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));

    ASSERT_EQ(views[0]->GetParticles().size(), 1u);
    EXPECT_EQ(views[0]->GetParticles()[0]->GetBirth().birthFrame, 0.0f);
    EXPECT_TRUE(views[1]->GetParticles().empty());
    EXPECT_TRUE(views[2]->GetParticles().empty());

    // A life without spread takes no word: the model, which draws none
    // either, stays in step for every later value.
    CBirthModel model(7);
    const SParticleBirth first = model.Birth(*m_effect.GetObject(3), 0, 4);
    EXPECT_EQ(first.life, 12);
    ExpectSameBirth(first, views[3]->GetParticles()[0]->GetBirth(), "fixed life");
    CBirthModel withLife(7);
    // Same seed and settings, but with the life range left in, so the two counts differ by just
    // the word the life takes.
    withLife.Birth(Busy("spread", 7), 0, 4);
    EXPECT_EQ(withLife.words, model.words + 1);

    // The direction (1, 2, 0.5) has squared length 1 + 4 + 0.25 = 5.25. This route rounds
    // differently from the code under test, hence the comparison with a small tolerance.
    const S3D base{1.0f / std::sqrt(5.25f), 2.0f / std::sqrt(5.25f), 0.5f / std::sqrt(5.25f)};
    for (const auto& particle : views[4]->GetParticles()) {
        const S3D& d = particle->GetBirth().startDirection;
        EXPECT_FLOAT_EQ(d.x, base.x);
        EXPECT_FLOAT_EQ(d.y, base.y);
        EXPECT_FLOAT_EQ(d.z, base.z);
    }
}

TEST_F(ParticleBirth, SetUpsRepeatAndLoopCopiesHoldTheSameParticlesShifted)
{
    CParticleEffectObject& o = Busy("looped", 99);
    o.loopCopyCount = 3;
    EmitterViewList a;
    EmitterViewList b;
    ASSERT_TRUE(SetupViews(a));
    ASSERT_TRUE(SetupViews(b));
    std::int32_t first = 0;
    std::int32_t last = 0;
    o.GetFrameRange(first, last);
    // An empty range would make every loop offset zero and the checks below meaningless.
    ASSERT_LT(first, last);
    const auto& copies = a[0]->GetLoopCopies();
    ASSERT_EQ(copies.size(), 3u);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        // Three copies and the original divide the frame range into four equal parts, so the
        // copies are shifted by a quarter, a half and three quarters of it. Their particles are
        // unshifted: the births equal the original's, and the offset is held by the view.
        EXPECT_EQ(copies[i]->GetLoopOffset(), float(i + 1) * float(last - first) / 4.0f);
        EXPECT_EQ(copies[i]->GetLoopFirst(), first);
        EXPECT_EQ(copies[i]->GetLoopLast(), last);
        for (std::size_t p = 0; p < 4; ++p)
            ExpectSameBirth(a[0]->GetParticles()[p]->GetBirth(), copies[i]->GetParticles()[p]->GetBirth(), "copy");
    }
    for (std::size_t p = 0; p < 4; ++p)
        ExpectSameBirth(a[0]->GetParticles()[p]->GetBirth(), b[0]->GetParticles()[p]->GetBirth(), "again");
    EXPECT_EQ(a[0]->GetLoopOffset(), 0.0f);
    // The view that owns the copies has no shift and marks its loop start with -1.
    EXPECT_EQ(a[0]->GetLoopFirst(), -1);
}

// Objects are numbered in the order they are added: self 0, a 1, b 2, to folder 3, folder 4, m1 5,
// m2 6, after 7, missing 8. The expectations below use these numbers.
TEST_F(ParticleBirth, EmitterReferencesMakeChildrenButNeverLoop)
{
    CParticleEffectObject& self = Add("self");
    self.kind = sealengine::kObjectEmitterReference;
    self.referenceEmitter = "self";
    CParticleEffectObject& a = Add("a");
    a.kind = sealengine::kObjectEmitterReference;
    a.referenceEmitter = "b";
    a.count = 2;
    CParticleEffectObject& b = Add("b");
    b.kind = sealengine::kObjectEmitterReference;
    b.referenceEmitter = "a";
    CParticleEffectObject& toFolder = Add("to folder");
    toFolder.kind = sealengine::kObjectEmitterReference;
    toFolder.referenceEmitter = "folder";
    CParticleEffectObject& folder = Add("folder");
    folder.kind = sealengine::kObjectFolder;
    // The uid is copied before more objects are added, so the folder reference is not read
    // afterwards.
    const std::int32_t folderUID = folder.uid;
    for (const char* name : {"m1", "m2"}) {
        CParticleEffectObject& member = Add(name);
        member.parentFolderUID = folderUID;
        member.count = 3;
    }
    Add("after").count = 5;
    Add("missing").kind = sealengine::kObjectEmitterReference;
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));

    // An emitter that refers to itself still gets its own particles, only without children.
    EXPECT_TRUE(views[0]->GetParticles()[0]->GetChildren().empty());
    // a makes b, whose reference back to a makes nothing.
    for (const auto& particle : views[1]->GetParticles()) {
        ASSERT_EQ(particle->GetChildren().size(), 1u);
        const CParticleEmitterView& child = *particle->GetChildren()[0];
        EXPECT_EQ(child.GetObjectIndex(), 2);
        EXPECT_TRUE(child.GetParticles()[0]->GetChildren().empty());
    }
    // A child per member of the folder, and none for what follows it.
    const auto& members = views[3]->GetParticles()[0]->GetChildren();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0]->GetObjectIndex(), 5);
    EXPECT_EQ(members[1]->GetObjectIndex(), 6);
    EXPECT_EQ(members[1]->GetParticles().size(), 3u);
    EXPECT_TRUE(views[8]->GetParticles()[0]->GetChildren().empty());
}

// A view costs one element plus one per particle, and each loop copy costs the same again. With
// limit 100, 24 particles and three copies come to 25 * 4 = 100 and fit, while 25 particles come
// to 104. Nine particles with a child view of nine each make 1 + 9 + 9 * 10 = 100; ten make 111.
// The largest counts must fail without the sum overflowing.
TEST_F(ParticleBirth, AViewPastTheElementLimitFailsToSetUp)
{
    struct SCase {
        std::size_t limit;
        std::int32_t count;
        std::int32_t loopCopies;
        std::int32_t childCount;
        bool ok;
    };
    // Each view counts itself and its particles; the children of emitter
    // references count too.
    const SCase cases[] = {
        {sealengine::kMaxParticleViewElements, 1048576, 0, 0, false},
        {sealengine::kMaxParticleViewElements, 0x7FFFFFFF, 0, 0, false},
        {sealengine::kMaxParticleViewElements, 2, 0x7FFFFFFF, 0, false},
        {100, 99, 0, 0, true},
        {100, 100, 0, 0, false},
        {100, 24, 3, 0, true},
        {100, 25, 3, 0, false},
        {100, 9, 0, 9, true},
        {100, 10, 0, 9, false},
    };
    for (const SCase& c : cases) {
        // The effect is emptied so that "big" is object 0 in every case, the index passed to Setup
        // below.
        m_effect.Clear();
        CParticleEffectObject& o = Add("big");
        o.count = c.count;
        o.loopCopyCount = c.loopCopies;
        o.life = {10, 0};
        o.positionKeys = {{0, 1}, {10, 1}};
        if (c.childCount > 0) {
            o.kind = sealengine::kObjectEmitterReference;
            o.referenceEmitter = "child";
            Add("child").count = c.childCount;
        }
        // Set up directly and not through SetupViews, so the case can give its own limit and read
        // the element count afterwards.
        CParticleEmitterView view;
        sealengine::SParticleSetup setup;
        setup.effect = &m_effect;
        setup.limit = c.limit;
        EXPECT_EQ(view.Setup(0, setup), c.ok) << c.limit << " " << c.count << " " << c.loopCopies << " " << c.childCount;
        // Holds for failed set-ups too: the count stops at the limit and does not run past it
        // first.
        EXPECT_LE(setup.elements, c.limit);
    }
}

} // namespace

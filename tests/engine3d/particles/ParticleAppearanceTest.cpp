/*
 * Tests what the build pass makes of each particle: whether it is visible, its size, angles, fades
 * and colours, its orientation, and the quad it draws. The tests share a sequence: add objects to
 * the effect, set up views, update the views to a frame, then build, which fills draw lists
 * through a context holding the camera. Expected values come from a second calculation written
 * here, from numbers worked out by hand, or from a second set of views whose results must match to
 * the bit. Changes to the instance's scale or angles are made before the update that has to see
 * them.
 */
#include "engine3d/core/GameTexture.h"
#include "engine3d/core/MotionKeys.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/particles/ParticleBillboardList.h"
#include "engine3d/particles/ParticleEffect.h"
#include "foundation/math3d/Quaternion.h"
#include "tests/engine3d/particles/ParticleViewFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using namespace effecttest;
using math3d::S3D;
using math3d::SFloat4;
using sealengine::SParticleAppearance;
using sealengine::SParticleDrawContext;
using sealengine::SParticleDrawLists;

// Adds a fixed camera and a build step to the view fixture. Build expects the views to have been
// updated to the frame already, since it does no update of its own.
class ParticleAppearance : public CParticleViewTest {
protected:
    // The context keeps pointers to the views and the lists it is given, so both must outlive it.
    SParticleDrawContext Context(const EmitterViewList& views, SParticleDrawLists& lists)
    {
        SParticleDrawContext context;
        context.instance = m_instance.get();
        context.effect = &m_effect;
        context.topLevel = &views;
        context.cameraPosition = {0, 0, -10};
        context.cameraUp = {0, 1, 0};
        context.cameraRight = {1, 0, 0};
        // Points from the origin back towards the camera at z = -10, against the direction of
        // looking.
        context.cameraVector = {0, 0, -1};
        context.lists = &lists;
        return context;
    }

    bool Build(const EmitterViewList& views, float frame, SParticleDrawLists& lists)
    {
        const SParticleDrawContext context = Context(views, lists);
        // One context and one set of lists serve the whole loop, so the quads of the views follow
        // one another in view order. The first view that fails ends the build.
        for (const auto& view : views) {
            if (!view->BuildDraw(true, context, frame, {}))
                return false;
        }
        return true;
    }
};

// The build pass's appearance of one top-level particle at frame f,
// written again from its description.
SParticleAppearance Model(const CParticleEffectObject& o, const CParticle& particle, float f)
{
    // Takes the random outcomes from the birth record and does the rest itself. It covers neither
    // the attitude nor the world matrix, and no parent's contribution, so it fits top-level
    // particles alone.
    const sealengine::SParticleBirth& b = particle.GetBirth();
    SParticleAppearance a;
    a.age = f - b.birthFrame;
    // Progress through life from 0 to 1: born at 10 and ending at 50, frame 20 gives 0.25. Where
    // the end is not after the birth, progress stays 0 and the division is avoided.
    const float p = b.endFrame > b.birthFrame ? std::clamp((f - b.birthFrame) / (b.endFrame - b.birthFrame), 0.0f, 1.0f)
                                              : 0.0f;
    // With its end value switched off, a quantity keeps its start value for the whole life.
    const auto mix = [p](float start, float end, bool on) { return on ? start + (end - start) * p : start; };
    const float s = mix(b.startSize, b.endSize, o.endSizeEnabled);
    const float emitterSize = o.GetSizeAt(f);
    // Four factors for each axis: the particle's axis size, its overall size, the object's axis
    // keys and the object's size keys. The keys are read at the effect's frame, not at the
    // particle's age. In the first test frame 20 gives 1.25 from the size keys and 0.5 from the X
    // keys, so X is scaled by 0.625.
    a.size = {mix(b.startSizeX, b.endSizeX, o.endSizeXEnabled) * s * (o.GetSizeXAt(f) * emitterSize),
              mix(b.startSizeY, b.endSizeY, o.endSizeYEnabled) * s * (o.GetSizeYAt(f) * emitterSize),
              mix(b.startSizeZ, b.endSizeZ, o.endSizeZEnabled) * s * (o.GetSizeZAt(f) * emitterSize)};
    // Angles run like sizes, except that the progress first goes through the axis's own easing
    // curve.
    const auto turn = [p](float start, float end, bool on, const SFloat4& curve) {
        return on ? start + (end - start) * sealengine::EvaluateBezierEasing(curve, p) : start;
    };
    a.angles = {turn(b.startRotationX, b.endRotationX, o.endRotationXEnabled, o.rotationCurveX),
                turn(b.startRotationY, b.endRotationY, o.endRotationYEnabled, o.rotationCurveY),
                turn(b.startRotationZ, b.endRotationZ, o.endRotationZEnabled, o.rotationCurveZ)};
    // The fade in is tested first, so it wins where the two fades overlap. With fade in 6, age 3
    // gives 0.5. With life 30 and fade out 10, age 25 gives 5 / 10 = 0.5. A fade of length 0 is
    // skipped, which also avoids dividing by zero.
    float fade = 1.0f;
    if (b.fadeIn != 0.0f && a.age < b.fadeIn)
        fade = a.age / b.fadeIn;
    else if (b.fadeOut != 0.0f && a.age >= float(b.life) - b.fadeOut)
        fade = (float(b.life) - a.age) / b.fadeOut;
    // The fade is clamped before the object's alpha keys are applied, so those keys scale a value
    // between 0 and 1.
    a.alpha = std::clamp(fade, 0.0f, 1.0f) * o.GetAlphaAt(f);
    // Keys for the particle's own colours run with its age but are counted from the first position
    // key. With that key at 10, age 10 reads frame 20, halfway between add colour keys at 10 and
    // 30. The object's colours below are read at the effect's frame instead.
    const float k = o.positionKeys.empty() ? 0.0f : float(o.positionKeys.front().frame);
    const SFloat4 pm = o.GetParticleMultiplyColourAt(k + a.age);
    const SFloat4 em = o.GetMultiplyColourAt(f);
    // Multiply colours combine by product and add colours by sum, with the fourth component
    // treated like the others and nothing clamped.
    a.multiply = {pm.x * em.x, pm.y * em.y, pm.z * em.z, pm.w * em.w};
    const SFloat4 pa = o.GetParticleAddColourAt(k + a.age);
    const SFloat4 ea = o.GetAddColourAt(f);
    a.add = {pa.x + ea.x, pa.y + ea.y, pa.z + ea.z, pa.w + ea.w};
    return a;
}

// Compares 16 floats, allowing for rounding. The index in the message identifies the value: 0 is
// the age, 1 to 3 the size, 4 to 6 the angles, 7 the alpha, 8 to 11 the multiply colour and 12 to
// 15 the add colour.
void ExpectSame(const SParticleAppearance& e, const SParticleAppearance& a, const std::string& where)
{
    const float expected[] = {e.age, e.size.x, e.size.y, e.size.z, e.angles.x, e.angles.y, e.angles.z, e.alpha,
                              e.multiply.x, e.multiply.y, e.multiply.z, e.multiply.w, e.add.x, e.add.y, e.add.z, e.add.w};
    const float actual[] = {a.age, a.size.x, a.size.y, a.size.z, a.angles.x, a.angles.y, a.angles.z, a.alpha,
                            a.multiply.x, a.multiply.y, a.multiply.z, a.multiply.w, a.add.x, a.add.y, a.add.z, a.add.w};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << where << " value " << i;
}

// Sets most of the ranges, curves and key lists at once, and compares the living particles with
// Model at several frames, one of them fractional.
TEST_F(ParticleAppearance, SizesTurnsFadesAndColoursFollowTheFrame)
{
    for (int n = 0; n < 2; ++n) {
        CParticleEffectObject& o = Add("look" + std::to_string(n));
        o.randomSeed = 5 + n;
        o.count = 4;
        o.life = {40, 10};
        o.positionKeys = {{10, 1}, {30, 1}};
        o.startSize = {1.0f, 0.4f};
        o.endSize = {3.0f, 1.0f};
        o.startSizeX = {2.0f, 0.5f};
        o.endSizeY = {0.5f, 0.0f};
        o.endSizeZ = {4.0f, 0.0f};
        // The two objects take opposite settings for these end values, so both the blended and the
        // constant branch are reached.
        o.endSizeEnabled = n == 0;
        o.endSizeYEnabled = n == 1;
        o.startRotationX = {10.0f, 20.0f};
        o.endRotationX = {90.0f, 0.0f};
        o.endRotationY = {180.0f, 30.0f};
        o.endRotationZ = {-45.0f, 0.0f};
        o.endRotationZEnabled = n == 1;
        o.rotationCurveX = {0.4f, 0.0f, 0.2f, 1.0f};
        o.rotationCurveY = {0.1f, 0.8f, 0.9f, 0.2f};
        o.alphaFadeIn = {6.0f, 4.0f};
        o.alphaFadeOut = {10.0f, 0.0f};
        o.sizeKeys = {{10, 1, 1.0f}, {50, 1, 2.0f}};
        o.sizeXKeys = {{0, 1, 0.5f}};
        o.alphaKeys = {{0, 1, 1.0f}, {60, 1, 0.25f}};
        o.multiplyColourKeys = {{0, 1, {1, 0.5f, 0.25f, 1}}, {60, 1, {0.5f, 0.5f, 1, 0.5f}}};
        o.addColourKeys = {{0, 1, {0.1f, 0.2f, 0.3f, 0}}};
        o.particleMultiplyColourKeys = {{10, 1, {1, 1, 1, 1}}, {50, 1, {0, 0.5f, 1, 0.5f}}};
        o.particleAddColourKeys = {{10, 1, {0, 0, 0, 0}}, {30, 1, {0.5f, 0.25f, 0, 0.5f}}};
    }
    // The second object keeps its keys but has this list switched off. Model reads the colour
    // through the object's getter, so the build pass has to agree with that getter about the
    // switch.
    m_effect.GetObject(1)->keyListEnabled[sealengine::kListParticleMultiplyColour] = 0;
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    for (const float frame : {12.0f, 20.0f, 33.5f, 45.0f, 61.0f}) {
        Update(views, frame);
        SParticleDrawLists lists;
        ASSERT_TRUE(Build(views, frame, lists));
        // Walks the billboard list in step with the views and their particles. That works because
        // quads are listed in that same order and particles that are not alive add none.
        std::size_t shown = 0;
        for (int n = 0; n < 2; ++n) {
            const CParticleEffectObject& o = *m_effect.GetObject(n);
            for (const auto& particle : views[n]->GetParticles()) {
                const auto& b = particle->GetBirth();
                // A particle is shown from its birth frame up to, but not including, its end
                // frame.
                const bool living = frame >= b.birthFrame && frame < b.endFrame;
                ASSERT_EQ(particle->IsVisible(), living) << frame;
                if (!living)
                    continue;
                const std::string where = "frame " + std::to_string(frame) + " object " + std::to_string(n);
                ExpectSame(Model(o, *particle, frame), particle->GetAppearance(), where);
                ASSERT_LT(shown, lists.billboards.size());
                const auto& drawn = lists.billboards[shown++];
                EXPECT_EQ(drawn.alpha, particle->GetAppearance().alpha);
                EXPECT_EQ(drawn.age, frame - b.birthFrame);
                // The particles sit at the origin and the camera is 10 away, so the key is the
                // squared distance, 10 x 10 = 100.
                EXPECT_EQ(drawn.depthKey, 100.0f);
                EXPECT_EQ(drawn.cameraVector.z, -1.0f);
                EXPECT_EQ(drawn.billboard, particle->GetBillboard());
            }
        }
        // Catches quads left over beyond those matched to living particles.
        EXPECT_EQ(shown, lists.billboards.size());
    }
}

// Checks visibility at the edges of a life, and for kinds of object that draw no quad.
TEST_F(ParticleAppearance, LifeZeroShowsAtEveryFrameAndFoldersNever)
{
    CParticleEffectObject& always = Add("always");
    // The path starts at frame 10, yet life 0 must show the particle at frame 0 as well.
    always.positionKeys = {{10, 1}};
    CParticleEffectObject& timed = Add("timed");
    timed.positionKeys = {{10, 1}};
    timed.life = {5, 0};
    Add("folder").kind = sealengine::kObjectFolder;
    Add("camera").kind = sealengine::kObjectCamera;
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    struct SCase {
        float frame;
        bool always;
        bool timed;
    };
    // The timed particle is born at 10 and lives 5 frames, so 14.9 still shows it and 15 no longer
    // does.
    for (const SCase& c : {SCase{0, true, false}, SCase{10, true, true}, SCase{14.9f, true, true}, SCase{15, true, false}}) {
        Update(views, c.frame);
        SParticleDrawLists lists;
        ASSERT_TRUE(Build(views, c.frame, lists));
        EXPECT_EQ(views[0]->GetParticles()[0]->IsVisible(), c.always) << c.frame;
        EXPECT_EQ(views[1]->GetParticles()[0]->IsVisible(), c.timed) << c.frame;
        EXPECT_FALSE(views[2]->GetParticles()[0]->IsVisible());
        EXPECT_TRUE(views[3]->GetParticles()[0]->IsVisible()) << "shown, though it draws nothing";
        // One quad for the particle of endless life, plus one while the timed one is alive.
        EXPECT_EQ(lists.billboards.size(), c.timed ? 2u : 1u);
    }
    // A view that is not visible hides its particles.
    SParticleDrawLists lists;
    // The same particle would be visible at frame 10 by its life, so the false argument alone
    // hides it and keeps its quad out of the list.
    ASSERT_TRUE(views[0]->BuildDraw(false, Context(views, lists), 10.0f, {}));
    EXPECT_FALSE(views[0]->GetParticles()[0]->IsVisible());
    EXPECT_TRUE(lists.billboards.empty());
}

// The parent's particle carries a nested view of the object it names. The nested particle must
// combine its own look with the size, colour and alpha of that parent.
TEST_F(ParticleAppearance, ChildrenTakeTheirParentsLook)
{
    CParticleEffectObject& parent = Add("parent");
    parent.kind = sealengine::kObjectEmitterReference;
    parent.referenceEmitter = "child";
    parent.startSize = {2.0f, 0.0f};
    // End sizes are off on both objects where they would matter, so the start sizes hold at frame
    // 4 and the products come out exact.
    parent.endSizeEnabled = false;
    parent.particleMultiplyColourKeys = {{0, 1, {0.5f, 1, 1, 1}}};
    parent.alphaKeys = {{0, 1, 0.5f}};
    CParticleEffectObject& child = Add("child");
    child.startSizeX = {3.0f, 0.0f};
    child.endSizeEnabled = false;
    child.endSizeXEnabled = false;
    child.positionKeys = {{0, 1}};
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    Update(views, 4.0f);
    SParticleDrawLists lists;
    ASSERT_TRUE(Build(views, 4.0f, lists));
    // The path to the nested particle: the parent's view, its particle, the child view of that
    // particle, and the particle in it.
    const CParticle& inner = *views[0]->GetParticles()[0]->GetChildren()[0]->GetParticles()[0];
    ASSERT_TRUE(inner.IsVisible());
    // X is the parent's 2 times the child's 3. Y is the parent's 2 times the child's default of 1.
    EXPECT_EQ(inner.GetAppearance().size.x, 6.0f);
    EXPECT_EQ(inner.GetAppearance().size.y, 2.0f);
    EXPECT_EQ(inner.GetAppearance().multiply.x, 0.5f);
    EXPECT_EQ(inner.GetAppearance().alpha, 0.5f);
    EXPECT_EQ(inner.GetAppearance().age, 4.0f);
    // The child object is also shown by a view of its own, which adds a quad without a parent. The
    // parent's particle adds none for itself.
    EXPECT_EQ(lists.billboards.size(), 2u) << "the child's and the top-level child object's";
}

// Checks the three axes that an attitude gives to a particle with a known direction.
TEST_F(ParticleAppearance, AttitudesOrientTheParticle)
{
    struct SCase {
        std::int32_t attitude;
        S3D direction;
        S3D x;
        S3D y;
        S3D z;
    };
    // Type 2 takes the direction as Y, the camera vector crossed with Y as X, and X crossed with Y
    // as Z. For direction (1, 0, 0) and camera vector (0, 0, -1) that gives X = (0, -1, 0) and Z =
    // (0, 0, 1). Type 1 gives the world axes, and the unknown type 99 must match type 0.
    const SCase cases[] = {
        {1, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Along the camera vector the X axis vanishes: the quad collapses.
        {2, {0, 0, -1}, {0, 0, 0}, {0, 0, -1}, {0, 0, 0}},
        {2, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {2, {1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {0, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {99, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const SCase& k : cases) {
        // The views belong to one round of the loop, so those of the previous case are gone before
        // the effect is cleared.
        m_effect.Clear();
        CParticleEffectObject& o = Add("turned");
        o.attitudeType = k.attitude;
        // Makes the particle use the direction set below, so the expected axes can be written
        // down.
        o.directionType = 1;
        o.direction = k.direction;
        EmitterViewList views;
        ASSERT_TRUE(SetupViews(views));
        Update(views, 0.0f);
        SParticleDrawLists lists;
        ASSERT_TRUE(Build(views, 0.0f, lists));
        const math3d::SMatrix& m = views[0]->GetParticles()[0]->GetAppearance().attitude;
        const S3D rows[] = {k.x, k.y, k.z};
        // The rows of the matrix are the particle's X, Y and Z axes. The small tolerance leaves
        // room for rounding when axes are computed.
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(m(r, 0), rows[r].x, 1e-6f) << k.attitude << " row " << r;
            EXPECT_NEAR(m(r, 1), rows[r].y, 1e-6f) << k.attitude << " row " << r;
            EXPECT_NEAR(m(r, 2), rows[r].z, 1e-6f) << k.attitude << " row " << r;
        }
    }
}

// Attitude 4 turns a particle by the position of the object named as its target.
TEST_F(ParticleAppearance, TargetAttitudeFacesTheTargetObject)
{
    CParticleEffectObject& o = Add("looker");
    o.attitudeType = 4;
    o.targetName = "target";
    o.positionKeys = {{0, 1, 0, 0, 0}};
    Add("target").positionKeys = {{0, 1, 0, 0, 5}};
    // An object that names itself has no distance to its target, so no direction can come from it.
    CParticleEffectObject& self = Add("self");
    self.attitudeType = 4;
    self.targetName = "self";
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    Update(views, 0.0f);
    SParticleDrawLists lists;
    ASSERT_TRUE(Build(views, 0.0f, lists));
    // Z from the target towards the particle, X across the camera's up.
    const math3d::SMatrix& m = views[0]->GetParticles()[0]->GetAppearance().attitude;
    // With the particle at the origin and the target at (0, 0, 5), Z is (0, 0, -1). The camera's
    // up (0, 1, 0) crossed with Z gives X = (-1, 0, 0), and Y remains (0, 1, 0).
    EXPECT_FLOAT_EQ(m(2, 2), -1.0f);
    EXPECT_FLOAT_EQ(m(0, 0), -1.0f);
    EXPECT_FLOAT_EQ(m(1, 1), 1.0f);
    // Naming itself, it faces the camera.
    const math3d::SMatrix& own = views[2]->GetParticles()[0]->GetAppearance().attitude;
    // The camera's right and up are the world's X and Y here, so facing the camera means an
    // identity matrix.
    EXPECT_EQ(own(0, 0), 1.0f);
    EXPECT_EQ(own(2, 2), 1.0f);
}

// Follows one corner of a quad through the whole matrix, with numbers simple enough to check by
// hand.
TEST_F(ParticleAppearance, TheBillboardMatrixPlacesTheQuad)
{
    CParticleEffectObject& o = Add("quad");
    o.positionKeys = {{0, 1, 1, 2, 3}};
    o.startSizeX = {2.0f, 0.0f};
    o.endSizeXEnabled = false;
    o.offsetX = {0.5f, 0.0f};
    o.startRotationZ = {90.0f, 0.0f};
    o.endRotationZEnabled = false;
    // Attitude 1 keeps the world axes, so the attitude adds no turn of its own.
    o.attitudeType = 1;
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    // Set before the update, because the scale acts on the particle's position as well as on the
    // width of its quad.
    m_instance->scale = {3, 1, 1};
    Update(views, 0.0f);
    SParticleDrawLists lists;
    ASSERT_TRUE(Build(views, 0.0f, lists));
    ASSERT_EQ(lists.billboards.size(), 1u);
    // The corner (1, 1): less the offset, stretched to 6 wide, turned a
    // quarter about Z, then moved to the particle, which the instance's
    // scale has moved to (3, 2, 3).
    S3D corner;
    // X: 1 - 0.5 = 0.5, times 2 x 3 = 3. Y stays 1. The quarter turn takes (3, 1) to (-1, 3), and
    // adding (3, 2, 3) gives (2, 5, 3).
    math3d::TransformCoord(corner, {1, 1, 0}, lists.billboards[0].world);
    EXPECT_NEAR(corner.x, 3 - 1, 1e-5f);
    EXPECT_NEAR(corner.y, 2 + 3, 1e-5f);
    EXPECT_NEAR(corner.z, 3, 1e-5f);
}

// The quad's world matrix is the product the build pass is described by,
// taken step by step: for turned and unturned axes, offsets, stretched
// instances and every attitude.
TEST_F(ParticleAppearance, TheBillboardMatrixIsTheDescribedProduct)
{
    // One object for each attitude from 0 to 7. Together with the remainders used below, this
    // mixes attitudes with different sets of turned axes.
    for (std::int32_t attitude = 0; attitude < 8; ++attitude) {
        CParticleEffectObject& o = Add("turned" + std::to_string(attitude));
        o.randomSeed = 11 + attitude;
        o.count = 5;
        o.life = {30, 0};
        o.attitudeType = attitude;
        o.speed = {1.0f, 2.0f};
        o.directionType = attitude % 2;
        o.direction = {0.3f, 0.9f, -0.2f};
        o.startSize = {1.0f, 0.5f};
        o.startSizeX = {2.0f, 1.0f};
        o.startSizeY = {0.5f, 0.25f};
        o.offsetX = {0.5f, 1.0f};
        o.offsetY = {-0.25f, 1.0f};
        // An axis that is off gets exact zeros for both start and end, so its angle is 0
        // throughout and its rotation leaves the quad alone.
        const auto turn = [](bool on, float start) {
            return on ? sealengine::FloatRange{start, 50.0f} : sealengine::FloatRange{0.0f, 0.0f};
        };
        // The remainders spread the cases: attitudes 0 and 6 turn about three axes, 1 and 7 about
        // none, 4 about X alone and 5 about Z alone.
        o.startRotationX = turn(attitude % 2 == 0, 30.0f);
        o.endRotationX = turn(attitude % 2 == 0, -40.0f);
        o.startRotationY = turn(attitude % 3 == 0, -20.0f);
        o.endRotationY = turn(attitude % 3 == 0, 70.0f);
        o.startRotationZ = turn(attitude % 3 != 1, 90.0f);
        o.endRotationZ = turn(attitude % 3 != 1, 10.0f);
        o.rotationKeys = {{0, 1, 10.0f, 20.0f, 30.0f}};
    }
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    m_instance->scale = {2.0f, 0.5f, 1.5f};
    int checked = 0;
    for (const float frame : {0.0f, 7.5f, 21.0f}) {
        Update(views, frame);
        SParticleDrawLists lists;
        ASSERT_TRUE(Build(views, frame, lists));
        for (const auto& view : views) {
            for (const auto& particle : view->GetParticles()) {
                if (!particle->IsVisible())
                    continue;
                const SParticleAppearance& look = particle->GetAppearance();
                const auto& b = particle->GetBirth();
                math3d::SMatrix expected, step;
                // Built in the order in which a corner meets the steps, since a product applies
                // its left factor first: offset, scale, turns about Z, X and Y, attitude, then
                // position.
                math3d::MatrixTranslation(expected, {-b.offsetX, -b.offsetY, 0.0f});
                // The instance's scale stretches the quad in X and Y by the factors set above. The
                // quad is flat, so its Z factor stays 1.
                math3d::MatrixScaling(step, {2.0f * look.size.x, 0.5f * look.size.y, 1.0f});
                math3d::MatrixMultiply(expected, expected, step);
                math3d::MatrixRotationZ(step, look.angles.z);
                math3d::MatrixMultiply(expected, expected, step);
                math3d::MatrixRotationX(step, look.angles.x);
                math3d::MatrixMultiply(expected, expected, step);
                math3d::MatrixRotationY(step, look.angles.y);
                math3d::MatrixMultiply(expected, expected, step);
                math3d::MatrixMultiply(expected, expected, look.attitude);
                math3d::MatrixTranslation(step, particle->GetWorldPosition());
                math3d::MatrixMultiply(expected, expected, step);
                // Compared without tolerance, so the build pass has to round as these steps do.
                // Rearranging the same product mathematically can already fail here.
                for (int e = 0; e < 16; ++e)
                    ASSERT_EQ(look.world.m[e], expected.m[e])
                        << "attitude " << view->GetObject()->attitudeType << " frame " << frame << " element " << e;
                ++checked;
            }
        }
    }
    // At most 8 x 5 x 3 = 120 particles can be checked. The bound keeps the test from passing when
    // few or none were visible.
    EXPECT_GT(checked, 60);
}

// A view that showed other frames before shows a frame as a view set up
// for it does: what a particle looks like (its flight direction for one)
// never comes from an earlier frame.
TEST_F(ParticleAppearance, AFrameLooksTheSameWhateverCameBefore)
{
    // Three attitudes on moving particles, falling along a curved path, so a value kept from an
    // earlier frame would show in the matrices.
    for (const std::int32_t attitude : {7, 4, 2}) {
        CParticleEffectObject& o = Add("curving" + std::to_string(attitude));
        o.count = 6;
        o.life = {40, 10};
        o.attitudeType = attitude;
        // The first object added, which has attitude 7, carries this name. The objects after it
        // therefore aim at something that moves, and the first one names itself.
        o.targetName = "curving7";
        o.speed = {3.0f, 1.0f};
        o.freeFall = true;
        o.directionType = 1;
        o.direction = {0.2f, 1.0f, 0.4f};
        o.positionKeys = {{0, 1, 0, 0, 0}, {20, 1, 4, 2, 1}};
    }
    // This set is kept for the whole test, while a fresh set is made for each frame.
    EmitterViewList stepped;
    ASSERT_TRUE(SetupViews(stepped));
    m_instance->SetAngles({20, 0, 10});
    // Jumps forwards and backwards, repeats 12 and ends at 0, so neither a steady step nor a
    // rising frame number can be relied on.
    for (const float frame : {5.0f, 30.0f, 12.0f, 12.0f, 44.5f, 0.0f}) {
        Update(stepped, frame);
        SParticleDrawLists steppedLists;
        ASSERT_TRUE(Build(stepped, frame, steppedLists));
        EmitterViewList fresh;
        ASSERT_TRUE(SetupViews(fresh));
        Update(fresh, frame);
        SParticleDrawLists freshLists;
        ASSERT_TRUE(Build(fresh, frame, freshLists));
        // Equal counts first, then particle by particle. Both sets come from the same effect, so
        // equal indexes mean the same particle.
        ASSERT_EQ(steppedLists.billboards.size(), freshLists.billboards.size()) << frame;
        for (std::size_t v = 0; v < stepped.size(); ++v) {
            for (std::size_t i = 0; i < stepped[v]->GetParticles().size(); ++i) {
                const CParticle& left = *stepped[v]->GetParticles()[i];
                const CParticle& right = *fresh[v]->GetParticles()[i];
                ASSERT_EQ(left.IsVisible(), right.IsVisible()) << frame;
                if (!left.IsVisible())
                    continue;
                const auto& a = left.GetAppearance();
                const auto& b = right.GetAppearance();
                // A comparison of bytes leaves no tolerance and even tells 0 from -0. The attitude
                // is checked apart from the world matrix so a failure shows which of them differs.
                EXPECT_EQ(0, std::memcmp(&a.attitude, &b.attitude, sizeof a.attitude))
                    << "attitude " << stepped[v]->GetObject()->attitudeType << " frame " << frame << " particle " << i;
                EXPECT_EQ(0, std::memcmp(&a.world, &b.world, sizeof a.world)) << frame << " particle " << i;
            }
        }
    }
}

// Billboards whose attitude the whole pass shares are built the short way
// when the pass lists them straight into the view's list. Over a table of
// object settings, the short way and the general one (records handed to
// the list afterwards) give the same appearances, places, pictures and
// vertices, to the bit.
TEST_F(ParticleAppearance, TheSharedAttitudePassGivesTheGeneralQuads)
{
    // Each entry changes a common base object made in the loop below. Two entries are picked out
    // there by their position in this table, so inserting or reordering entries changes which ones
    // they are.
    const std::function<void(CParticleEffectObject&)> settings[] = {
        [](CParticleEffectObject& o) {
            o.attitudeType = 1;
            o.speed = {2.0f, 0.5f};
            o.freeFall = true;
            o.startSize = {0.2f, 0.1f};
            o.endSize = {0.05f, 0.0f};
            o.alphaKeys = {{0, 1, 1.0f}, {60, 1, 0.5f}};
            o.particleMultiplyColourKeys = {{0, 1, {1.0f, 0.5f, 0.2f, 1.0f}}, {60, 1, {0.2f, 0.5f, 1.0f, 1.0f}}};
        },
        [](CParticleEffectObject& o) {
            // Turned axes, one of them with an easing curve, so these quads cannot be built as
            // unturned ones.
            o.attitudeType = 0;
            o.startRotationX = {10.0f, 20.0f};
            o.endRotationY = {180.0f, 30.0f};
            o.endRotationYEnabled = true;
            o.rotationCurveY = {0.1f, 0.8f, 0.9f, 0.2f};
            o.offsetX = {0.5f, 0.2f};
            o.offsetY = {-0.25f, 0.0f};
            o.startSizeX = {2.0f, 0.5f};
            o.endSizeY = {0.5f, 0.0f};
            o.endSizeYEnabled = true;
            o.alphaFadeIn = {6.0f, 4.0f};
            o.alphaFadeOut = {10.0f, 0.0f};
        },
        [](CParticleEffectObject& o) {
            o.attitudeType = 6;
            o.emitterLinkType = 3;
            o.rotationKeys = {{0, 1, 0, 0, 0}, {40, 1, 30, 60, 10}};
            o.freeFall = true;
            o.mass = 2.0f;
            o.airResistance = 0.5f;
            o.moveDistance = {3.0f, 1.0f};
            o.moveCurve = {2.5f, 0.0f};
            o.particleAddColourKeys = {{0, 1, {0, 0, 0, 0}}, {30, 1, {0.5f, 0.25f, 0, 0.5f}}};
        },
        [](CParticleEffectObject& o) {
            // A number beyond the attitudes 0 to 7 used earlier, which both ways have to treat
            // alike.
            o.attitudeType = 9;
            o.emitterLinkType = 2;
            o.detachAfterSpawn = true;
            o.acceleration = {-1.0f, 0.5f};
            o.moveDistance = {1.0f, 0.0f};
            o.moveCurve = {-3.0f, 0.0f};
            o.loopCopyCount = 1;
        },
        [](CParticleEffectObject& o) {
            o.attitudeType = 1;
            o.editorFlags[0] = true;
            // The goal is the moving folder that the loop adds under this name. An influence of
            // 0.5 leaves the particle's own movement a share in the result.
            o.goalType = 1;
            o.goalEmitterName = "target";
            o.goalInfluence = 0.5f;
            o.life = {0, 0};
            o.moveCurveControls = {0.3f, 0.1f, 0.6f, 0.9f};
            o.moveDistance = {2.0f, 0.0f};
        },
        // Unturned quads placed by the update alone, as the first and third
        // settings: built from the view's packed births.
        [](CParticleEffectObject& o) {
            o.attitudeType = 0;
            o.emitterLinkType = 1;
            o.acceleration = {-2.0f, 0.5f};
            o.moveDistance = {2.0f, 0.5f};
            o.moveCurve = {-2.5f, 0.0f};
            o.endSizeX = {3.0f, 1.0f};
            o.endSizeY = {0.5f, 0.0f};
            o.endSizeEnabled = false;
            o.offsetX = {0.25f, 0.1f};
            o.offsetY = {-0.5f, 0.0f};
            o.alphaFadeIn = {5.0f, 2.0f};
            o.alphaFadeOut = {8.0f, 3.0f};
            // Uses the three interpolations in one list: 1, 0 and 2.
            o.particleAddColourKeys = {
                {0, 1, {0.1f, 0, 0, 0}}, {20, 0, {0.2f, 0.1f, 0, 0}}, {40, 2, {0, 0, 0.5f, 0.25f}}};
        },
        [](CParticleEffectObject& o) {
            o.attitudeType = 1;
            o.emitterLinkType = 2;
            o.life = {0, 0};
            o.speed = {1.0f, 0.5f};
            o.moveCurveControls = {0.3f, 0.1f, 0.6f, 0.9f};
            o.moveDistance = {1.5f, 0.5f};
            o.particleMultiplyColourKeys = {{0, 1, {0.5f, 1.0f, 0.25f, 1.0f}}};
        },
    };
    // Two pictures per billboard, so the image index has more than one possible value when the two
    // ways are compared.
    const auto first = std::make_shared<sealengine::CGameTexture>(nullptr);
    const auto second = std::make_shared<sealengine::CGameTexture>(nullptr);
    for (std::size_t c = 0; c < std::size(settings); ++c) {
        m_effect.Clear();
        CParticleEffectObject& target = Add("target");
        // A folder draws no quad but still has a path, so it serves as a moving goal without
        // adding to the lists.
        target.kind = sealengine::kObjectFolder;
        target.positionKeys = {{0, 1, 3, 1, 0}, {50, 1, -2, 4, 1}};
        CParticleEffectObject& o = Add("sparks");
        o.count = 24;
        o.randomSeed = 11 + static_cast<int>(c);
        o.life = {30, 10};
        o.textureAnimationFrame = 3.0f;
        o.positionKeys = {{0, 1, 0, 0, 0}, {50, 1, 2, 1, -1}};
        o.direction = {0.2f, 1.0f, 0.4f};
        o.directionType = 1;
        // Applied after the common values, so an entry can override them, as those with life 0 do.
        settings[c](o);
        EmitterViewList shortViews;
        EmitterViewList generalViews;
        ASSERT_TRUE(SetupViews(shortViews));
        // Both sets are set up from the same effect and the same seed, so their particles start
        // alike and any difference comes from the way of building.
        ASSERT_TRUE(SetupViews(generalViews));
        for (const EmitterViewList* views : {&shortViews, &generalViews}) {
            for (const auto& view : *views) {
                view->ForEachParticle([&](CParticle& particle) {
                    // Not every particle need have a billboard, so the pointer is tested before
                    // pictures are added.
                    if (sealengine::CParticleBillboard* billboard = particle.GetBillboard()) {
                        billboard->AddImage(first);
                        billboard->AddImage(second);
                    }
                    return true;
                });
            }
        }
        // Angles on three axes and an uneven scale, so swapped axes or a missing factor cannot go
        // unnoticed.
        m_instance->SetAngles({20, 30, 10});
        m_instance->scale = {1.5f, 0.5f, 2.0f};
        for (const float frame : {0.0f, 7.0f, 18.5f, 33.0f, 47.0f}) {
            const std::string where = "settings " + std::to_string(c) + " frame " + std::to_string(frame);
            // The build's frame need not be the update's.
            Update(shortViews, frame);
            Update(generalViews, frame);
            // Settings 3 and 6 are built half a frame after their update: updated at 7, built at
            // 7.5. The others use the same frame for both.
            const float shown = c == 3 || c == 6 ? frame + 0.5f : frame;
            SParticleDrawLists shortLists;
            SParticleDrawLists generalLists;
            sealengine::CParticleBillboardList shortList;
            sealengine::CParticleBillboardList generalList;
            SParticleDrawContext shortContext = Context(shortViews, shortLists);
            SParticleDrawContext generalContext = Context(generalViews, generalLists);
            // A tilted camera, the same for both contexts. Up and the camera vector have length 1
            // and stand at right angles: 0.8 x 0.6 - 0.6 x 0.8 = 0.
            for (SParticleDrawContext* context : {&shortContext, &generalContext}) {
                context->cameraUp = {0.0f, 0.8f, 0.6f};
                context->cameraRight = {1.0f, 0.0f, 0.0f};
                context->cameraVector = {0.0f, 0.6f, -0.8f};
            }
            // The one difference between the contexts. With a list set, the pass puts its quads
            // straight into it. Without one, it leaves records in the draw lists.
            shortContext.billboards = &shortList;
            for (const auto& [views, context] :
                 {std::pair{&shortViews, &shortContext}, std::pair{&generalViews, &generalContext}}) {
                // Goals are applied to the whole set before any view is built. They come after the
                // update and before the build, because they take part in deciding where particles
                // are.
                for (const auto& view : *views)
                    view->ApplyGoals(*views);
                for (const auto& view : *views)
                    ASSERT_TRUE(view->BuildDraw(true, *context, shown, {})) << where;
            }
            // The general way's second half: each record is handed to its billboard, which adds
            // the finished quad to the list.
            for (const auto& draw : generalLists.billboards)
                draw.billboard->Add(draw, generalList);
            // No records may remain, which shows that the quads really went the short way.
            ASSERT_TRUE(shortLists.billboards.empty()) << where;
            const auto& quads = shortList.GetBillboards();
            const auto& expected = generalList.GetBillboards();
            ASSERT_EQ(quads.size(), expected.size()) << where;
            // Two empty lists would agree without proving anything.
            EXPECT_FALSE(quads.empty()) << where;
            // Quads are compared at equal indexes, so the two ways must also agree on their order.
            for (std::size_t i = 0; i < quads.size(); ++i) {
                EXPECT_EQ(quads[i]->GetImageIndex(), expected[i]->GetImageIndex()) << where;
                EXPECT_EQ(quads[i]->GetDepthKey(), expected[i]->GetDepthKey()) << where;
                const auto a = shortList.GetVertices(i);
                const auto b = generalList.GetVertices(i);
                EXPECT_EQ(0, std::memcmp(a.data(), b.data(), sizeof a)) << where << " billboard " << i;
            }
            // The appearances are asked for after the next update: they stay
            // those of the build.
            Update(shortViews, frame + 3.0f);
            Update(generalViews, frame + 3.0f);
            std::size_t visible = 0;
            for (std::size_t v = 0; v < shortViews.size(); ++v) {
                // The two sets cannot be walked in step through callbacks, so the particles are
                // gathered first and then compared by index.
                std::vector<const CParticle*> lefts;
                std::vector<const CParticle*> rights;
                // The comma expression adds the pointer and then returns true, as the callback in
                // the setup above does.
                shortViews[v]->ForEachParticle([&](CParticle& p) { return lefts.push_back(&p), true; });
                generalViews[v]->ForEachParticle([&](CParticle& p) { return rights.push_back(&p), true; });
                ASSERT_EQ(lefts.size(), rights.size());
                for (std::size_t i = 0; i < lefts.size(); ++i) {
                    ASSERT_EQ(lefts[i]->IsVisible(), rights[i]->IsVisible()) << where;
                    if (!lefts[i]->IsVisible())
                        continue;
                    ++visible;
                    const SParticleAppearance& a = lefts[i]->GetAppearance();
                    const SParticleAppearance& b = rights[i]->GetAppearance();
                    // Compares the whole record, attitude and world matrix included, where
                    // ExpectSame compares 16 chosen values with a tolerance.
                    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a)) << where << " particle " << i;
                    const S3D& x = lefts[i]->GetWorldPosition();
                    const S3D& y = rights[i]->GetWorldPosition();
                    EXPECT_EQ(0, std::memcmp(&x, &y, sizeof x)) << where << " particle " << i;
                }
            }
            // One quad for each visible particle: none was drawn without being marked visible, and
            // none marked visible was left out.
            EXPECT_EQ(visible, quads.size()) << where;
        }
    }
}

} // namespace

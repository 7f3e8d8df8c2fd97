/*
 * Checks where particles are at a given frame, mostly against values worked out by hand. Tests
 * describe emitters as effect objects, and SetupViews turns these into emitter views in the order
 * they were added, which is why views are picked by index. Update then places the particles for a
 * frame, reading the instance's position and angles at that moment. Goals are a separate step,
 * applied to each view after the update, since they pull on positions that must already be there.
 * Motion counts 0.03 seconds to a frame, so 100 / 3 frames are one second.
 */
#include "foundation/math3d/Quaternion.h"
#include "tests/engine3d/particles/ParticleViewFixture.h"

#include <cmath>

namespace {

using namespace effecttest;
using math3d::S3D;

// The tolerance holds for each axis on its own, not for the distance between the points.
void ExpectNear(const S3D& expected, const S3D& actual, float tolerance, const std::string& where = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << where;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << where;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << where;
}

class ParticleMotion : public CParticleViewTest {
protected:
    // One particle born at frame 0 that flies along the direction given,
    // living 100 frames.
    CParticleEffectObject& Flyer(const std::string& name, const S3D& direction = {1, 0, 0})
    {
        // No speed or move distance is set, so a flyer left as it comes stays at its emitter.
        // Tests use that to see placement alone.
        CParticleEffectObject& o = Add(name);
        o.life = {100, 0};
        o.directionType = 1;
        o.direction = direction;
        return o;
    }
    const CParticle& First(const EmitterViewList& views, int view) { return *views[view]->GetParticles()[0]; }
};

// GetDisplacement takes an age in frames and a progress from 0 to 1. Speed, acceleration and fall
// follow the age, while a move distance follows the progress, so each case passes 0 for the one it
// does not use.
TEST_F(ParticleMotion, DisplacementFollowsSpeedCurvesAndFall)
{
    Flyer("braking").speed = {2.0f, 0.0f};
    m_effect.GetObject(0)->acceleration = {-1.0f, 0.0f};
    CParticleEffectObject& curve = Flyer("curve");
    curve.moveDistance = {10.0f, 0.0f};
    curve.moveCurve = {2.0f, 0.0f};
    CParticleEffectObject& easeOut = Flyer("ease out");
    easeOut.moveDistance = {10.0f, 0.0f};
    easeOut.moveCurve = {-2.0f, 0.0f};
    CParticleEffectObject& linear = Flyer("linear");
    linear.moveDistance = {10.0f, 0.0f};
    linear.moveCurve = {0.5f, 0.0f};
    CParticleEffectObject& eased = Flyer("eased");
    eased.moveDistance = {10.0f, 0.0f};
    eased.moveCurveControls = {0.5f, 0.0f, 0.5f, 1.0f};
    Flyer("falling").freeFall = true;
    CParticleEffectObject& drag = Flyer("drag");
    drag.freeFall = true;
    drag.mass = 2.0f;
    drag.airResistance = 0.5f;
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));

    // -v / a = 2 s: 66.7 frames; from there it stays at 2 x 2 - 4 / 2.
    for (const float frame : {100.0f, 200.0f, 1000.0f})
        EXPECT_FLOAT_EQ(First(views, 0).GetDisplacement(frame, 0.0f).x, 2.0f) << frame;
    // One second of flight: 2 x 1 - 1 / 2 = 1.5.
    EXPECT_FLOAT_EQ(First(views, 0).GetDisplacement(100.0f / 3.0f, 0.0f).x, 1.5f);
    // A curve of 2 squares the progress: 10 x 0.5 x 0.5 = 2.5. The negative one mirrors it, 10 x
    // (1 - 0.25) = 7.5, and 0.5 counts as a straight line, giving 5 and not 10 x the root of 0.5.
    EXPECT_FLOAT_EQ(First(views, 1).GetDisplacement(0.0f, 0.5f).x, 2.5f);
    EXPECT_FLOAT_EQ(First(views, 2).GetDisplacement(0.0f, 0.5f).x, 7.5f);
    EXPECT_FLOAT_EQ(First(views, 3).GetDisplacement(0.0f, 0.5f).x, 5.0f);
    EXPECT_FLOAT_EQ(First(views, 4).GetDisplacement(0.0f, 0.5f).x,
                    10.0f * sealengine::EvaluateBezierEasing({0.5f, 0.0f, 0.5f, 1.0f}, 0.5f));
    // Half of 9.80665 after one second, downwards along Y.
    EXPECT_NEAR(First(views, 5).GetDisplacement(100.0f / 3.0f, 0.0f).y, -4.903325f, 1e-5f);
    const double t = 2.0;
    // The closed form of a fall with drag in proportion to speed, for mass 2 and resistance 0.5.
    // After two seconds it gives about 16.715, against 19.613 without drag.
    const double fall = (t - (1 - std::exp(-(0.5 / 2.0) * t)) * (2.0 / 0.5)) * (2.0 * 9.80665 / 0.5);
    EXPECT_NEAR(First(views, 6).GetDisplacement(200.0f / 3.0f, 0.0f).y, -fall, 1e-4);
}

TEST_F(ParticleMotion, LinkTypesFollowTheEmitterAsTheyAsk)
{
    // The emitter runs from the origin to (10, 0, 0), turning 90 degrees
    // about Y over 20 frames; each particle flies at 1 unit a second along X.
    for (int link = 0; link < 5; ++link) {
        // Types 0 to 3 are the known ones; 4 is added to see what an unknown value does.
        CParticleEffectObject& o = Flyer("link" + std::to_string(link));
        o.speed = {1.0f, 0.0f};
        o.emitterLinkType = link;
        o.positionKeys = {{0, 1, 0, 0, 0}, {20, 1, 10, 0, 0}};
        o.rotationKeys = {{0, 1, 0, 0, 0}, {20, 1, 0, 90, 0}};
        o.count = 1;
    }
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    // The instance moves only after the set-up, and its 5 units still appear in each result
    // because Update reads the placement.
    m_instance->SetPosition({0, 5, 0});
    Update(views, 20.0f);
    // t = 0.6 s.
    ExpectNear({0.6f, 5, 0}, First(views, 0).GetWorldPosition(), 1e-5f, "stays where born");
    ExpectNear({10.6f, 5, 0}, First(views, 1).GetWorldPosition(), 1e-5f, "follows the position");
    // A turn of 90 degrees about Y takes +X to -Z, so the 0.6 units of flight appear as z = -0.6.
    ExpectNear({0, 5, -0.6f}, First(views, 2).GetWorldPosition(), 1e-5f, "turns where born");
    ExpectNear({10, 5, -0.6f}, First(views, 3).GetWorldPosition(), 1e-5f, "follows and turns");
    // An unknown type gets neither the flight nor the emitter's path, only the instance's own
    // place.
    ExpectNear({0, 5, 0}, First(views, 4).GetWorldPosition(), 1e-5f, "unknown type");
}

// A particle's place must depend on the frame asked for and not on the frames shown before it. One
// set of views is therefore led through a mixed run of frames and compared at each with views set
// up anew.
TEST_F(ParticleMotion, AnyFrameGivesWhatAFreshViewGives)
{
    // Loop copies, linked and turning emitters, children and free fall.
    CParticleEffectObject& a = Add("a");
    a.count = 5;
    a.life = {20, 6};
    a.loopCopyCount = 2;
    a.speed = {3.0f, 1.0f};
    a.acceleration = {-0.5f, 0.2f};
    a.freeFall = true;
    a.emitterLinkType = 3;
    a.spawnPositionType = 1;
    a.spawnDistance = 2.0f;
    a.directionAngle = 30.0f;
    a.directionType = 2;
    a.positionKeys = {{0, 1, 0, 0, 0}, {15, 1, 4, 2, 0}, {30, 1, 0, 4, 4}};
    a.rotationKeys = {{0, 1, 0, 0, 0}, {30, 1, 10, 80, 0}};
    CParticleEffectObject& parent = Add("parent");
    parent.kind = sealengine::kObjectEmitterReference;
    parent.referenceEmitter = "a";
    parent.count = 2;
    parent.life = {50, 0};
    parent.speed = {1.0f, 0.0f};
    parent.positionKeys = {{0, 1, 0, 0, 0}, {10, 1, 0, 0, 3}};
    parent.emitterLinkType = 2;
    EmitterViewList stepped;
    ASSERT_TRUE(SetupViews(stepped));
    m_instance->SetAngles({30, 10, 0});
    m_instance->SetPosition({1, 2, 3});

    // The run jumps back and forth and returns to 40 twice, so anything carried over from an
    // earlier frame would show.
    const float frames[] = {40, 10, 40, 0, 55.5f, 3, 23, 40};
    for (const float frame : frames) {
        Update(stepped, frame);
        EmitterViewList fresh;
        ASSERT_TRUE(SetupViews(fresh));
        Update(fresh, frame);
        // Every particle of every view, copy and child, in the same order.
        std::vector<const CParticle*> left;
        std::vector<const CParticle*> right;
        // The lambda gets itself as an argument because it cannot name itself. It lists a
        // particle, then its children, and a view's loop copies after its particles; using it on
        // both sides makes equal indices mean the same particle.
        const auto collect = [](const auto& self, const EmitterViewList& views, std::vector<const CParticle*>& out) -> void {
            for (const auto& view : views) {
                for (const auto& particle : view->GetParticles()) {
                    out.push_back(particle.get());
                    self(self, particle->GetChildren(), out);
                }
                self(self, view->GetLoopCopies(), out);
            }
        };
        collect(collect, stepped, left);
        collect(collect, fresh, right);
        ASSERT_EQ(left.size(), right.size());
        // Emitter "a" has 5 particles in the view and in each of 2 copies, so 15. The parent adds
        // 2 particles, each with a full set of 15 children: 15 + 2 + 30 = 47.
        ASSERT_EQ(left.size(), 5u * 3 + 2 + 2 * 5 * 3);
        for (std::size_t i = 0; i < left.size(); ++i) {
            const S3D& x = left[i]->GetWorldPosition();
            const S3D& y = right[i]->GetWorldPosition();
            // Bits are compared, not nearness, because adding up motion step by step would differ
            // from a direct calculation in the last digits.
            EXPECT_TRUE(SameBits(x.x, y.x) && SameBits(x.y, y.y) && SameBits(x.z, y.z))
                << "frame " << frame << " particle " << i;
            EXPECT_TRUE(SameBits(left[i]->GetCurrentProgress(), right[i]->GetCurrentProgress()));
        }
    }
}

TEST_F(ParticleMotion, LoopCopiesShowTheirFramesShifted)
{
    CParticleEffectObject& o = Add("looped");
    o.count = 2;
    o.life = {10, 0};
    o.positionKeys = {{0, 1}, {30, 1}};
    o.loopCopyCount = 3;
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    const auto& copies = views[0]->GetLoopCopies();
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0]->GetLoopOffset(), 10.0f);
    struct SCase {
        int copy;
        float frame;
        float shown;
    };
    // Within a span of 40 frames, the last key at 30 plus the life of 10, a copy adds its offset
    // and wraps. Copy 0 shows 35 + 10 - 40 = 5 at frame 35. Copy 2 shows 5 at frame 15, which fits
    // an offset of 30. Frames below 0 or from 40 on come back unchanged.
    const SCase cases[] = {{0, 35, 5}, {0, 0, 10}, {0, 29.5f, 39.5f}, {0, 30, 0}, {2, 15, 5},
                           {0, 40, 40}, {0, -1, -1}, {1, 100, 100}};
    for (const SCase& c : cases)
        EXPECT_EQ(copies[c.copy]->MapFrame(c.frame), c.shown) << c.copy << " " << c.frame;
    EXPECT_EQ(views[0]->MapFrame(35), 35.0f);
}

TEST_F(ParticleMotion, GoalsPullByProgressAndInfluence)
{
    CParticleEffectObject& goal = Add("goal");
    goal.positionKeys = {{0, 1, 10, 0, 0}};
    // A goal emitter needs no particles of its own: the pull is towards where the emitter stands.
    goal.count = 0;
    CParticleEffectObject& pulled = Flyer("pulled", {0, 1, 0});
    pulled.goalType = 1;
    pulled.goalEmitterName = "goal";
    pulled.goalInfluence = 0.5f;
    pulled.speed = {1.0f, 0.0f};
    pulled.loopCopyCount = 3;
    pulled.positionKeys = {{0, 1}, {1, 1}};
    CParticleEffectObject& nowhere = Flyer("nowhere", {0, 1, 0});
    nowhere.goalType = 1;
    nowhere.goalEmitterName = "missing";
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    m_instance->SetPosition({0, 0, 2});
    Update(views, 50.0f);
    const CParticle& particle = First(views, 1);
    ASSERT_FLOAT_EQ(particle.GetCurrentProgress(), 0.5f);
    // Taken as a copy between the two steps, since ApplyGoals changes the particle's position in
    // place. The pull is progress x influence, 0.5 x 0.5, so y goes from 1.5 to 1.125.
    const S3D before = particle.GetWorldPosition();
    for (const auto& view : views)
        view->ApplyGoals(views);
    // A quarter of the way to the goal at (10, 0, 2).
    ExpectNear({before.x + 2.5f, before.y * 0.75f, 2}, particle.GetWorldPosition(), 1e-5f);
    // The flight is along Y from x = 0, so an x above 0 can only come from the goal.
    const CParticle& copy = *views[1]->GetLoopCopies()[0]->GetParticles()[0];
    EXPECT_GT(copy.GetWorldPosition().x, 0.0f) << "loop copies are pulled too";
    // An unknown goal name does not fail the set-up; the index stays -1 and nothing pulls.
    EXPECT_EQ(First(views, 2).GetGoalEmitterIndex(), -1);
    EXPECT_EQ(First(views, 2).GetWorldPosition().x, 0.0f);
}

TEST_F(ParticleMotion, FramesOfATargetDriveFrameReferences)
{
    const std::int32_t number = m_table.Create(nullptr);
    const auto target = m_table.Get(number);
    sealengine::SMotionClock clock;
    clock.mode = sealengine::SMotionClock::kLoop;
    clock.frame = 12.0f;
    target->SetMotionClock(clock);
    // The object's reference is an index into the instance's targets, and the entry there is the
    // target's number in the table.
    m_instance->targets[2] = number;
    CParticleEffectObject& o = Flyer("follower");
    o.frameReference = sealengine::kFrameOfTarget;
    o.frameReferenceTarget = 2;
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    const CParticle& particle = First(views, 0);

    EXPECT_EQ(particle.GetFrame(40.0f, *m_instance), 40.0f) << "the instance's clock stands";
    m_instance->SetMotionClock(clock);
    EXPECT_EQ(particle.GetFrame(40.0f, *m_instance), 12.0f);
    // While the target blends into its next motion its frame is not used, and the particle gets 0,
    // the same as without a target.
    target->blendWithNextMotion = true;
    EXPECT_EQ(particle.GetFrame(40.0f, *m_instance), 0.0f);
    target->blendWithNextMotion = false;
    m_instance->targets[2] = -1;
    EXPECT_EQ(particle.GetFrame(40.0f, *m_instance), 0.0f) << "no target";
    m_instance->targets[2] = number;
    // The update goes through the same choice of frame: the target's 12 out of a life of 100 gives
    // 0.12, although 40 is passed in.
    Update(views, 40.0f);
    EXPECT_FLOAT_EQ(particle.GetCurrentProgress(), 0.12f);
}

// Here the frames shown before do matter. The detached particle keeps the instance's place from
// the first update after its birth at frame 5, which is the one at frame 6 with x = 10.
TEST_F(ParticleMotion, TheIndependenceLatchKeepsTheBirthPlacement)
{
    for (const bool detach : {true, false}) {
        CParticleEffectObject& o = Flyer(detach ? "detached" : "attached");
        o.detachAfterSpawn = detach;
        o.positionKeys = {{5, 1}};
    }
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    m_instance->SetPosition({0, 0, 0});
    Update(views, 2.0f);
    EXPECT_FALSE(First(views, 0).IsLatched()) << "before birth";
    m_instance->SetPosition({10, 0, 0});
    Update(views, 6.0f);
    EXPECT_TRUE(First(views, 0).IsLatched());
    m_instance->SetPosition({20, 0, 0});
    m_instance->SetAngles({90, 0, 0});
    // Frame 3 lies before the birth, and going back to it does not undo the latch.
    for (const float frame : {8.0f, 3.0f}) {
        Update(views, frame);
        EXPECT_EQ(First(views, 0).GetWorldPosition().x, 10.0f) << frame;
        EXPECT_EQ(First(views, 1).GetWorldPosition().x, 20.0f) << frame;
    }
}

TEST_F(ParticleMotion, FlightDirectionIsTheStepToTheNextFrame)
{
    CParticleEffectObject& o = Flyer("flight", {0, 0, 1});
    o.speed = {2.0f, 0.0f};
    o.attitudeType = 7;
    CParticleEffectObject& still = Flyer("still");
    still.attitudeType = 7;
    // Pulled off its path by a goal: the direction stays that of the path.
    CParticleEffectObject& pulled = Flyer("pulled", {0, 0, 1});
    pulled.speed = {2.0f, 0.0f};
    pulled.attitudeType = 7;
    pulled.goalType = 1;
    pulled.goalEmitterName = "still";
    pulled.goalInfluence = 1.0f;
    EmitterViewList views;
    ASSERT_TRUE(SetupViews(views));
    m_instance->SetAngles({90, 0, 0});
    Update(views, 10.0f);
    for (const auto& view : views)
        view->ApplyGoals(views);
    // The instance's angle turns the path from +Z to +X. The result has length 1 although one
    // frame covers only 0.06 units.
    ExpectNear({1, 0, 0}, First(views, 0).GetFlightDirection(), 1e-5f);
    // A particle that does not move has no direction to normalise, and the answer is exactly zero.
    ExpectNear({0, 0, 0}, First(views, 1).GetFlightDirection(), 0.0f);
    // Shows that the goal did pull the particle back, without which the check of its direction
    // would prove nothing.
    EXPECT_LT(First(views, 2).GetWorldPosition().x, First(views, 0).GetWorldPosition().x);
    ExpectNear({1, 0, 0}, First(views, 2).GetFlightDirection(), 1e-5f);
}

} // namespace

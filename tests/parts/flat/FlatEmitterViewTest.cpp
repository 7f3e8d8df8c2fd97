/*
 * Plays small Flats, written in memory, through a root layer view and checks the emitter's
 * particles against counts, positions and alphas worked out by hand. Play writes and loads a spec
 * and puts a fresh view on it, so it comes before anything that reads the view; StepTo then
 * advances with drawing, and Shown and Snapshot read the resulting sprites. The proxy data belongs
 * to the fixture and not to the view, so a picture replaced in it stays replaced over later calls
 * of Play. The schedule alone is tested without a fixture, as a plain function.
 */
#include "parts/core/PartsModelBlender.h"
#include "parts/flat/FlatProxyData.h"
#include "tests/parts/flat/FlatEmitterSupport.h"
#include "tests/support/PartsFrameFixture.h"

#include <cmath>
#include <vector>

namespace {

using namespace flattest;
using partsengine::CFlatEmitterView;
using partsengine::CFlatLayerView;
using partsengine::CPartsModelBlender;

// Pixels per metre of the writer's default header: 1280 pixels over 16 m.
constexpr float kPixelsPerMetre = 80.0f;

class FlatEmitterView : public ::testing::Test {
protected:
    // "opaque" is a CG of the run, opaque all over.
    FlatEmitterView() : m_frame(testsupport::CPartsFrameFixture::WithPatterns({{"opaque", 8, 8}})) {}
    void SetUp() override { ASSERT_TRUE(m_frame.IsStarted()); }

    // The Flat played from its first frame on a root view of its own.
    void Play(const SEmitterFlat& spec)
    {
        m_flat = LoadFlat(WriteEmitterFlat(spec));
        ASSERT_TRUE(m_flat);
        m_view = std::make_unique<CFlatLayerView>(nullptr, nullptr, nullptr, &m_proxy);
        m_view->SetData(m_flat.Get(), m_flat->GetMainTimeLine());
    }
    // Steps until the frame is shown, each step drawn.
    void StepTo(std::int32_t frame, const CPartsModelBlender& state = CPartsModelBlender())
    {
        // At least one step is taken even when the frame is already reached. A new view shows
        // frame 0 on its first step, so StepTo(0) works, and asking for consecutive frames takes
        // one step each.
        do
            m_view->Advance(false, state, true);
        while (m_view->GetCurrentFrame() < frame);
    }
    CFlatEmitterView* Emitter() const { return EmitterOf(*m_view); }
    std::vector<const ririduri::CSprite*> Shown() const { return ShownParticles(*m_view); }
    // The corners and alpha of every particle shown.
    std::vector<float> Snapshot() const
    {
        // The values follow slot order, so two snapshots are equal only if the same particles sit
        // in the same order at exactly the same places.
        std::vector<float> values;
        for (const ririduri::CSprite* sprite : Shown())
            for (const auto& corner : sprite->projected)
                values.insert(values.end(), {corner.x, corner.y, float(sprite->alpha)});
        return values;
    }

    // Members are destroyed last to first: the view goes before the Flat and the proxy data it was
    // given, and the frame goes last.
    testsupport::CPartsFrameFixture m_frame;
    partsengine::CFlatProxyData m_proxy;
    FlatRef m_flat;
    std::unique_ptr<CFlatLayerView> m_view;
};

TEST(FlatEmitterSchedule, SpreadsTheParticlesOverTheWindowAsEvenlyAsSinglePrecisionDoes)
{
    struct SCase {
        std::int32_t total;
        std::int32_t frames;
        std::vector<std::int32_t> schedule;
    };
    // 10 over 4 steps by 2.5, so the running totals 2, 5, 7 and 10 give 2, 3, 2, 3. 3 over 5 puts
    // one particle first and spreads the other two by steps of 0.5.
    const std::vector<SCase> cases{
        {10, 4, {2, 3, 2, 3}},
        {3, 5, {1, 0, 1, 0, 1}},
        {4, 4, {1, 1, 1, 1}},
        {9, 1, {9}},
        {1, 3, {1, 0, 0}},
        // Nothing asked for gives nothing, not a first particle.
        {0, 3, {0, 0, 0}},
        {-5, 2, {0, 0}},
        {5, 0, {}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CFlatEmitterView::BuildSchedule(c.total, c.frames), c.schedule) << c.total << " over " << c.frames;
    // Equal counts give exactly one particle a frame. The tests below that ask for 71 particles
    // over a window of 71 frames build on this.
    const std::vector<std::int32_t> even = CFlatEmitterView::BuildSchedule(71, 71);
    EXPECT_EQ(even, std::vector<std::int32_t>(71, 1));
}

TEST_F(FlatEmitterView, ParticlesAreBornOverTheWindowThatLetsEachLiveItsLifeWithinTheLayer)
{
    SEmitterFlat spec;
    spec.frames = 100;
    spec.emitter = PlainEmitter(71, 30);
    Play(spec);
    // The window is frames 0 to 70, one particle each; a particle lives
    // 30 frames.
    for (const auto& [frame, alive] : std::vector<std::pair<int, std::size_t>>{
             {0, 1}, {29, 30}, {40, 30}, {70, 30}, {80, 20}, {99, 1}}) {
        // The view only steps forward here, so the frames are listed in rising order. At frame 80
        // the births 51 to 70 are alive, which is 20; at 99 only birth 70 is left, at age 29.
        StepTo(frame);
        EXPECT_EQ(Shown().size(), alive) << "frame " << frame;
        EXPECT_EQ(Emitter()->GetShownParticleCount(), int(alive));
    }
    // Slots are kept and reused: never more than were alive at once.
    EXPECT_EQ(Emitter()->GetParticleViewCount(), 30);
    // Random pools are bounded by the life, as no more than 30 birth frames can be alive at once.
    EXPECT_LE(Emitter()->GetRandomPools().GetPoolCount(), 30u);
    EXPECT_EQ(Emitter()->GetRandomPools().GetCapacity(), 30u);
}

TEST_F(FlatEmitterView, ParticlesFadeInAndOutOverTheirFrames)
{
    SEmitterFlat spec;
    spec.frames = 100;
    spec.emitter = PlainEmitter(71, 30);
    spec.emitter.fadeIn = 10;
    spec.emitter.fadeOut = 10;
    Play(spec);
    // Frame 29 is the first at which every age from 0 to 29 is present. The newborn has alpha 0
    // and still counts as shown.
    StepTo(29);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 30u);
    // Slot i was born at frame i, so its age is 29 - i.
    const auto alphaAt = [&](int age) { return shown[std::size_t(29 - age)]->alpha; };
    EXPECT_EQ(alphaAt(0), 0);
    // 5 of 10 frames give 127.5, cut down to 127. Fading out starts after age 20, so that age is
    // still at 255, and age 21 has 9 frames left: 229.5, cut to 229.
    EXPECT_EQ(alphaAt(5), 127);
    EXPECT_EQ(alphaAt(10), 255);
    EXPECT_EQ(alphaAt(20), 255);
    EXPECT_EQ(alphaAt(21), 229);
}

TEST_F(FlatEmitterView, GravityPullsAParticleDownAsAFreeFallOrAgainstDrag)
{
    // One particle, born at frame 0, watched at 1 s (60 frames).
    for (const auto& [mass, drag, metres] : std::vector<std::tuple<float, float, float>>{
             {0.0f, 0.0f, 4.903325f}, {1.0f, 0.0f, 4.903325f}, {1.0f, 2.0f, 2.7834566f}}) {
        SEmitterFlat spec;
        spec.frames = 120;
        spec.emitter = PlainEmitter(1, 90);
        spec.emitter.gravity = true;
        spec.emitter.mass = mass;
        spec.emitter.airResistance = drag;
        Play(spec);
        StepTo(60);
        const auto shown = Shown();
        ASSERT_EQ(shown.size(), 1u);
        // Origin position 1 puts the first corner on the emission point, so its y is the fall
        // itself. With mass 1 and drag 2 the fall after 1 s is (1 - 0.5 * (1 - e^-2)) * 4.903325,
        // about 2.783 m or 222.7 pixels.
        EXPECT_NEAR(shown[0]->projected[0].y, metres * kPixelsPerMetre, 0.01) << mass << ", " << drag;
        EXPECT_NEAR(shown[0]->projected[0].x, 0.0f, 0.001);
    }
}

TEST_F(FlatEmitterView, ADecelerationStopsTheParticleWhereItsSpeedRunsOut)
{
    SEmitterFlat spec;
    spec.frames = 300;
    // The life of 280 frames outlasts the last check at frame 240, and a single particle is born
    // at frame 0, so frames count its age.
    spec.emitter = PlainEmitter(1, 280);
    spec.emitter.directionType = 1;
    spec.emitter.directionX = 1;
    spec.emitter.speed = 4;
    spec.emitter.acceleration = -2;
    Play(spec);
    // 4 m/s slowed by 2 m/s^2: 3 m after 1 s, 4 m from 2 s on.
    for (const auto& [frame, metres] : std::vector<std::pair<int, float>>{{60, 3.0f}, {120, 4.0f}, {240, 4.0f}}) {
        StepTo(frame);
        const auto shown = Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NEAR(shown[0]->projected[0].x, metres * kPixelsPerMetre, 0.01) << "frame " << frame;
        EXPECT_NEAR(shown[0]->projected[0].y, 0.0f, 0.001);
    }
}

TEST_F(FlatEmitterView, BothSpreadFormsKeepEveryDirectionInsideTheCone)
{
    std::vector<std::vector<float>> angles;
    // Version 14 is the first with the newer spread form, so these two lie on either side of the
    // change.
    for (std::int32_t version : {13, 14}) {
        SEmitterFlat spec;
        spec.header.version = version;
        spec.frames = 40;
        // 30 particles over a window of 31 frames leave only the second frame empty, so at frame
        // 30 the births 21 to 30 are all there.
        spec.emitter = PlainEmitter(30, 10);
        spec.emitter.directionType = 1;
        spec.emitter.directionX = 1;
        spec.emitter.spread = 60;
        spec.emitter.speed = 1;
        Play(spec);
        StepTo(30);
        const auto shown = Shown();
        ASSERT_EQ(shown.size(), 10u);
        std::vector<float>& seen = angles.emplace_back();
        for (const ririduri::CSprite* sprite : shown) {
            // At 1 m/s a particle moves about 1.3 pixels a frame, so only the newborn is too close
            // to the start to have an angle.
            const float x = sprite->projected[0].x;
            const float y = sprite->projected[0].y;
            // Seen from the front, a direction within 30 degrees of +x in
            // space lies within 30 degrees of it on the screen.
            if (std::hypot(x, y) < 0.01f)
                continue;
            seen.push_back(std::atan2(y, x) * 180.0f / 3.14159265f);
            EXPECT_LE(std::fabs(seen.back()), 30.01f) << "version " << version;
        }
    }
    // The cone of version 13 and the turn of version 14 draw differently.
    EXPECT_NE(angles[0], angles[1]);
}

TEST_F(FlatEmitterView, SeekingBackAndPlayingForwardShowsTheSameParticles)
{
    SEmitterFlat spec;
    spec.frames = 80;
    spec.emitter = PlainEmitter(50, 20);
    spec.emitter.directionType = 0;
    spec.emitter.speed = 2;
    // Jittered scale and rotation, a random direction and a random emission point make any
    // difference in the draws show up in the snapshot.
    spec.emitter.scale = {1, 0.5f, 2, 0.5f};
    spec.emitter.rotationZ = {0, 90, 180, 90};
    spec.emitter.emissionShape = 2;
    spec.emitter.shapeSize1 = 1;
    spec.key = [](int) {
        CFlatKeyDataGraphic key;
        key.positionX = 60;
        key.positionY = 40;
        key.rotationZ = 20;
        return key;
    };
    Play(spec);
    std::vector<std::vector<float>> played;
    for (int frame = 0; frame <= 50; ++frame) {
        StepTo(frame);
        // The list starts at frame 30, so entry i belongs to frame 30 + i.
        if (frame >= 30)
            played.push_back(Snapshot());
    }
    m_view->Seek(30);
    for (int frame = 30; frame <= 50; ++frame) {
        // After the seek, the first step shows the sought frame itself, so frame 30 is compared
        // with entry 0.
        StepTo(frame);
        // The comparison is exact: the draws have to come out the same after a seek, not just
        // nearly so.
        EXPECT_EQ(Snapshot(), played[std::size_t(frame - 30)]) << "frame " << frame;
    }
    // A new view sought straight to a frame shows it as played through.
    Play(spec);
    m_view->Seek(45);
    StepTo(45);
    // Entry 15 is frame 45. This view never played the frames before it.
    EXPECT_EQ(Snapshot(), played[15]);
}

TEST_F(FlatEmitterView, AHiddenStateRecordsNothingAndASwitchedOffLayerStartsAfresh)
{
    SEmitterFlat spec;
    spec.frames = 60;
    spec.emitter = PlainEmitter(51, 10);
    Play(spec);
    StepTo(12);
    // Thirteen frames were played, but the history keeps no more states than the life has frames.
    ASSERT_EQ(Emitter()->GetHistorySize(), 10u);
    CPartsModelBlender hidden;
    hidden.shown = false;
    // This step moves on to frame 13 with a hidden state. The frame is passed but not recorded, so
    // the last recorded one stays 12.
    m_view->Advance(false, hidden, true);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Emitter()->GetLastFrame(), 12) << "nothing recorded while hidden";
    StepTo(14);
    EXPECT_EQ(Shown().size(), 10u);

    m_view->SetLayerEnabled("fx", false);
    StepTo(15);
    EXPECT_EQ(Emitter(), nullptr) << "the emitter and its particles go with the layer";
    m_view->SetLayerEnabled("fx", true);
    StepTo(16);
    ASSERT_NE(Emitter(), nullptr);
    // The new emitter has recorded only frame 16, yet ten particles show: which ones are alive
    // follows from the frame and the schedule, not from the history.
    EXPECT_EQ(Emitter()->GetHistorySize(), 1u);
    EXPECT_EQ(Shown().size(), 10u);
}

TEST_F(FlatEmitterView, StepsWithoutDrawingKeepTheHistoryButShowNothingNew)
{
    SEmitterFlat spec;
    spec.frames = 60;
    spec.emitter = PlainEmitter(51, 10);
    Play(spec);
    StepTo(3);
    ASSERT_EQ(Shown().size(), 4u);
    // Two steps without drawing pass frames 4 and 5. Their states are recorded, making six with
    // frames 0 to 3, while the sprites stay those of frame 3.
    m_view->Advance(false, CPartsModelBlender(), false);
    m_view->Advance(false, CPartsModelBlender(), false);
    EXPECT_EQ(Emitter()->GetHistorySize(), 6u);
    EXPECT_EQ(Emitter()->GetLastFrame(), 5);
    EXPECT_EQ(Shown().size(), 4u) << "the last drawn particles stay";
}

TEST_F(FlatEmitterView, ALifeBelowOneGivesNoParticlesAndNoHistory)
{
    for (std::int32_t life : {0, -3}) {
        SEmitterFlat spec;
        spec.frames = 20;
        spec.emitter = PlainEmitter(10, life);
        // Fades and the follow mode that uses older states are switched on, so a life of 0 or less
        // meets the parts that work with the life and the age.
        spec.emitter.fadeIn = 2;
        spec.emitter.fadeOut = 2;
        spec.emitter.followMode = 2;
        Play(spec);
        StepTo(10);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(Emitter()->GetHistorySize(), 0u);
        EXPECT_EQ(Emitter()->GetParticleViewCount(), 0);
    }
}

TEST_F(FlatEmitterView, OneUpdateShowsAtMostTheSlotBound)
{
    SEmitterFlat spec;
    // Four frames and a life of 4 leave a window of one frame, so the whole count is born at frame
    // 0.
    spec.frames = 4;
    // One birth frame of 100,000 particles, with the largest seed.
    spec.emitter = PlainEmitter(100000, 4);
    // The seed is -1, which is 0xFFFFFFFF when taken as unsigned.
    spec.emitter.randomSeed = -1;
    Play(spec);
    StepTo(0);
    EXPECT_EQ(Emitter()->GetShownParticleCount(), CFlatEmitterView::kMaxParticleSlots);
    EXPECT_EQ(Emitter()->GetParticleViewCount(), CFlatEmitterView::kMaxParticleSlots);
}

TEST_F(FlatEmitterView, TheParticlesOfAFlatHoldAtMostItsBudgetOfPictures)
{
    // A stop motion of 64 pictures: each particle holds 64.
    SEmitterFlat spec;
    spec.frames = 4;
    spec.emitter = PlainEmitter(100000, 4);
    spec.emitter.particleItem = "walk";
    spec.library.push_back(flattool::TextureEntry("p.png", PngOf(2, 2)));
    // Pictures p_01.png to p_63.png follow p.png, so the numbers need two digits; together they
    // make the 64 pictures.
    for (int i = 1; i < 64; ++i)
        spec.library.push_back(flattool::TextureEntry("p_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png",
                                                      PngOf(2, 2)));
    spec.library.push_back(flattool::StopMotionEntry("walk", "p.png", 1, 0));
    Play(spec);
    // Room for ten and a bit (the full budget is the same count, only
    // slower to fill).
    m_view->GetBudget().LimitParticlePictures(64 * 10 + 63);
    // The limit has to be set before this step, in which the particles are born and take their
    // pictures.
    StepTo(0);
    ASSERT_EQ(Emitter()->GetParticleViewCount(), 10);
    EXPECT_EQ(Emitter()->GetShownParticleCount(), 10);
    EXPECT_EQ(Emitter()->GetParticleView(0).GetPictureCount(), 64);
    // Ten particles take 640 of the 703 pictures. An eleventh would need 64 and only 63 are left,
    // so no particle is shown with part of its pictures.
    EXPECT_EQ(m_view->GetBudget().GetRemainingParticlePictures(), 63);
    // Dropped with their layer, they give their pictures back.
    m_view->SetLayerEnabled("fx", false);
    // The budget is read after a step with the layer off, when the emitter is gone.
    StepTo(1);
    EXPECT_EQ(m_view->GetBudget().GetRemainingParticlePictures(), 64 * 10 + 63);
}

TEST_F(FlatEmitterView, TheParticlePicturePivotsOnTheOriginPosition)
{
    struct SCase {
        std::int32_t position;
        float x, y;
    };
    // "dot" is 4 x 4; positions out of 1 to 9 pivot at the top-left.
    for (const SCase& c : std::vector<SCase>{{1, 0, 0}, {2, -2, 0}, {3, -4, 0}, {4, 0, -2}, {5, -2, -2},
                                             {6, -4, -2}, {7, 0, -4}, {8, -2, -4}, {9, -4, -4}, {0, 0, 0},
                                             {12, 0, 0}}) {
        SEmitterFlat spec;
        spec.frames = 4;
        spec.emitter = PlainEmitter(1, 2);
        spec.emitter.originPosition = c.position;
        Play(spec);
        StepTo(0);
        const auto shown = Shown();
        ASSERT_EQ(shown.size(), 1u);
        // The pivot sits on the emission point at (0, 0), so the first corner lies left of and
        // above it by the pivot: position 6 pivots at (4, 2) and puts the corner at (-4, -2).
        EXPECT_FLOAT_EQ(shown[0]->projected[0].x, c.x) << c.position;
        EXPECT_FLOAT_EQ(shown[0]->projected[0].y, c.y) << c.position;
    }
}

TEST_F(FlatEmitterView, HeadersWithoutFrameRateOrCameraStillPlayCurves)
{
    // Both curved path types are played, since they convert between metres and pixels in both
    // directions.
    for (std::int32_t path : {1, 2}) {
        // Each rate comes with its own camera: 0 with no width in metres, -30 with a usual one and
        // 60 with no width in pixels.
        for (std::int32_t fps : {0, -30, 60}) {
            SEmitterFlat spec;
            spec.header.framesPerSecond = fps;
            // No view width, or no width in metres: 0 or infinitely many
            // pixels a metre.
            spec.header.viewWidth = fps == 60 ? 0 : 1280;
            spec.header.viewWidthInMetres = fps == 0 ? 0.0f : 16.0f;
            spec.frames = 12;
            spec.emitter = PlainEmitter(12, 6);
            spec.emitter.pathType = path;
            spec.emitter.maskImage = "mask";
            spec.emitter.acceleration = fps < 0 ? -1.0f : 1.0f;
            spec.emitter.speed = 3;
            spec.emitter.gravity = true;
            spec.emitter.mass = 1;
            spec.emitter.airResistance = 1;
            Play(spec);
            for (int frame = 0; frame < 12; ++frame)
                StepTo(frame);
            // Only the count is bounded, as positions have no useful value with such headers. At
            // frame 11 just the particles born at frame 6, the last of the window, are still
            // alive.
            EXPECT_LE(Shown().size(), 6u);
        }
    }
}

TEST_F(FlatEmitterView, AReplacedMaskAimsEveryLiveParticleAnew)
{
    SEmitterFlat spec;
    spec.frames = 30;
    // A life of 20 in 30 frames gives births at frames 0 to 10, so at frame 12 every particle born
    // so far is still alive and counts in the snapshot.
    spec.emitter = PlainEmitter(40, 20);
    spec.emitter.pathType = 2;
    spec.emitter.maskImage = "mask";
    spec.emitter.speed = 1;
    spec.emitter.directionType = 1;
    spec.emitter.directionX = 1;
    Play(spec);
    StepTo(12);
    const std::vector<float> original = Snapshot();
    // The replacement from the start.
    m_proxy.SetCGProxy("mask", "opaque");
    // A new view with the proxy already set gives the picture that the later runs must reach.
    Play(spec);
    StepTo(12);
    const std::vector<float> replaced = Snapshot();
    // If both masks led to the same targets, the comparisons below would prove nothing.
    ASSERT_NE(replaced, original);
    // Replaced while particles live, with or without the pictures being
    // refreshed: particles born before aim at the new mask too.
    for (const bool refresh : {true, false}) {
        // The proxy outlives Play, so it is removed first to let each run start on the original
        // mask.
        m_proxy.RemoveCGProxy("mask");
        Play(spec);
        // At frame 8 the births 0 to 8 are alive and aimed at the old mask; births 9 and 10 come
        // after the change.
        StepTo(8);
        m_proxy.SetCGProxy("mask", "opaque");
        if (refresh)
            m_view->RefreshCG("mask");
        StepTo(12);
        // Matching the run that had the new mask from the start means that the older particles
        // pick their targets from it with the same draws.
        EXPECT_EQ(Snapshot(), replaced) << "refreshed: " << refresh;
    }
}

} // namespace

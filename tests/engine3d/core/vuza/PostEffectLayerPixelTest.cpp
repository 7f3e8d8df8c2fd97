// The sample's arm model drawn in layer 0 on the GL device (Mesa's llvmpipe
// where there is no GPU) as the sample draws it, its viewport inside the
// view and away from its origin, with the post effects the script switches
// on: ambient occlusion laid over the model and shown alone, depth of field
// at every mode, and each effect again after the device was rebuilt. Each
// frame is kept as a PNG. A viewport beyond one picture's budget is refused
// before anything of its size is made.

#include "engine3d/core/POLWriter.h"
#include "tests/engine3d/core/vuza/LayerFrameFixture.h"
#include "tests/support/PeakAllocation.h"
#include "tools/model/POLText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using layertest::kFalse;
using layertest::kTrue;
using testsupport::CTestSurface;

constexpr int kViewWidth = 200;
constexpr int kViewHeight = 200;
// The sample's viewport (270 x 460 at 1640, 600 of 1920 x 1080) at 40 %
// of its size.
constexpr int kX = 80;
constexpr int kY = 8;
constexpr int kWidth = 108;
constexpr int kHeight = 184;
// The view's colour around the layer: what the layer does not cover.
constexpr std::uint32_t kClear = 0xFF304050;
constexpr std::uint8_t kClearRgb[3] = {0x30, 0x40, 0x50};

// The nine occlusion values of the probe games: a light-blue colour,
// strength 6, three turns of samples 0.2 to 0.6 away, differences to 3.
constexpr float kNine[9] = {0.5f, 0.75f, 1.0f, 6.0f, 3.0f, 0.2f, 0.6f, 0.0f, 3.0f};

struct SBox {
    int left = kViewWidth;
    int top = kViewHeight;
    int right = -1;
    int bottom = -1;
    int count = 0;
    void Add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ++count;
    }
};

bool IsClear(const std::uint8_t* p)
{
    return p[0] == kClearRgb[0] && p[1] == kClearRgb[1] && p[2] == kClearRgb[2];
}

template <class Test>
SBox Bounds(CTestSurface& frame, Test test)
{
    SBox box;
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x)
            if (test(x, y, frame.GetPixelAddress(x, y)))
                box.Add(x, y);
    return box;
}

void ExpectNear(const SBox& box, const SBox& expected, int margin, const char* what)
{
    EXPECT_NEAR(box.left, expected.left, margin) << what;
    EXPECT_NEAR(box.right, expected.right, margin) << what;
    EXPECT_NEAR(box.top, expected.top, margin) << what;
    EXPECT_NEAR(box.bottom, expected.bottom, margin) << what;
}

class PostEffectLayerPixelTest : public layertest::LayerFrameTest {
protected:
    PostEffectLayerPixelTest() : LayerFrameTest(kViewWidth, kViewHeight) {}

    void SetUp() override
    {
        LayerFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The arm as the sample's build writes it, in the sample's camera.
        std::ifstream in(MEREL_SAMPLE_ARM_MODEL, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        sealengine::SPOLFile arm;
        std::string error;
        ASSERT_TRUE(modeltool::ParsePOLText(text.str(), arm, error)) << error;
        const std::vector<std::uint8_t> pol = sealengine::WritePOLFile(arm, 1.0f);
        WriteLoose("chara/arm/arm.pol", std::string(pol.begin(), pol.end()));
        ASSERT_EQ(Call(183, {I(0), I(2)}), kTrue);
        ASSERT_EQ(Call(181, {I(0), I(kX), I(kY), I(kWidth), I(kHeight)}), kTrue);
        ASSERT_EQ(Call(182, {I(0), F(float(kWidth)), F(float(kHeight)), F(0.1f), F(100.0f), F(40.0f)}), kTrue);
        ASSERT_EQ(Call(133, {I(0), F(0.0f), F(1.1f), F(-2.1f)}), kTrue);
        ASSERT_EQ(Call(135, {I(0), F(-14.0f)}), kTrue);
        Make(2, "chara\\arm");
    }

    // The view around the layer in its own colour, kept as
    // engine3d_layer_arm_<name>.png.
    void Draw(CTestSurface& frame, const std::string& name) { LayerFrameTest::Draw(frame, "arm_" + name, kClear); }
    void Occlusion(bool on, bool alone)
    {
        ASSERT_EQ(Call(193, {I(0), I(on ? 1 : 0)}), kTrue);
        for (int i = 0; i < 9; ++i)
            ASSERT_EQ(Call(214, {I(0), I(i), F(kNine[i])}), kTrue);
        ASSERT_EQ(Call(203, {I(0), I(5), I(alone ? 5 : 0)}), kTrue);
    }
    // Depth of field at the mode (0: off) with the three values.
    void DepthOfField(int mode, float focus, float second, float third)
    {
        ASSERT_EQ(Call(185, {I(0), I(2), I(mode)}), kTrue);
        ASSERT_EQ(Call(142, {I(0), B(mode > 0)}), kTrue);
        ASSERT_EQ(Call(143, {I(0), F(focus)}), kTrue);
        ASSERT_EQ(Call(144, {I(0), F(second)}), kTrue);
        ASSERT_EQ(Call(145, {I(0), F(third)}), kTrue);
    }
    // The arm's pixels in a frame without effects: all but the clear colour.
    static SBox Model(CTestSurface& frame)
    {
        return Bounds(frame, [](int, int, const std::uint8_t* p) { return !IsClear(p); });
    }
};

// The occlusion covers the layer's viewport pixel for pixel: alone, its
// grey picture stands where the arm stands, white where the arm is open;
// laid over the arm it darkens only within the arm's place; nothing of it
// falls outside the viewport or on the view around the arm.
TEST_F(PostEffectLayerPixelTest, TheOcclusionLiesOverTheModelInAViewportInsideTheView)
{
    CTestSurface plain(kViewWidth, kViewHeight);
    Draw(plain, "plain");
    const SBox arm = Model(plain);
    ASSERT_GT(arm.count, 1500);
    ASSERT_GE(arm.left, kX);
    ASSERT_LE(arm.right, kX + kWidth - 1);

    Occlusion(true, true);
    CTestSurface alone(kViewWidth, kViewHeight);
    Draw(alone, "occlusion_alone");
    const SBox picture = Model(alone);
    ExpectNear(picture, arm, 4, "the occlusion alone");
    // Within the arm, away from its outline where the blurred picture
    // fades, the occlusion shows in grey, mostly open.
    const auto inside = [&](int x, int y) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (IsClear(plain.GetPixelAddress(std::clamp(x + dx, 0, kViewWidth - 1),
                                                  std::clamp(y + dy, 0, kViewHeight - 1))))
                    return false;
        return true;
    };
    int judged = 0;
    int grey = 0;
    int white = 0;
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x) {
            if (!inside(x, y))
                continue;
            const std::uint8_t* p = alone.GetPixelAddress(x, y);
            ++judged;
            grey += std::abs(p[0] - p[1]) <= 2 && std::abs(p[1] - p[2]) <= 2;
            white += p[0] >= 250 && p[1] >= 250 && p[2] >= 250;
        }
    ASSERT_GT(judged, 200);
    EXPECT_EQ(grey, judged);
    EXPECT_GT(white, judged / 2);

    Occlusion(true, false);
    CTestSurface laid(kViewWidth, kViewHeight);
    Draw(laid, "occlusion_laid");
    const SBox changed = Bounds(laid, [&](int x, int y, const std::uint8_t* p) {
        const std::uint8_t* q = plain.GetPixelAddress(x, y);
        return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 6;
    });
    // The creases where the parts meet take on the colour; the rest of the
    // arm and everything around it are as without the effect.
    EXPECT_GT(changed.count, 10);
    EXPECT_LT(changed.count, arm.count / 2);
    EXPECT_GE(changed.left, arm.left - 4);
    EXPECT_LE(changed.right, arm.right + 4);
    EXPECT_GE(changed.top, arm.top - 4);
    EXPECT_LE(changed.bottom, arm.bottom + 4);
}

// Depth of field mixes the arm with its blurred copy: with no blur the
// frame is the one without the effect, the view around the arm included;
// with the focus far behind the arm its colours stay and its edges soften.
// The map value of key 2 is the mode handed to the effect, any of which
// shows the scene.
TEST_F(PostEffectLayerPixelTest, DepthOfFieldShowsTheSceneSharpInFocusAndBlurredAwayFromItAtEveryMode)
{
    CTestSurface sharp(kViewWidth, kViewHeight);
    Draw(sharp, "sharp");
    const SBox arm = Model(sharp);
    ASSERT_GT(arm.count, 1500);
    // The sum of the squared differences between neighbouring pixels of
    // the arm: its edges between faces and parts, less where they soften.
    const auto edges = [&](CTestSurface& frame) {
        long long sum = 0;
        for (int y = arm.top; y < arm.bottom; ++y)
            for (int x = arm.left; x < arm.right; ++x)
                for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                    if (IsClear(sharp.GetPixelAddress(x, y)) || IsClear(sharp.GetPixelAddress(nx, ny)))
                        continue;
                    const std::uint8_t* p = frame.GetPixelAddress(x, y);
                    const std::uint8_t* q = frame.GetPixelAddress(nx, ny);
                    for (int c = 0; c < 3; ++c)
                        sum += (p[c] - q[c]) * (p[c] - q[c]);
                }
        return sum;
    };
    const auto mean = [&](CTestSurface& frame) {
        std::array<double, 3> sum{};
        for (int y = arm.top; y <= arm.bottom; ++y)
            for (int x = arm.left; x <= arm.right; ++x)
                if (!IsClear(sharp.GetPixelAddress(x, y)))
                    for (int c = 0; c < 3; ++c)
                        sum[std::size_t(c)] += frame.GetPixelAddress(x, y)[c];
        for (double& channel : sum)
            channel /= arm.count;
        return sum;
    };
    const std::array<double, 3> sharpMean = mean(sharp);
    const long long sharpEdges = edges(sharp);
    for (const int mode : {1, 2, 7}) {
        SCOPED_TRACE(mode);
        DepthOfField(mode, 2.2f, 1.0f, 0.0f);
        CTestSurface still(kViewWidth, kViewHeight);
        Draw(still, "depth_of_field_none_" + std::to_string(mode));
        int worst = 0;
        for (int y = 0; y < kViewHeight; ++y)
            for (int x = 0; x < kViewWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(still.GetPixelAddress(x, y)[c] - sharp.GetPixelAddress(x, y)[c]));
        EXPECT_LE(worst, 2);

        DepthOfField(mode, 10.0f, 1.0f, 60.0f);
        CTestSurface far(kViewWidth, kViewHeight);
        Draw(far, "depth_of_field_far_" + std::to_string(mode));
        const std::array<double, 3> farMean = mean(far);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(farMean[std::size_t(c)], sharpMean[std::size_t(c)], 20.0) << c;
        EXPECT_LT(edges(far), sharpEdges / 2);
        // Around the arm the view is as without the effect.
        for (int y = 0; y < kViewHeight; ++y)
            for (int x = 0; x < kViewWidth; ++x)
                if (IsClear(sharp.GetPixelAddress(x, y))) {
                    ASSERT_TRUE(IsClear(far.GetPixelAddress(x, y))) << x << "," << y;
                }
    }
}

// The shadow map's debug picture (display word 4) lies over the layer's
// finished picture at the viewport's top left, 128 x 128 pixels of the map
// cut to the viewport, sharp: in a viewport narrower or lower than the
// picture, and with a projection larger than the viewport, with depth of
// field off and far out of focus, the frame is the one without the picture
// but for the picture's place, which shows the top left part of the map's
// picture as a viewport of 160 x 160 shows it whole.
TEST_F(PostEffectLayerPixelTest, TheShadowMapsDebugPictureLiesSharpAtTheViewportsTopLeftCutToIt)
{
    // Shadows on, the arm casting them: the map holds its outline seen
    // from above.
    ASSERT_EQ(Call(187, {I(0), I(1)}), kTrue);
    ASSERT_EQ(Call(39, {I(0), I(0), B(true)}), kTrue);
    const auto place = [&](int x, int y, int width, int height, int projection) {
        ASSERT_EQ(Call(181, {I(0), I(x), I(y), I(width), I(height)}), kTrue);
        ASSERT_EQ(Call(182, {I(0), F(float(projection)), F(float(projection * height / width)), F(0.1f), F(100.0f),
                             F(40.0f)}),
                  kTrue);
    };
    const auto show = [&](bool on) { ASSERT_EQ(Call(203, {I(0), I(4), I(on ? 1 : 0)}), kTrue); };
    // The frames with and without the picture.
    const auto draw = [&](CTestSurface& without, CTestSurface& with, const std::string& name) {
        show(false);
        Draw(without, "shadow_map_" + name + "_without");
        show(true);
        Draw(with, "shadow_map_" + name);
    };
    constexpr int kSide = 128;
    place(20, 10, 160, 160, 160);
    CTestSurface plain(kViewWidth, kViewHeight);
    CTestSurface whole(kViewWidth, kViewHeight);
    draw(plain, whole, "whole");
    int differing = 0;
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x) {
            const bool inside = x >= 20 && x < 20 + kSide && y >= 10 && y < 10 + kSide;
            const bool differs = !std::equal(plain.GetPixelAddress(x, y), plain.GetPixelAddress(x, y) + 3,
                                             whole.GetPixelAddress(x, y));
            differing += differs;
            if (!inside) {
                ASSERT_FALSE(differs) << x << "," << y;
            }
        }
    ASSERT_GT(differing, kSide * kSide * 9 / 10);

    struct SCase {
        const char* name;
        int x, y, width, height, projection;
    };
    const SCase cases[] = {
        {"in_a_viewport_of_100", 50, 60, 100, 100, 100},
        {"in_a_narrow_viewport", kX, kY, kWidth, kHeight, kWidth},
        {"with_a_projection_twice_the_viewport", 30, 20, 150, 150, 300},
    };
    for (const SCase& c : cases)
        for (const bool blurred : {false, true}) {
            const std::string name = std::string(c.name) + (blurred ? "_out_of_focus" : "");
            SCOPED_TRACE(name);
            place(c.x, c.y, c.width, c.height, c.projection);
            DepthOfField(blurred ? 1 : 0, 10.0f, 1.0f, 60.0f);
            CTestSurface without(kViewWidth, kViewHeight);
            CTestSurface with(kViewWidth, kViewHeight);
            draw(without, with, name);
            int worst = 0;
            for (int y = 0; y < kViewHeight; ++y)
                for (int x = 0; x < kViewWidth; ++x) {
                    const int dx = x - c.x;
                    const int dy = y - c.y;
                    const bool inside = dx >= 0 && dx < std::min(c.width, kSide) && dy >= 0 && dy < std::min(c.height, kSide);
                    const std::uint8_t* expected =
                        inside ? whole.GetPixelAddress(20 + dx, 10 + dy) : without.GetPixelAddress(x, y);
                    for (int k = 0; k < 3; ++k)
                        worst = std::max(worst, std::abs(with.GetPixelAddress(x, y)[k] - expected[k]));
                }
            EXPECT_LE(worst, 1);
        }
}

// A device rebuilt for a new window size or mode gives back every target
// and buffer the layer holds, its writable ones empty: with each effect on
// (shadows with the map's picture, occlusion, depth of field at either mode,
// blurring and not), the frames after a rebuild, and after a second one, are
// the frame before it, pixel for pixel.
TEST_F(PostEffectLayerPixelTest, EveryEffectDrawsTheSameFrameAfterTheDeviceIsRebuilt)
{
    struct SCase {
        const char* name;
        bool shadows;
        bool occlusion;
        int depthOfField;
        float focus;
        float third;
    };
    const SCase cases[] = {
        {"none", false, false, 0, 0.0f, 0.0f},
        {"shadows", true, false, 0, 0.0f, 0.0f},
        {"occlusion", false, true, 0, 0.0f, 0.0f},
        {"depth_of_field_1_none", false, false, 1, 2.2f, 0.0f},
        {"depth_of_field_1_far", false, false, 1, 10.0f, 60.0f},
        {"depth_of_field_2_far", false, false, 2, 10.0f, 60.0f},
        {"all", true, true, 2, 10.0f, 60.0f},
    };
    ASSERT_EQ(Call(39, {I(0), I(0), B(true)}), kTrue);
    const auto set = [&](const SCase& c) {
        ASSERT_EQ(Call(187, {I(0), I(c.shadows ? 1 : 0)}), kTrue);
        ASSERT_EQ(Call(203, {I(0), I(4), I(c.shadows ? 1 : 0)}), kTrue);
        Occlusion(c.occlusion, false);
        DepthOfField(c.depthOfField, c.focus, 1.0f, c.third);
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A frame without effects first lets the last case's targets go,
        // so that the frame before the rebuild has its own made afresh.
        set(cases[0]);
        CTestSurface plain(kViewWidth, kViewHeight);
        Draw(plain, "plain");
        set(c);
        CTestSurface before(kViewWidth, kViewHeight);
        Draw(before, std::string("before_rebuild_") + c.name);
        for (int rebuild = 1; rebuild <= 2; ++rebuild) {
            ASSERT_TRUE(m_engine->ReleaseDeviceResources());
            ASSERT_TRUE(m_engine->RestoreDeviceResources());
            CTestSurface after(kViewWidth, kViewHeight);
            Draw(after, std::string("after_rebuild_") + c.name);
            int differing = 0;
            for (int y = 0; y < kViewHeight; ++y)
                for (int x = 0; x < kViewWidth; ++x)
                    differing += !std::equal(before.GetPixelAddress(x, y), before.GetPixelAddress(x, y) + 4,
                                             after.GetPixelAddress(x, y));
            EXPECT_EQ(differing, 0) << "rebuild " << rebuild;
        }
    }
}

// Within one frame of the engine the layer's own passes (shadow maps, depth
// map, occlusion) are drawn once: a second draw in the frame, as a screen
// transition makes drawing both its lists, shows what the first did. The
// next frame of the engine draws them again: a light turned since, which no
// build followed, is seen from anew in the shadow map.
TEST_F(PostEffectLayerPixelTest, TheLayersOwnPassesAreDrawnOnceAFrameOfTheEngine)
{
    // Shadows with the map's picture, which shows where the light falls.
    ASSERT_EQ(Call(187, {I(0), I(1)}), kTrue);
    ASSERT_EQ(Call(39, {I(0), I(0), B(true)}), kTrue);
    ASSERT_EQ(Call(203, {I(0), I(4), I(1)}), kTrue);
    Occlusion(true, false);
    DepthOfField(1, 10.0f, 1.0f, 60.0f);
    // Frames of the engine, each drawing the layer as often as asked, with
    // no build between.
    const auto frame = [&](int draws, const std::string& name) {
        std::vector<std::unique_ptr<CTestSurface>> drawn;
        EXPECT_TRUE(m_engine->BeginFrame());
        for (int i = 0; i < draws; ++i) {
            m_engine->ResetDrawState();
            drawn.push_back(std::make_unique<CTestSurface>(kViewWidth, kViewHeight));
            EXPECT_TRUE(m_target->Begin() && m_engine->ClearWithDepth(kClear, 1.0f) && Scene(0).Draw() &&
                        m_target->End() && m_engine->EndFrame() && m_target->CopyToSurface(drawn.back().get()));
            EXPECT_FALSE(testsupport::SaveSurfacePng(drawn.back().get(),
                                                     "engine3d_layer_arm_" + name + "_" + std::to_string(i))
                             .empty());
        }
        return drawn;
    };
    const auto differing = [](CTestSurface& a, CTestSurface& b) {
        int count = 0;
        for (int y = 0; y < kViewHeight; ++y)
            for (int x = 0; x < kViewWidth; ++x)
                count += !std::equal(a.GetPixelAddress(x, y), a.GetPixelAddress(x, y) + 4, b.GetPixelAddress(x, y));
        return count;
    };
    CTestSurface built(kViewWidth, kViewHeight);
    Draw(built, "own_passes_built");
    const auto twice = frame(2, "own_passes_twice");
    EXPECT_EQ(differing(*twice[0], built), 0);
    EXPECT_EQ(differing(*twice[1], built), 0);

    sealengine::ShadowSetting& shadow = Scene(0).Settings().shadow;
    shadow.LightDirection[0] = 0.8f;
    shadow.LightDirection[1] = -0.6f;
    const auto turned = frame(1, "own_passes_light_turned");
    CTestSurface expected(kViewWidth, kViewHeight);
    Draw(expected, "own_passes_light_turned_built");
    EXPECT_GT(differing(expected, built), 20) << "the turned light moves the shadow";
    EXPECT_EQ(differing(*turned[0], expected), 0);
}

// A viewport beyond one picture's budget is refused with one log line and
// the layer keeps its own: with occlusion on, whose pictures are made at
// the viewport's size, the next frames make nothing of the refused size
// and show no box.
TEST_F(PostEffectLayerPixelTest, AViewportBeyondOnePicturesBudgetIsRefusedWithOneLine)
{
    Occlusion(true, false);
    CTestSurface before(kViewWidth, kViewHeight);
    Draw(before, "before_refused_viewports");
    const std::size_t notices = Notices().size();
    const std::int64_t peak = testsupport::PeakAllocationGrowth([&] {
        for (const auto& [width, height] : {std::pair{8192, 8193}, std::pair{16385, 100}, std::pair{20000, 20000}}) {
            const std::string size = std::to_string(width) + " x " + std::to_string(height);
            SCOPED_TRACE(size);
            testing::internal::CaptureStderr();
            EXPECT_EQ(Call(181, {I(0), I(0), I(0), I(width), I(height)}), kFalse);
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
            EXPECT_NE(log.find("a picture of " + size + " is refused"), std::string::npos) << log;
            const sealengine::SViewportRect& kept = Scene(0).Settings().viewport;
            EXPECT_EQ((std::array<int, 4>{kept.x, kept.y, kept.width, kept.height}), (std::array<int, 4>{kX, kY, kWidth, kHeight}));
            CTestSurface after(kViewWidth, kViewHeight);
            Draw(after, "after_refused_viewport");
            for (int y = 0; y < kViewHeight; ++y)
                ASSERT_TRUE(std::equal(before.GetPixelAddress(0, y), before.GetPixelAddress(0, y) + kViewWidth * 4,
                                       after.GetPixelAddress(0, y)))
                    << y;
        }
    });
    EXPECT_EQ(Notices().size(), notices);
    if (testsupport::CanCountAllocations()) {
        EXPECT_LT(peak, std::int64_t(700) << 20);
    }
}

} // namespace

/*
 * Checks the state and arithmetic of a layer scene on the CPU: projection, angles, pixel mapping,
 * frame step, suspending and the saved image. The scene is built with null for three of its
 * collaborators and a clock the test sets by hand, so nothing is drawn and no real time passes.
 * Byte images from saving serve as the measure of equality: two scenes count as alike when they
 * save the same bytes, and a refused load must leave those bytes as they were. Queued errors and
 * message boxes outlive a single scene, so the fixture empties both before each test.
 */
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/vuza/LayerScene.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/host/GameServices.h"
#include "platform/Headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

using sealengine::CLayerScene;
using sealengine::MakeProjection;
using sealengine::SProjectionRecord;
using Bytes = std::vector<std::uint8_t>;

// A clock that moves only when a test writes to it, which makes each frame step an exact
// difference of two chosen values.
class CHandTimer final : public ITimer {
public:
    std::uint32_t GetTime() override { return now; }
    std::uint32_t now = 0;
};

class LayerScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pending errors go out first and the boxes are cleared after: in the other order, reports
        // left by an earlier test would open a box that Boxes() then counts.
        sealengine::ShowPendingErrors();
        platform::CHeadlessUi::Instance().Reset();
    }

    // The image holds only what is saved, so equal images say nothing of state left out of it,
    // such as Words() or the frame step.
    static Bytes Saved(const CLayerScene& scene)
    {
        fileimage::CFileImageMaker maker;
        scene.Save(maker);
        return maker.GetImage();
    }
    // The reader works on the bytes between two pointers; the image is the caller's and outlives
    // the reader, which ends with this call.
    static bool Load(CLayerScene& scene, const Bytes& image)
    {
        fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
        return scene.Load(reader);
    }
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // Declared before the scene, which takes its address: members are destroyed in reverse order,
    // so the clock outlives the scene.
    CHandTimer m_timer;
    CLayerScene m_scene{&m_timer, nullptr, nullptr, nullptr};
};

// The tolerance is absolute and applies to each component. A tolerance of 0 asks for the exact
// value, which the tests use to show that an output was left untouched.
void ExpectNear(const math3d::S3D& actual, const math3d::S3D& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(LayerProjection, PerspectiveAndOrthographicMatricesWithTheirDerivedValues)
{
    // Half the field of view in radians: t is about 0.4142. The angle spans the width, so m00 =
    // 1/t = 2.414 and m11 is that times 1280/720, 4.292. The derived values are half the width and
    // height of the near plane (4.142 and 2.330), then of the far plane (28.99 and 16.31).
    const float t = std::tan(45.0f * 0.5f * 0.017453292f);
    struct SCase {
        int width, height;
        float nearDistance, farDistance, fieldOfView;
        // m00, m11, m22, m23, m32, m33, then the four derived values.
        float expected[10];
    };
    const SCase cases[] = {
        {1280, 720, 10.0f, 70.0f, 45.0f,
         {1 / t, 1280 / (720 * t), 70.0f / 60.0f, 1, -700.0f / 60.0f, 0, 10 * t, 720 * 10 * t / 1280, 70 * t,
          720 * 70 * t / 1280}},
        // No height, no width, equal planes: what would divide by 0 is 0.
        {1280, 0, 10.0f, 10.0f, 45.0f, {1 / t, 0, 0, 1, 0, 0, 10 * t, 0, 10 * t, 0}},
        {0, 720, 10.0f, 70.0f, 45.0f, {1 / t, 0, 70.0f / 60.0f, 1, -700.0f / 60.0f, 0, 10 * t, 0, 70 * t, 0}},
        // A field of view of 0 or below is orthographic of scale -fov.
        {200, 100, 1.0f, 5.0f, -2.0f,
         {2, 4, 0.25f, 0, -0.25f, 1, std::tan(-0.017453292f), 100 * std::tan(-0.017453292f) / 200,
          5 * std::tan(-0.017453292f), 100 * 5 * std::tan(-0.017453292f) / 200}},
        {200, 0, 3.0f, 3.0f, 0.0f, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const SCase& c : cases) {
        const SProjectionRecord p = MakeProjection(c.width, c.height, c.nearDistance, c.farDistance, c.fieldOfView);
        const float actual[10] = {p.matrix(0, 0), p.matrix(1, 1), p.matrix(2, 2), p.matrix(2, 3), p.matrix(3, 2),
                                  p.matrix(3, 3), p.derived[0],   p.derived[1],   p.derived[2],   p.derived[3]};
        // The tolerance grows with the expected value but never falls below 1e-4: for -700/60 =
        // -11.67 it is about 0.0012.
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR(actual[i], c.expected[i], 1e-4f * std::max(1.0f, std::fabs(c.expected[i])))
                << c.width << "x" << c.height << " fov " << c.fieldOfView << " value " << i;
        // Absolute values are summed so that entries of opposite sign cannot cancel out; an exact
        // 0 then proves every other entry of the matrix is 0.
        float others = 0.0f;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (!(row == column || (row == 2 && column == 3) || (row == 3 && column == 2)))
                    others += std::fabs(p.matrix(row, column));
        EXPECT_EQ(others, 0.0f);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.fieldOfView, c.fieldOfView);
    }
}

TEST(LayerAngles, AnglesWrapIntoTheCircleAndOnlyFiniteOnesAreTaken)
{
    // The result lies in [0, 360). The case of -1e-8 is the narrow one: adding 360 in float rounds
    // to 360 itself, which is outside the range, so 0 is expected instead.
    const std::pair<float, float> cases[] = {{-30.0f, 330.0f}, {725.0f, 5.0f}, {-90.0f, 270.0f}, {360.0f, 0.0f},
                                             {0.0f, 0.0f},     {-1e-8f, 0.0f}, {1e30f, std::fmod(1e30f, 360.0f)}};
    for (const auto& [given, stored] : cases) {
        // Starts outside the range, so a call that returned true without storing an angle would
        // fail even where 0 is expected.
        float angle = -1.0f;
        ASSERT_TRUE(sealengine::WrapAngle(given, angle)) << given;
        EXPECT_FLOAT_EQ(angle, stored) << given;
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, 360.0f);
    }
    for (const float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()}) {
        // A refused angle must leave the output alone, which is why it starts at a recognisable
        // 42.
        float angle = 42.0f;
        EXPECT_FALSE(sealengine::WrapAngle(bad, angle));
        EXPECT_EQ(angle, 42.0f);
    }
}

TEST_F(LayerScene, CameraAxesFollowTheTwoAngles)
{
    ExpectNear(m_scene.GetCameraAxis(0), {1, 0, 0});
    ExpectNear(m_scene.GetCameraAxis(1), {0, 1, 0});
    ExpectNear(m_scene.GetCameraAxis(2), {0, 0, 1});
    // A quarter turn about y takes the z axis to -x and the x axis to +z; this fixes the direction
    // in which a positive angle turns.
    ASSERT_TRUE(m_scene.SetCameraAngleY(90.0f));
    ExpectNear(m_scene.GetCameraAxis(2), {-1, 0, 0});
    ExpectNear(m_scene.GetCameraAxis(0), {0, 0, 1});
    // The position plays no part.
    m_scene.Settings().camera.position = {5, 6, 7};
    ExpectNear(m_scene.GetCameraAxis(2), {-1, 0, 0});
}

TEST_F(LayerScene, APixelMapsToASegmentAndBack)
{
    // The scene still has its default projection here: 1280 x 720 with planes at 10 and 70.
    const SProjectionRecord& p = m_scene.Settings().projection;
    math3d::S3D nearPoint{9, 9, 9}, farPoint{9, 9, 9};
    // The top-left corner runs from the near plane's corner to the far one's.
    ASSERT_TRUE(m_scene.ScreenToSegment(0, 0, nearPoint, farPoint));
    // Pixel rows count downwards while y points up, so pixel (0, 0) has negative x and positive y.
    ExpectNear(nearPoint, {-p.derived[0], p.derived[1], 10.0f});
    ExpectNear(farPoint, {-p.derived[2], p.derived[3], 70.0f}, 1e-3f);
    // Valid pixels run from 0 to 1279 and 0 to 719. Each pair is one step outside on one side, and
    // both outputs must keep their 9s.
    for (const auto& [x, y] : {std::pair{1280, 0}, std::pair{0, 720}, std::pair{-1, 5}, std::pair{5, -1}}) {
        math3d::S3D a{9, 9, 9}, b{9, 9, 9};
        EXPECT_FALSE(m_scene.ScreenToSegment(x, y, a, b)) << x << "," << y;
        ExpectNear(a, {9, 9, 9}, 0.0f);
        ExpectNear(b, {9, 9, 9}, 0.0f);
    }

    // A turned and moved camera: a point along a pixel's segment shows at
    // that pixel.
    m_scene.Settings().camera.position = {3, -2, 1};
    ASSERT_TRUE(m_scene.SetCameraAngleY(30.0f));
    ASSERT_TRUE(m_scene.SetCameraAngleX(-20.0f));
    for (const auto& [x, y] : {std::pair{100, 200}, std::pair{640, 360}, std::pair{1279, 719}, std::pair{1, 1}}) {
        ASSERT_TRUE(m_scene.ScreenToSegment(x, y, nearPoint, farPoint));
        // The point lies 30 % of the way along, at a view depth of 10 + 0.3 * 60 = 28. Any other
        // point of the segment would fall on the same pixel.
        const math3d::S3D inside{nearPoint.x + (farPoint.x - nearPoint.x) * 0.3f,
                                 nearPoint.y + (farPoint.y - nearPoint.y) * 0.3f,
                                 nearPoint.z + (farPoint.z - nearPoint.z) * 0.3f};
        int sx = -1, sy = -1;
        ASSERT_TRUE(m_scene.WorldToScreen(inside, sx, sy)) << x << "," << y;
        // One pixel of slack, because the float result is brought to a whole pixel.
        EXPECT_NEAR(sx, x, 1) << x << "," << y;
        EXPECT_NEAR(sy, y, 1) << x << "," << y;
    }
    // Behind the camera, or a point that is no number, is on no pixel.
    int sx = -1, sy = -1;
    EXPECT_FALSE(m_scene.WorldToScreen({3, -2, -100}, sx, sy));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(m_scene.WorldToScreen({nan, nan, nan}, sx, sy));
    // Both refused calls left the output at its starting value.
    EXPECT_EQ(sx, -1);
}

TEST_F(LayerScene, TheModelBuildStepsByTheClockAndShowsQueuedErrorsTogether)
{
    // Makes the test's thread the main one, so that the worker further down reports from another
    // thread and its errors are queued.
    sealengine::SetMainThreadToCurrent();
    m_timer.now = 1000;
    // The step is the time since the last build, held between 1 and 100 ms. The first build has no
    // earlier time and gives 1; then 1016 - 1000 = 16, no change gives 1, and 1266 - 1016 = 250 is
    // cut to 100.
    ASSERT_TRUE(m_scene.BuildModel());
    EXPECT_EQ(m_scene.GetFrameStep(), 1);
    m_timer.now = 1016;
    m_scene.BuildModel();
    EXPECT_EQ(m_scene.GetFrameStep(), 16);
    m_scene.BuildModel();
    EXPECT_EQ(m_scene.GetFrameStep(), 1) << "no time passed";
    m_timer.now = 1266;
    m_scene.BuildModel();
    EXPECT_EQ(m_scene.GetFrameStep(), 100);
    // A clock set back ends at the upper bound, not the lower: in unsigned 32 bits, 1200 - 1266 is
    // 4294967230.
    m_timer.now = 1200;
    m_scene.BuildModel();
    EXPECT_EQ(m_scene.GetFrameStep(), 100) << "a clock that went back";

    // A worker's reports wait for the next model build, one box for both.
    std::thread worker([] {
        sealengine::ReportError("first");
        sealengine::ReportError("second");
    });
    // Joining first ensures both reports are queued before the check that no box has opened yet.
    worker.join();
    EXPECT_TRUE(Boxes().empty());
    m_timer.now = 1210;
    m_scene.BuildModel();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"first\nsecond\n"});
    EXPECT_TRUE(sealengine::IsImmediateErrorDisplay());

    // After a resume, and after a load, the next step is 1 ms again.
    ASSERT_TRUE(m_scene.Suspend());
    EXPECT_TRUE(m_scene.Suspend()) << "suspending twice";
    ASSERT_TRUE(m_scene.Resume());
    // Had the last build time survived the pause, the step would be 1300 - 1210 = 90; a step of 1
    // shows that it was dropped. After the load below, 1400 - 1300 would likewise give 100.
    m_timer.now = 1300;
    m_scene.BuildModel();
    EXPECT_EQ(m_scene.GetFrameStep(), 1);
    ASSERT_TRUE(Load(m_scene, Saved(m_scene)));
    m_timer.now = 1400;
    m_scene.BuildModel();
    EXPECT_EQ(m_scene.GetFrameStep(), 1);
}

TEST_F(LayerScene, SuspendResumeAndTheDrawModeKeepTheirFlags)
{
    // The draw mode and the suspended flag are independent: suspending keeps the mode, and the
    // mode can be changed while suspended.
    EXPECT_TRUE(m_scene.SetDrawMode(2));
    ASSERT_TRUE(m_scene.Suspend());
    EXPECT_TRUE(m_scene.IsSuspended());
    EXPECT_EQ(m_scene.GetDrawMode(), 2);
    EXPECT_TRUE(m_scene.SetDrawMode(0));
    ASSERT_TRUE(m_scene.Resume());
    EXPECT_FALSE(m_scene.IsSuspended());
    EXPECT_TRUE(m_scene.Resume()) << "resuming a layer that runs";
    EXPECT_TRUE(Boxes().empty());
}

// Every saved setting changed from its default.
void ChangeEverything(CLayerScene& scene)
{
    // The settings are written directly except where a setter does more, such as wrapping the
    // angles: -30 is stored as 330 and 725 as 5. An ASSERT that fails here leaves only this
    // helper, with the later settings unchanged.
    sealengine::SLayerSettings& s = scene.Settings();
    s.camera.position = {1.5f, -2.5f, 3.5f};
    ASSERT_TRUE(scene.SetCameraAngleY(-30.0f));
    ASSERT_TRUE(scene.SetCameraAngleX(725.0f));
    s.depthOfField = {true, {0.25f, 0.5f, 0.75f}};
    s.shadow.Enabled = 1;
    s.shadow.FitType = 1;
    s.shadow.LightDirection[0] = 0.5f;
    s.shadow.Bias = 0.01f;
    s.shadow.SizeLevel = 3;
    // Five entries, one more than the four to which a short list is filled up, so the image has to
    // carry the list's own length.
    s.shadow.NearDistances = {1, 2, 3, 4, 5};
    s.shadow.SliceDepths[2] = 0.9f;
    s.shadow.ShadowFactor = 0.6f;
    s.shadow.MinRadius = 0.2f;
    s.renderA = {7, 2.0f, 20.0f, {0.1f, 0.2f, 0.3f, 1.0f}, 3.0f};
    s.edge = {0.05f, 1.5f, {0.4f, 0.5f, 0.6f, 0.0f}};
    scene.SetProjection(640, 480, 1.0f, 100.0f, 60.0f);
    s.viewport = {10, 20, 640, 480};
    scene.SetDrawMode(2);
    s.switches.Map[2] = 1;
    s.switches.ExtraValues[0] = 4;
    s.switches.ExtraValues[7] = 8;
    s.wordZ = 5;
    s.wordX = 6;
    s.wordY = 7;
    s.lights.Set(40, 9.5f);
    s.nineValues[8] = 0.125f;
    scene.SetThreadLoading(false);
}

TEST_F(LayerScene, TheStateImageBringsEverySettingBack)
{
    // Taken before the changes, for the check of a new layer's bytes at the end.
    const Bytes fresh = Saved(m_scene);
    ChangeEverything(m_scene);
    const Bytes image = Saved(m_scene);
    CHandTimer timer;
    CLayerScene other(&timer, nullptr, nullptr, nullptr);
    ASSERT_TRUE(Load(other, image));
    // Saving the loaded scene again compares every saved setting at once, including any that this
    // test does not name.
    EXPECT_EQ(Saved(other), image);
    EXPECT_EQ(other.Settings().camera.yaw, 330.0f);
    EXPECT_EQ(other.Settings().projection.matrix(0, 0), m_scene.Settings().projection.matrix(0, 0));
    EXPECT_FALSE(other.IsThreadLoading()) << "saved off, back off";
    // The seven words are not kept.
    m_scene.Words()[3] = 9;
    EXPECT_EQ(Saved(m_scene), image);

    // A new layer's image: version 0, an empty table, then the defaults.
    fileimage::CFileImageMaker expected;
    // Two 4-byte integers and a 1-byte bool make the 9 bytes compared below.
    expected.WriteInt32(0);
    expected.WriteInt32(0);
    expected.WriteBool(true);
    ASSERT_GT(fresh.size(), 9u);
    EXPECT_EQ(Bytes(fresh.begin(), fresh.begin() + 9), expected.GetImage());
    EXPECT_EQ(fresh.back(), 0) << "not suspended";
    EXPECT_EQ(fresh[fresh.size() - 2], 1) << "thread loading";
}

// A view is at most 16384 a side and 8192 x 8192 in area: one beyond that
// is not taken (the script's call answers false).
TEST_F(LayerScene, AViewBeyondTheSurfaceLimitsIsNotTaken)
{
    // Each row isolates a limit: 16385 x 1 breaks only the side, 8193 x 8193 = 67125249 only the
    // area. 8192 x 8192 and 16384 x 4096 both equal the greatest area, 67108864, and are taken.
    const struct {
        int width, height;
        bool taken;
    } rows[] = {{16385, 1, false}, {16384, 16384, false}, {8193, 8193, false}, {8192, 8192, true}, {16384, 4096, true}};
    for (const auto& row : rows) {
        // Sets a known view before each row, so that a refused one can be told from the view an
        // earlier row left.
        ASSERT_TRUE(m_scene.SetProjection(640, 480, 1.0f, 100.0f, 60.0f));
        EXPECT_EQ(m_scene.SetProjection(row.width, row.height, 1.0f, 100.0f, 60.0f), row.taken) << row.width;
        EXPECT_EQ(m_scene.Settings().projection.width, row.taken ? row.width : 640) << row.width;
        EXPECT_EQ(m_scene.Settings().projection.height, row.taken ? row.height : 480) << row.width;
    }
}

// Each way an image can be wrong leaves the scene as it was.
TEST_F(LayerScene, ADamagedImageIsRefusedWhole)
{
    ChangeEverything(m_scene);
    const Bytes image = Saved(m_scene);
    CHandTimer timer;
    CLayerScene other(&timer, nullptr, nullptr, nullptr);
    const Bytes before = Saved(other);
    // Every shorter prefix, the empty one included, must fail without leaving a trace, so a load
    // may change the scene only once the whole image has been read.
    for (std::size_t size = 0; size < image.size(); ++size) {
        ASSERT_FALSE(Load(other, Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size)))) << size;
        ASSERT_EQ(Saved(other), before) << size;
    }
    // Overwrites bytes in a copy of the intact image, so each case is wrong in one place only.
    const auto patched = [&](std::size_t at, const Bytes& bytes) {
        Bytes copy = image;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
        return copy;
    };
    // Version 1; more table slots than bytes; an angle that is no number; a
    // list count far beyond the bytes.
    const std::size_t camera = 9;
    // The camera starts after the 9 leading bytes and takes 20: three position floats and two
    // angles. Depth of field takes 13, a bool and three floats, and 28 more bytes come before the
    // list's count, which puts it at 70. A change to the saved layout must be followed here.
    const std::size_t listA = camera + 20 + 13 + 28;
    // And a view beyond the surface limits (16385 wide, or 8193 x 8193),
    // which every frame of the layer would be drawn at.
    const Bytes view = {0x80, 2, 0, 0, 0xE0, 1, 0, 0};
    const auto projection = std::search(image.begin(), image.end(), view.begin(), view.end());
    ASSERT_NE(projection, image.end());
    const std::size_t viewAt = std::size_t(projection - image.begin());
    // Integers are little-endian: 0x7FFFFFFF is the oversized count, 0x4001 is 16385 and 0x2001 is
    // 8193. The bytes at camera + 12, just past the position, form 0x7FC00000, a quiet NaN.
    for (const Bytes& bad :
         {patched(0, {1, 0, 0, 0}), patched(4, {0xFF, 0xFF, 0xFF, 0x7F}), patched(camera + 12, {0, 0, 0xC0, 0x7F}),
          patched(listA, {0xFF, 0xFF, 0xFF, 0x7F}), patched(viewAt, {0x01, 0x40, 0, 0}),
          patched(viewAt, {0x01, 0x20, 0, 0, 0x01, 0x20, 0, 0})}) {
        EXPECT_FALSE(Load(other, bad));
        EXPECT_EQ(Saved(other), before);
    }
    // Short lists come back filled up from their defaults.
    sealengine::SLayerSettings& s = m_scene.Settings();
    // One list is cut short, one is emptied and one keeps two of its nine values. Given entries
    // stay in front and only the missing tail is filled, so {7} becomes {7, 0, 0, 0}.
    s.shadow.NearDistances = {7};
    s.shadow.SliceDepths.clear();
    s.nineValues = {1, 2};
    ASSERT_TRUE(Load(other, Saved(m_scene)));
    EXPECT_EQ(other.Settings().shadow.NearDistances, (std::vector<float>{7, 0, 0, 0}));
    EXPECT_EQ(other.Settings().shadow.SliceDepths, sealengine::ShadowSetting::DefaultSliceDepths());
    EXPECT_EQ(other.Settings().nineValues, (std::vector<float>{1, 2, 0, 0, 0, 0, 0, 0, 0}));
}

} // namespace

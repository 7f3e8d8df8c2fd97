// Layer 0 drawn on the GL device (Mesa's llvmpipe where there is no GPU)
// after the script library's calls, each frame kept as a PNG: collision
// shapes of an instance never posed, edits of a shown effect, one model
// shown unskinned and then skinned, and a model whose weights name a bone
// it does not have.

#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/POLWriter.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/core/vuza/LayerFrameFixture.h"
#include "tools/cg/CGWriters.h"
#include "tools/model/MotionFiles.h"
#include "tools/model/POLSamples.h"

#include <algorithm>
#include <cstdlib>

namespace {

using layertest::AddObject;
using layertest::kTrue;
namespace archive = testsupport::instancearchive;
using testsupport::CTestSurface;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The bounds of the pixels that pass a test, and their number.
struct SPixels {
    int count = 0;
    int left = kWidth;
    int top = kHeight;
    int right = -1;
    int bottom = -1;
};

template <class Test>
SPixels Find(CTestSurface& frame, Test test)
{
    SPixels found;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = frame.GetPixelAddress(x, y);
            if (!test(p[0], p[1], p[2]))
                continue;
            ++found.count;
            found.left = std::min(found.left, x);
            found.right = std::max(found.right, x);
            found.top = std::min(found.top, y);
            found.bottom = std::max(found.bottom, y);
        }
    }
    return found;
}

SPixels Lit(CTestSurface& frame)
{
    return Find(frame, [](int r, int g, int b) { return r + g + b > 48; });
}

bool SamePixels(CTestSurface& a, CTestSurface& b)
{
    for (int y = 0; y < kHeight; ++y) {
        if (!std::equal(a.GetPixelAddress(0, y), a.GetPixelAddress(0, y) + kWidth * 4, b.GetPixelAddress(0, y)))
            return false;
    }
    return true;
}

// The camera at the origin looking along +z, layer 0 drawn in mode 1.
class LayerPixelTest : public layertest::LayerFrameTest {
protected:
    LayerPixelTest() : LayerFrameTest(kWidth, kHeight) {}

    void SetUp() override
    {
        LayerFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(Call(183, {I(0), I(1)}), kTrue);
        Scene(0).SetProjection(kWidth, kHeight, 0.5f, 100.0f, 60.0f);
        Scene(0).Settings().viewport = {0, 0, kWidth, kHeight};
        Scene(0).Settings().camera = sealengine::CCamera({0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    }

    void Place(int instance, float x, float y, float z)
    {
        ASSERT_EQ(Call(13, {I(0), I(instance), F(x), F(y), F(z)}), kTrue);
    }
    void Show(int instance, bool shown) { ASSERT_EQ(Call(37, {I(0), I(instance), B(shown)}), kTrue); }

    // A model of the file below the loose-file folder ("chara/x" holds
    // "chara/x/x.pol"), with the chain motion "bend" of its bones.
    void WriteModel(const std::string& folder, const sealengine::SPOLFile& model)
    {
        const float inches = sealengine::formats::kMetresToInches;
        const std::vector<std::uint8_t> pol = sealengine::WritePOLFile(model, inches);
        const std::string base = folder + "/" + folder.substr(folder.rfind('/') + 1);
        WriteLoose(base + ".pol", std::string(pol.begin(), pol.end()));
        const std::vector<std::uint8_t> motion = modeltool::WriteMOTFile(
            modeltool::MakeChainMotion(static_cast<int>(model.bones.size()), 31), inches);
        WriteLoose(folder + "/bend.mot", std::string(motion.begin(), motion.end()));
    }

    IGraphEngine* m_engine = nullptr;
    IRenderTexture* m_target = nullptr;
};

// A square of two triangles in the x-y plane from (-1, -1) to (1, 1) on a
// chain of bones; every corner hangs on the bone of id weightBone.
sealengine::SPOLFile Square(int bones, std::int32_t weightBone)
{
    sealengine::SPOLFile model = modeltool::MakeChainModel(bones);
    sealengine::SPOLFileObject& mesh = model.objects[0];
    mesh.vertices.clear();
    mesh.faces.clear();
    modeltool::AddFace(mesh, {-1, -1, 0}, {1, -1, 0}, {-1, 1, 0});
    modeltool::AddFace(mesh, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0});
    for (sealengine::SPOLVertex& vertex : mesh.vertices)
        vertex.weights = {{weightBone, 1.0f, -1}};
    return model;
}

// Shapes are drawn on a hidden walker that was never posed, where the
// model would draw: bone 1 in the bind pose stands one unit below the
// instance. Shown and posed, they follow the pose.
TEST_F(LayerPixelTest, CollisionShapesOfAnInstanceNeverPosedStandInTheBindPose)
{
    const int walker = Make(2, archive::kWalker);
    Show(walker, false);
    Place(walker, 0.0f, 1.0f, 5.0f);
    ASSERT_EQ(Call(100, {I(0), I(walker), I(0), F(1.0f)}), kTrue);
    const int lines = Make(9);
    EXPECT_EQ(Call(129, {I(0), I(lines), I(walker), I(-1), I(-1)}), kTrue);
    ASSERT_EQ(Instance(lines)->debugLines.size(), 60u);

    CTestSurface frame(kWidth, kHeight);
    Draw(frame, "shapes_bind_pose");
    // 0xFF40FF: the colour of a shape marked neither way.
    const auto magenta = [](int r, int g, int b) { return r > 200 && g > 40 && g < 90 && b > 200; };
    const SPixels outline = Find(frame, magenta);
    ASSERT_GT(outline.count, 20);
    // The sphere of radius 1 at (0, 0, 5): a round outline on the centre.
    EXPECT_NEAR((outline.left + outline.right) / 2.0, kWidth / 2.0, 1.5);
    EXPECT_NEAR((outline.top + outline.bottom) / 2.0, kHeight / 2.0, 1.5);
    EXPECT_GT(outline.right - outline.left, 10);
    EXPECT_NEAR(outline.right - outline.left, outline.bottom - outline.top, 2);

    // Shown and posed at frame 7 of its walk, the lines move with bone 1.
    Show(walker, true);
    ASSERT_EQ(Call(45, {I(0), I(walker), S("walk")}), kTrue);
    ASSERT_EQ(Call(50, {I(0), I(walker), F(7.0f)}), kTrue);
    StartClock();
    ASSERT_FALSE(Instance(walker)->GetSkeleton().GetMatrices().empty());
    EXPECT_EQ(Call(129, {I(0), I(lines), I(walker), I(-1), I(-1)}), kTrue);
    Show(walker, false);
    CTestSurface posed(kWidth, kHeight);
    Draw(posed, "shapes_posed");
    const SPixels moved = Find(posed, magenta);
    ASSERT_GT(moved.count, 20);
    const math3d::S3D centre = Instance(walker)->TransformByBone({}, 1);
    EXPECT_NEAR(centre.y, 2.0f, 0.1f) << "the walk lifts bone 1 a unit above the instance";
    EXPECT_LT(moved.bottom, (outline.top + outline.bottom) / 2);
}

// Each edit of a shown effect reaches the next frame; the frame is the one
// the edited effect gives when saved and loaded afresh.
TEST_F(LayerPixelTest, EditsOfAShownEffectReachTheFrame)
{
    testsupport::CTestSurface picture(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            std::fill_n(picture.GetPixelAddress(x, y), 4, std::uint8_t{255});
    const std::vector<std::uint8_t> png = cgtool::WritePNG(&picture, 6, 8);
    WriteLoose("fx/glow/glow.png", std::string(png.begin(), png.end()));
    sealengine::CParticleEffect effect("fx\\glow", "");
    sealengine::CParticleEffectObject& spark = AddObject(effect, "spark");
    spark.texture = "glow";
    spark.attitudeType = 0;
    spark.startSize.value = 0.5f;
    spark.endSizeEnabled = false;
    spark.offsetX = {0.0f, 2.0f};
    spark.offsetY = {0.0f, 1.5f};
    spark.positionKeys = {{0, 1, 0.0f, 0.0f, 0.0f}};
    const int shown = LoadEffect("fx/glow", effect);
    Place(shown, 0.0f, 0.0f, 5.0f);
    ASSERT_EQ(Call(50, {I(0), I(shown), F(20.0f)}), kTrue);
    CTestSurface before(kWidth, kHeight);
    Draw(before, "effect_before_edits");
    ASSERT_GT(Lit(before).count, 10);

    EXPECT_EQ(SetInt({15, shown}, 200), kTrue);
    EXPECT_EQ(SetFloat({18, shown}, 0.3f), kTrue);
    EXPECT_EQ(Call(248, {I(0), I(shown), I(1)}), kTrue);
    EXPECT_EQ(Call(250, {I(0), I(shown), Ints({1})}), kTrue);
    CTestSurface edited(kWidth, kHeight);
    Draw(edited, "effect_after_edits");
    EXPECT_FALSE(SamePixels(before, edited));
    EXPECT_GT(Lit(edited).count, Lit(before).count) << "200 smaller sparks spread wider than one";

    // Saved over its file and loaded into a new instance: a new definition.
    EXPECT_EQ(Call(130, {I(0), I(shown)}), kTrue);
    const int copy = Make(8, "fx\\glow");
    ASSERT_NE(Effect(copy), Effect(shown));
    Place(copy, 0.0f, 0.0f, 5.0f);
    ASSERT_EQ(Call(50, {I(0), I(copy), F(20.0f)}), kTrue);
    Show(shown, false);
    CTestSurface reloaded(kWidth, kHeight);
    Draw(reloaded, "effect_saved_and_loaded");
    EXPECT_TRUE(SamePixels(edited, reloaded));
}

// A model first shown unskinned keeps that mesh list; shown as a motion
// object it draws skinned all the same, as a model only ever shown so.
TEST_F(LayerPixelTest, AModelShownUnskinnedFirstDrawsSkinnedAsAMotionObject)
{
    // The square hangs on bone 1, which the motion moves from where the
    // unskinned list's bone 0 would take it.
    WriteModel("chara/first", Square(2, 1));
    WriteModel("chara/only", Square(2, 1));
    const auto pose = [&](int instance, const std::string& model) {
        ASSERT_EQ(Call(6, {I(0), I(instance), S(model)}), kTrue);
        Place(instance, 0.0f, -1.0f, 6.0f);
        ASSERT_EQ(Call(45, {I(0), I(instance), S("bend")}), kTrue);
        ASSERT_EQ(Call(50, {I(0), I(instance), F(30.0f)}), kTrue);
        Step(16);
    };

    const int only = Make(2);
    pose(only, "chara\\only");
    CTestSurface reference(kWidth, kHeight);
    Draw(reference, "skinned_only");
    ASSERT_GT(Lit(reference).count, 20);
    Show(only, false);

    const int first = Make(1, "chara\\first");
    Place(first, 0.0f, -1.0f, 6.0f);
    CTestSurface unskinned(kWidth, kHeight);
    Draw(unskinned, "unskinned_first");
    ASSERT_GT(Lit(unskinned).count, 20);
    ASSERT_EQ(Call(12, {I(0), I(first), I(2)}), kTrue);
    pose(first, "chara\\first");
    CTestSurface skinned(kWidth, kHeight);
    Draw(skinned, "skinned_after_unskinned");
    EXPECT_FALSE(SamePixels(unskinned, skinned));
    EXPECT_TRUE(SamePixels(reference, skinned));
}

// Weights of bones the model does not have are dropped with one log line:
// the model draws as one whose weights name only its own bones.
TEST_F(LayerPixelTest, WeightsNamingAMissingBoneAreDroppedAndTheModelDraws)
{
    // Corner by corner: a missing bone alone (the root takes the corner),
    // a missing bone beside bone 1, and bone 0.
    sealengine::SPOLFile broken = Square(2, 0);
    sealengine::SPOLFile clean = Square(2, 0);
    std::vector<sealengine::SPOLVertex>& corners = broken.objects[0].vertices;
    corners[0].weights = {{7, 1.0f, -1}};
    corners[1].weights = {{9, 0.5f, -1}, {1, 0.5f, -1}};
    clean.objects[0].vertices[1].weights = {{1, 1.0f, -1}};
    WriteModel("chara/broken", broken);
    WriteModel("chara/clean", clean);
    const auto draw = [&](const std::string& model, CTestSurface& frame) {
        const int instance = Make(2, model);
        Place(instance, 0.0f, 0.0f, 5.0f);
        ASSERT_EQ(Call(45, {I(0), I(instance), S("bend")}), kTrue);
        ASSERT_EQ(Call(50, {I(0), I(instance), F(20.0f)}), kTrue);
        Step(16);
        Draw(frame, model.substr(model.rfind('\\') + 1) + "_weights");
        Show(instance, false);
    };

    const std::vector<std::string>& log = m_frame->MainSystem().outputLog.texts;
    const std::size_t logged = log.size();
    CTestSurface fixed(kWidth, kHeight);
    draw("chara\\broken", fixed);
    const std::string line = FormatString(sealengine::texts::kBonelessWeightsDropped, "chara\\broken") + "\n";
    EXPECT_EQ(std::count(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end(), line), 1);
    EXPECT_GT(Lit(fixed).count, 100);

    CTestSurface reference(kWidth, kHeight);
    draw("chara\\clean", reference);
    EXPECT_TRUE(SamePixels(fixed, reference));
}

} // namespace

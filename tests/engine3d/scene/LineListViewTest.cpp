/*
 * Tests the line list view, the debug line shapes and the bone line views. The fixture tests draw
 * against m_scene, which keeps a text log of the calls it gets; a test clears the log, calls the
 * view and compares what was logged, so the order of the calls matters as well as their number.
 * The shape and normal-line tests need no scene: they call functions that return or fill a vector
 * of lines and compare it by index with points worked out by hand.
 */
#include "engine3d/core/PolyRecords.h"
#include "engine3d/scene/BoneLineViews.h"
#include "engine3d/scene/DebugLineShapes.h"
#include "engine3d/scene/LineListView.h"
#include "engine3d/scene/MatrixList.h"
#include "engine3d/scene/Shader.h"
#include "graphics/sealengine/RenderParam.h"
#include "tests/engine3d/scene/SceneEngineFixture.h"

#include <algorithm>
#include <cmath>

namespace scenetest {
namespace {

using math3d::S3D;
using sealengine::CLineListView;
using sealengine::SDebugLine;

// Compares within 1e-5, since the points come out of float matrix and sine work. A failure is
// reported at the lines in here, so the loops over many lines add a SCOPED_TRACE to tell which
// line it was.
void ExpectPoint(const S3D& actual, const S3D& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Takes one colour for both ends and compares it exactly. Lines that change colour along their
// length, as the normal lines do from red to green, have to be checked end by end instead.
void ExpectLine(const SDebugLine& line, const S3D& start, const S3D& end, std::uint32_t colour)
{
    ExpectPoint(line.start, start);
    ExpectPoint(line.end, end);
    EXPECT_EQ(line.startColour, colour);
    EXPECT_EQ(line.endColour, colour);
}

// Matches the end of a logged call, so ".DrawLines" counts whatever buffer name stands in front of
// it. The size check comes first because the subtraction is unsigned and would wrap for a call
// shorter than the suffix.
std::size_t Count(const CallLog& log, const std::string& suffix)
{
    return std::size_t(std::count_if(log.begin(), log.end(), [&](const std::string& call) {
        return call.size() >= suffix.size() && call.compare(call.size() - suffix.size(), suffix.size(), suffix) == 0;
    }));
}

// Two lines make four vertices, the 4 in the logged "vb1.Create(4)".
const std::vector<SDebugLine> kTwoLines = {{{0, 0, 0}, 0xFFFF0000u, {1, 0, 0}, 0xFFFF0000u},
                                           {{0, 1, 0}, 0xFF00FF00u, {1, 1, 0}, 0xFF00FF00u}};
constexpr math3d::SFloat4 kWhite{1, 1, 1, 1};

class LineListViewTest : public SceneEngineFixture {
protected:
    void SetUp() override
    {
        SceneEngineFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be asked for here before m_scene is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_shader = std::make_unique<sealengine::CShader>(*m_scene);
        m_render.render = &m_renderParam;
        m_render.shader = m_shader.get();
        m_render.quality = {3, 0};
    }
    void TearDown() override
    {
        // The shader was made on *m_scene, so it goes before the base class tears down.
        m_shader.reset();
        SceneEngineFixture::TearDown();
    }

    sealengine::CRenderParam m_renderParam;
    std::unique_ptr<sealengine::CShader> m_shader;
    sealengine::SSceneRenderParam m_render;
};

TEST_F(LineListViewTest, DrawsWithTheSceneOrAsAnOverlayByItsDepthSettings)
{
    // Drawing in pass 6 takes both settings off; with either one on, the lines belong to pass 0.
    const struct {
        bool depthTest, depthWrite;
        int pass;
    } cases[] = {{true, true, 0}, {true, false, 0}, {false, true, 0}, {false, false, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.depthTest << c.depthWrite);
        CLineListView view;
        math3d::SMatrix world;
        math3d::MatrixTranslation(world, {1, 2, 3});
        view.SetWorldMatrix(world);
        ASSERT_TRUE(view.SetLines(kTwoLines, kWhite, c.depthTest, c.depthWrite, *m_scene));
        // Draw returns true in the passes that are not the view's own too: having nothing to do is
        // no failure.
        for (const int pass : {0, 1, 2, 3, 4, 5, 6}) {
            m_scene->log.clear();
            EXPECT_TRUE(view.Draw(pass, m_render, *m_scene));
            EXPECT_EQ(Count(m_scene->log, ".DrawLines"), pass == c.pass ? 1u : 0u) << pass;
        }
        m_scene->log.clear();
        ASSERT_TRUE(view.Draw(c.pass, m_render, *m_scene));
        const std::string flags[2] = {c.depthTest ? "SetDepthTest(on)" : "SetDepthTest(off)",
                                      c.depthWrite ? "SetDepthWrite(on)" : "SetDepthWrite(off)"};
        // Four state and shader calls plus the draw itself; the assertion also keeps begin() + 4
        // below within the log.
        ASSERT_GE(m_scene->log.size(), 5u);
        // Both depth settings, the blend mode and the model shader have to be in place before the
        // lines are drawn, so the first four calls are compared in order.
        EXPECT_EQ(CallLog(m_scene->log.begin(), m_scene->log.begin() + 4),
                  (CallLog{flags[0], flags[1], "SetBlendMode(0)", "SetupModelShader"}));
        EXPECT_EQ(Count(m_scene->log, ".DrawLines"), 1u);
        EXPECT_TRUE(math3d::MatrixEqual(m_scene->lastModelShader.world, world));
    }
}

TEST_F(LineListViewTest, AnEmptyListDrawsNothingAndKeepsItsBuffer)
{
    CLineListView view;
    EXPECT_TRUE(view.Draw(0, m_render, *m_scene));
    ASSERT_TRUE(view.SetLines(kTwoLines, kWhite, true, true, *m_scene));
    // Creation and filling are separate calls: room for 2 x 2 vertices, then a Map to write them.
    EXPECT_EQ(Filtered(m_scene->log, "vb"), (CallLog{"vb1.Create(4)", "vb1.Map"}));
    ASSERT_TRUE(view.SetLines({}, kWhite, true, true, *m_scene));
    EXPECT_EQ(view.GetLineCount(), 0);
    // Cleared here and not again, so the comparison at the end of the test sees what the three
    // later SetLines calls logged and nothing older.
    m_scene->log.clear();
    EXPECT_TRUE(view.Draw(0, m_render, *m_scene));
    EXPECT_TRUE(m_scene->log.empty());
    // The same buffer takes the lines again; as many lines again are only
    // rewritten.
    ASSERT_TRUE(view.SetLines(kTwoLines, kWhite, true, true, *m_scene));
    ASSERT_TRUE(view.SetLines(kTwoLines, kWhite, true, true, *m_scene));
    ASSERT_TRUE(view.SetLines({kTwoLines[0]}, kWhite, true, true, *m_scene));
    // Four vertices after the empty list are a Create and a Map, the same number again is a Map
    // alone, and going down to one line is a Create for two vertices and a Map. The name stays vb1
    // throughout, so it is one buffer that is made anew.
    EXPECT_EQ(Filtered(m_scene->log, "vb"), (CallLog{"vb1.Create(4)", "vb1.Map", "vb1.Map", "vb1.Create(2)", "vb1.Map"}));
    EXPECT_EQ(view.GetLineCount(), 1);
}

// Products are divided by 255 and cut, not rounded. In the last case the view colour packs to
// alpha 127, red 255, green 0, blue 127: alpha 128 x 127 / 255 = 63 (3F), red stays FF, green goes
// to 0 and blue 32 x 127 / 255 = 15 (0F). Four different factors would also show up swapped
// channels.
TEST(LineListView, ModulatesEachChannelByTheViewColour)
{
    const struct {
        std::uint32_t point;
        math3d::SFloat4 view;
        std::uint32_t expected;
    } cases[] = {
        {0xFF808080u, {1, 1, 1, 1}, 0xFF808080u},
        // 0.5 packs to 127: 128 x 127 / 255 = 63.
        {0xFF808080u, {0.5f, 0.5f, 0.5f, 1}, 0xFF3F3F3Fu},
        {0x80FF4020u, {1, 0, 0.5f, 0.5f}, 0x3FFF000Fu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLineListView::Modulate(c.point, math3d::FloatColorToARGB(c.view)), c.expected);
}

// A bone of length 1 along x: the axis, a green and a blue cross line, four pairs of lines from
// the origin over a ring point to the tip, and the ring's four sides, 1 + 2 + 8 + 4 = 15. The
// order is part of the check, since lines are compared by index.
TEST(DebugLineShapes, TheBoneShape)
{
    const std::vector<SDebugLine> lines = sealengine::UnitBoneLines();
    ASSERT_EQ(lines.size(), 15u);
    const std::uint32_t grey = 0xFF808080u;
    const S3D o{0, 0, 0}, e{1, 0, 0}, up{0.1f, 0.1f, 0}, down{0.1f, -0.1f, 0}, front{0.1f, 0, 0.1f},
        back{0.1f, 0, -0.1f};
    const struct {
        S3D start, end;
        std::uint32_t colour;
    } expected[] = {{o, e, grey},        {up, down, 0xFF00FF00u}, {front, back, 0xFF0000FFu}, {o, up, grey},
                    {up, e, grey},       {o, down, grey},         {down, e, grey},            {o, front, grey},
                    {front, e, grey},    {o, back, grey},         {back, e, grey},            {up, front, grey},
                    {front, down, grey}, {down, back, grey},      {back, up, grey}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectLine(lines[i], expected[i].start, expected[i].end, expected[i].colour);
    }
}

TEST(DebugLineShapes, ConesAndArrows)
{
    // Turned a quarter about z, then moved: the cone's height points along
    // -x, its ring lies in the y-z plane.
    math3d::SMatrix turn, move, matrix;
    math3d::MatrixRotationZ(turn, 90.0f);
    math3d::MatrixTranslation(move, {0, 0, 10});
    // The matrix turns the cone about its base centre, which is added afterwards. The tip offset
    // (0, 5, 0) turns to (-5, 0, 0), moves to (-5, 0, 10) and with the centre (1, 2, 3) lands on
    // (-4, 2, 13).
    math3d::MatrixMultiply(matrix, turn, move);
    std::vector<SDebugLine> cone;
    sealengine::AddConeLines(cone, {1, 2, 3}, 2.0f, 5.0f, 0xFF123456u, matrix);
    ASSERT_EQ(cone.size(), 40u);
    // Twenty points, 18 degrees (0.31415927) apart. A local ring point (2 cos a, 0, 2 sin a) has
    // its x turned into y, which puts the cosine on y here.
    const auto ring = [](int k) {
        const float a = float(k) * 0.31415927f;
        return S3D{1, 2 + 2 * std::cos(a), 13 + 2 * std::sin(a)};
    };
    const S3D apex{1 - 5, 2, 13};
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        ExpectLine(cone[std::size_t(k)], ring(k), ring((k + 1) % 20), 0xFF123456u);
        ExpectLine(cone[std::size_t(20 + k)], apex, ring(k), 0xFF123456u);
    }

    math3d::SMatrix identity;
    math3d::MatrixIdentity(identity);
    std::vector<SDebugLine> axis;
    sealengine::AddAxisArrowLines(axis, {1, 1, 1}, identity);
    // A cone of 40 lines and the shaft as the last one. From (1, 1, 1) the shaft rises 0.75 to the
    // cone's base, and the tip lies 0.25 higher, at y = 2.
    ASSERT_EQ(axis.size(), 41u);
    ExpectLine(axis[0], {1.125f, 1.75f, 1},
               {1 + 0.125f * std::cos(0.31415927f), 1.75f, 1 + 0.125f * std::sin(0.31415927f)}, 0xFFFF00FFu);
    ExpectLine(axis[20], {1, 2, 1}, {1.125f, 1.75f, 1}, 0xFFFF00FFu);
    ExpectLine(axis[40], {1, 1, 1}, {1, 1.75f, 1}, 0xFFFF00FFu);

    std::vector<SDebugLine> direction;
    sealengine::AddDirectionArrowLines(direction, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Along the up vector the barbs have no side to go to.
    sealengine::AddDirectionArrowLines(direction, {0, 0, 0}, {0, 1, 0}, {0, 1, 0});
    // Three lines for a call, and the second call appends to the first one's. The barbs start at
    // the tip, 0.4 along the direction, and go back 0.08 and out 0.05 to both sides, across the
    // direction and the up vector.
    ASSERT_EQ(direction.size(), 6u);
    ExpectLine(direction[0], {0, 0, 0}, {0.4f, 0, 0}, 0xFFFF0000u);
    ExpectLine(direction[1], {0.4f, 0, 0}, {0.32f, 0, 0.05f}, 0xFFFF0000u);
    ExpectLine(direction[2], {0.4f, 0, 0}, {0.32f, 0, -0.05f}, 0xFFFF0000u);
    ExpectLine(direction[4], {0, 0.4f, 0}, {0, 0.32f, 0}, 0xFFFF0000u);
    ExpectLine(direction[5], {0, 0.4f, 0}, {0, 0.32f, 0}, 0xFFFF0000u);
}

TEST(LineListView, NormalLinesFollowTheBones)
{
    // Bone 0 moves up by 1, bone 1 turns a quarter about z (x to y).
    sealengine::CMatrixList bones;
    bones.Resize(2);
    math3d::MatrixTranslation(bones.At(0), {0, 1, 0});
    math3d::MatrixRotationZ(bones.At(1), 90.0f);
    // All four vertices share one position, so the differences in the results come from the bones
    // alone. Vertex 2 is left without any.
    std::vector<sealengine::SPolyVertex> vertices(4);
    for (auto& v : vertices)
        v.position = {1, 0, 0};
    vertices[0].weightCount = 2;
    vertices[0].boneIndices = {0, 1};
    vertices[0].weights = {0.25f, 0.75f};
    vertices[1].weightCount = 1;
    vertices[1].boneIndices = {1};
    vertices[1].weights = {1.0f};
    // Bone 7 is not in the list.
    vertices[3].weightCount = 2;
    vertices[3].boneIndices = {7, 0};
    vertices[3].weights = {0.5f, 0.5f};
    std::vector<sealengine::SPolyNormal> normals(6);
    for (auto& n : normals)
        n.normal = {0, 1, 0};
    normals[1].vertexIndex = 1;
    normals[2].vertexIndex = 2;
    // Indices 4 and -1 lie outside the four vertices. Their normals give no line, so six normals
    // leave four lines and the last line belongs to normals[5].
    normals[3].vertexIndex = 4;
    normals[4].vertexIndex = -1;
    normals[5].vertexIndex = 3;
    // Twice the unit length, to show that the normal is brought to length 1 before it is drawn
    // 0.05 long; otherwise the line would end at 0.6 and not at 0.55.
    normals[5].normal = {0, 2, 0};

    const std::vector<SDebugLine> lines = CLineListView::NormalLines(normals, vertices, &bones);
    ASSERT_EQ(lines.size(), 4u);
    // Two bones: the weighted points, the weighted turned normals.
    const float length = std::sqrt(0.75f * 0.75f + 0.25f * 0.25f);
    // Bone 0 takes (1, 0, 0) to (1, 1, 0), bone 1 to (0, 1, 0): 0.25 and 0.75 of them add up to
    // (0.25, 1, 0).
    const S3D two{0.25f, 1, 0};
    EXPECT_EQ(lines[0].startColour, 0xFFFF0000u);
    EXPECT_EQ(lines[0].endColour, 0xFF00FF00u);
    ExpectPoint(lines[0].start, two);
    // The move leaves the normal (0, 1, 0) alone and the turn makes it (-1, 0, 0). Weighted, that
    // is (-0.75, 0.25, 0), shorter than 1, hence the division by its length.
    ExpectPoint(lines[0].end, {two.x - 0.05f * 0.75f / length, two.y + 0.05f * 0.25f / length, 0});
    // One bone: its point and turned normal.
    ExpectPoint(lines[1].start, {0, 1, 0});
    ExpectPoint(lines[1].end, {-0.05f, 1, 0});
    // No bone: at the origin, the normal as it is.
    ExpectPoint(lines[2].start, {0, 0, 0});
    // Both ends are expected at the origin; a line of no length still counts among the four.
    ExpectPoint(lines[2].end, {0, 0, 0});
    // Bone 7 is not in the list: it stands still.
    ExpectPoint(lines[3].start, {1, 0.5f, 0});
    ExpectPoint(lines[3].end, {1, 0.55f, 0});
}

TEST_F(LineListViewTest, BoneViewsStretchedToTheBonesAndDrawnOnTop)
{
    sealengine::CBoneLineViews skeleton;
    ASSERT_TRUE(skeleton.Build(2, *m_scene));
    ASSERT_EQ(skeleton.GetViews().size(), 2u);
    EXPECT_EQ(skeleton.GetViews()[1]->GetLineCount(), 15);
    m_scene->log.clear();
    // Nothing placed yet: nothing drawn.
    EXPECT_TRUE(skeleton.Draw(m_render, *m_scene));
    EXPECT_TRUE(m_scene->log.empty());

    std::vector<sealengine::SPolyBone> records(1);
    records[0].extra = 0.5f;
    math3d::SMatrix world;
    math3d::MatrixTranslation(world, {0, 0, 5});
    sealengine::CMatrixList three;
    three.Resize(3);
    // Three matrices for two views do not fit, so Place changes nothing: the world matrix stays
    // the identity and the views stay undrawn.
    skeleton.Place(three, records, world);
    math3d::SMatrix identity;
    math3d::MatrixIdentity(identity);
    EXPECT_TRUE(math3d::MatrixEqual(skeleton.GetViews()[0]->GetWorldMatrix(), identity));
    EXPECT_TRUE(skeleton.Draw(m_render, *m_scene));
    EXPECT_TRUE(m_scene->log.empty());

    sealengine::CMatrixList two;
    two.Resize(2);
    math3d::MatrixTranslation(two.At(0), {1, 0, 0});
    skeleton.Place(two, records, world);
    // scale(0.5) x bone x world, and no length for a bone without a record.
    math3d::SMatrix expected;
    math3d::MatrixIdentity(expected);
    // The scale comes first, so it shrinks the shape but not the translations: the bone's 1 and
    // the world's 5 arrive whole in row 3.
    expected(0, 0) = expected(1, 1) = expected(2, 2) = 0.5f;
    expected(3, 0) = 1;
    expected(3, 2) = 5;
    EXPECT_TRUE(math3d::MatrixEqual(skeleton.GetViews()[0]->GetWorldMatrix(), expected));
    EXPECT_EQ(skeleton.GetViews()[1]->GetWorldMatrix()(0, 0), 0.0f);
    EXPECT_TRUE(skeleton.Draw(m_render, *m_scene));
    // Bone 1 is drawn as well, although its scale of 0 shrinks it to a point.
    EXPECT_EQ(Count(m_scene->log, ".DrawLines"), 2u);
    EXPECT_EQ(Count(m_scene->log, "SetDepthTest(off)"), 2u);
}

} // namespace
} // namespace scenetest

// Models drawn through their mesh lists on the GL device (Mesa's llvmpipe
// where there is no GPU), each frame kept as a PNG file: a hundred objects
// of one textured model drawn as instanced batches against the same objects
// drawn one by one, and a mesh skinned to two bones against CPU skinning.

#include "engine3d/scene/DrawList.h"
#include "engine3d/scene/MatrixList.h"
#include "engine3d/scene/MeshSet.h"
#include "engine3d/scene/Shader.h"
#include "graphics/sealengine/RenderParam.h"
#include "tests/engine3d/scene/MeshPixelFixture.h"
#include "tests/graphics/FrameCompare.h"
#include "tools/cg/CGWriters.h"

#include <cmath>
#include <deque>

namespace {

using namespace sealengine;
using scenetest::SVec3;
using testsupport::CTestSurface;

// Checks two drawing paths by comparing pixels with a second way of reaching the same picture.
// Each test builds a model in memory, makes a ready mesh list from it, binds the list to owner
// states through mesh sets, sorts those into a DrawList and draws pass 0 into the fixture's
// target. Finish has to run between sorting and drawing, because it decides whether instanced
// batches are formed. The reference is the single-draw frame in one test and a silhouette
// projected on the CPU in the other.
class MeshPixelTest : public scenetest::CMeshPixelFixture {
protected:
    // A 4 x 4 picture of four colours, one a quarter.
    static engine3dtest::Bytes Tiles()
    {
        ISurface* surface = MakeSurface(4, 4, false, [](int x, int y, std::uint8_t* p) {
            // Halving the coordinates picks the quarter: pixel (3, 1) gives 1 + 2 * 0 = 1, the
            // second colour.
            const int quarter = (x / 2) + 2 * (y / 2);
            const std::uint8_t colours[4][3] = {{250, 40, 40}, {40, 220, 60}, {50, 60, 240}, {230, 230, 60}};
            for (int c = 0; c < 3; ++c)
                p[c] = colours[quarter][c];
        });
        engine3dtest::Bytes qnt = cgtool::WriteQNT(surface);
        surface->Release();
        return qnt;
    }
};

TEST_F(MeshPixelTest, AHundredInstancedObjectsEqualTheirSingleDraws)
{
    MakeTexturedManager({{"chara\\hero\\tiles.png.qnt", Tiles()}});
    SPOLFile file;
    file.materials = {SPOLMaterial{"tiles", false, {{"tiles.png", kPOLColourTexture, 1.0f, 1.0f}}, {}}};
    SPOLFileObject object;
    object.name = "tile";
    object.uv1 = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const float h = 0.45f;
    // The two triangles share the edge from top right to bottom left and wind the same way; the
    // uv1 indices follow the corner order.
    modeltool::AddFace(object, {-h, h, 0}, {h, h, 0}, {-h, -h, 0});
    object.faces.back().uv1 = {0, 1, 2};
    modeltool::AddFace(object, {h, h, 0}, {h, -h, 0}, {-h, -h, 0});
    object.faces.back().uv1 = {1, 3, 2};
    file.objects = {object};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    const ListRef list = ReadyList(*data, false);
    ASSERT_TRUE(list);

    // A grid of ten by ten, each object turned and pushed back its own way
    // so that a wrong matrix per instance shows.
    std::deque<SObjectDrawState> owners(100);
    std::deque<CMeshSet> sets(100);
    for (int i = 0; i < 100; ++i) {
        math3d::SMatrix turn, move;
        // Object 37 is turned by 629 % 90 = 89 degrees and placed at about (3.0, -1.5, 10.25).
        math3d::MatrixRotationZ(turn, float(i * 17 % 90));
        math3d::MatrixTranslation(move, {-5.4f + 1.2f * float(i % 10), -4.5f + 1.0f * float(i / 10),
                                         10.0f + 0.25f * float(i % 3)});
        // The turn comes first so that each tile spins about its own centre; the other order would
        // swing it around the origin.
        math3d::MatrixMultiply(owners[std::size_t(i)].worldMatrix, turn, move);
        ASSERT_TRUE(sets[std::size_t(i)].Build(owners[std::size_t(i)], *list));
        sets[std::size_t(i)].GetMeshes()[0]->alpha = 1.0f;
    }
    CTestSurface frames[2] = {CTestSurface(scenetest::kPixelWidth, scenetest::kPixelHeight), CTestSurface(scenetest::kPixelWidth, scenetest::kPixelHeight)};
    for (const bool instancing : {true, false}) {
        DrawList draws;
        for (CMeshSet& set : sets)
            set.SortIntoDrawLists(draws, draws);
        draws.Finish(instancing);
        draws.Sort();
        ASSERT_EQ(draws.GetBatches().size(), instancing ? 1u : 0u);
        // Emptied for each round so that the count below covers one frame: two entries for the
        // whole batch, against one per object drawn singly.
        m_scene->log.clear();
        DrawFrame(draws, frames[instancing ? 0 : 1]);
        EXPECT_EQ(scenetest::Filtered(m_scene->log, "vb").size(), instancing ? 2u : 100u);
    }
    int lit = 0;
    // Two black frames would also match each other, so more than 768 of the 3072 pixels must be
    // visibly lit.
    for (int y = 0; y < scenetest::kPixelHeight; ++y)
        for (int x = 0; x < scenetest::kPixelWidth; ++x)
            lit += frames[1].Pixel(x, y)[0] + frames[1].Pixel(x, y)[1] + frames[1].Pixel(x, y)[2] > 60;
    EXPECT_GT(lit, scenetest::kPixelWidth * scenetest::kPixelHeight / 4);
    // An expected fourth value of -1 leaves a pixel unjudged, so this call compares nothing.
    graphtest::CompareFrame("mesh-100-single", frames[1], [](int, int) { return graphtest::SExpectedPixel{0, 0, 0, -1}; });
    graphtest::CompareFrame(
        "mesh-100-instanced", frames[0],
        [&](int x, int y) {
            // Bytes are scaled to 0..1, and the fourth value is never negative here, so no pixel
            // escapes the comparison.
            const std::uint8_t* p = frames[1].Pixel(x, y);
            return graphtest::SExpectedPixel{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
        },
        0);
}

TEST_F(MeshPixelTest, AMeshSkinnedToTwoBonesMatchesCpuSkinning)
{
    const Ref data = Build(scenetest::TwoBoneBar());
    ASSERT_TRUE(data);
    const ListRef list = ReadyList(*data, true);
    ASSERT_TRUE(list);

    // Bone 1 bent 45 degrees about the joint; bone 0 stays.
    CMatrixList bones;
    // Resizing fills both entries with identities, which is why only bone 1 needs a matrix.
    bones.Resize(2);
    math3d::MatrixRotationZ(bones.At(1), 45.0f);
    SObjectDrawState owner;
    owner.boneMatrices = &bones;
    math3d::MatrixTranslation(owner.worldMatrix, {-0.3f, -0.4f, 5.0f});
    CMeshSet set;
    ASSERT_TRUE(set.Build(owner, *list));
    set.GetMeshes()[0]->alpha = 1.0f;
    DrawList draws;
    set.SortIntoDrawLists(draws, draws);
    draws.Finish(true);
    // Instancing was asked for, yet a skinned mesh must stay out of the batches.
    ASSERT_TRUE(draws.GetBatches().empty());
    CTestSurface frame(scenetest::kPixelWidth, scenetest::kPixelHeight);
    DrawFrame(draws, frame);
    EXPECT_TRUE(m_scene->lastModelShader.skinning);

    // Both paths share these matrices. The middle corner at y 0.45 has half its weight on each
    // bone, so it lands at (0.45 + 0.318) / 2 = 0.384 before the world move.
    const std::vector<math3d::SMatrix> pose{bones.At(0), bones.At(1)};
    const auto reference = Silhouette(*data, SkinnedOnScreen(*data, pose, owner.worldMatrix), FlatLit());
    graphtest::CompareFrame("mesh-two-bones-45-degrees", frame, reference, 2);
}

} // namespace

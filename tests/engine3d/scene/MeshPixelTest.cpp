// Models drawn through their mesh lists on the GL device (Mesa's llvmpipe
// where there is no GPU), each frame kept as a PNG file: a hundred objects
// of one textured model drawn as instanced batches against the same objects
// drawn one by one, and a mesh skinned to two bones against CPU skinning.

#include "engine3d/scene/DrawList.h"
#include "engine3d/scene/MatrixList.h"
#include "engine3d/scene/MeshSet.h"
#include "engine3d/scene/Shader.h"
#include "graphics/sealengine/RenderParam.h"
#include "tests/engine3d/scene/LitScene.h"
#include "tests/engine3d/scene/MeshListFixture.h"
#include "tests/graphics/FrameCompare.h"
#include "tools/cg/CGWriters.h"

#include <cmath>
#include <deque>

namespace {

using namespace sealengine;
using scenetest::SVec3;
using testsupport::CTestSurface;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

class MeshPixelTest : public scenetest::CMeshListFixture {
protected:
    MeshPixelTest() : CMeshListFixture(true) {}

    void SetUp() override
    {
        CMeshListFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_target->Create(kWidth, kHeight, 1, 1, 0, false));
        m_shader = std::make_unique<CShader>(*m_scene);
    }
    void TearDown() override
    {
        m_shader.reset();
        if (m_target)
            m_target->Release();
        CMeshListFixture::TearDown();
    }

    // Lights whose strength does not depend on the normal: no direct light,
    // the same sky and ground colour.
    static std::vector<float> FlatLights()
    {
        std::vector<float> v = scenetest::DefaultLights();
        v[0] = 0.0f;
        v[1] = 0.8f;
        const float rest[] = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.9f, 0.8f, 0.7f, 0.9f, 0.8f, 0.7f};
        std::copy(std::begin(rest), std::end(rest), v.begin() + 8);
        return v;
    }

    // The list's model, buffers made and textures built.
    ListRef ReadyList(sealengine::CPolyData& data, bool skinned)
    {
        ListRef list = MakeList(data, skinned);
        EXPECT_TRUE(list);
        if (!list)
            return list;
        EXPECT_TRUE(CreateBuffers(*list, data));
        EXPECT_TRUE(m_textures.BuildAll(m_scene, false));
        return list;
    }

    // Pass 0 of the list drawn over black.
    void DrawFrame(DrawList& list, CTestSurface& frame)
    {
        ASSERT_TRUE(m_target->Begin());
        ASSERT_TRUE(m_engine->ClearWithDepth(0xFF000000, 1.0f));
        ASSERT_TRUE(m_engine->SetCullMode(0));
        CRenderParam render;
        m_lit.Fill(render, FlatLights());
        SSceneRenderParam scene{&render, m_shader.get(), {3, 0}};
        ASSERT_TRUE(list.Draw(kPassMain, scene, *m_scene));
        ASSERT_TRUE(m_engine->EndEffectPass());
        ASSERT_TRUE(m_target->End());
        ASSERT_TRUE(m_target->CopyToSurface(&frame));
    }

    // A 4 x 4 picture of four colours, one a quarter.
    static engine3dtest::Bytes Tiles()
    {
        ISurface* surface = MakeSurface(4, 4, false, [](int x, int y, std::uint8_t* p) {
            const int quarter = (x / 2) + 2 * (y / 2);
            const std::uint8_t colours[4][3] = {{250, 40, 40}, {40, 220, 60}, {50, 60, 240}, {230, 230, 60}};
            for (int c = 0; c < 3; ++c)
                p[c] = colours[quarter][c];
        });
        engine3dtest::Bytes qnt = cgtool::WriteQNT(surface);
        surface->Release();
        return qnt;
    }

    scenetest::CLitScene m_lit{kWidth, kHeight};
    IRenderTexture* m_target = nullptr;
    std::unique_ptr<CShader> m_shader;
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
        math3d::MatrixRotationZ(turn, float(i * 17 % 90));
        math3d::MatrixTranslation(move, {-5.4f + 1.2f * float(i % 10), -4.5f + 1.0f * float(i / 10),
                                         10.0f + 0.25f * float(i % 3)});
        math3d::MatrixMultiply(owners[std::size_t(i)].worldMatrix, turn, move);
        ASSERT_TRUE(sets[std::size_t(i)].Build(owners[std::size_t(i)], *list));
        sets[std::size_t(i)].GetMeshes()[0]->alpha = 1.0f;
    }
    CTestSurface frames[2] = {CTestSurface(kWidth, kHeight), CTestSurface(kWidth, kHeight)};
    for (const bool instancing : {true, false}) {
        DrawList draws;
        for (CMeshSet& set : sets)
            set.SortIntoDrawLists(draws, draws);
        draws.Finish(instancing);
        draws.Sort();
        ASSERT_EQ(draws.GetBatches().size(), instancing ? 1u : 0u);
        m_scene->log.clear();
        DrawFrame(draws, frames[instancing ? 0 : 1]);
        EXPECT_EQ(scenetest::Filtered(m_scene->log, "vb").size(), instancing ? 2u : 100u);
    }
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            lit += frames[1].Pixel(x, y)[0] + frames[1].Pixel(x, y)[1] + frames[1].Pixel(x, y)[2] > 60;
    EXPECT_GT(lit, kWidth * kHeight / 4);
    graphtest::CompareFrame("mesh-100-single", frames[1], [](int, int) { return graphtest::SExpectedPixel{0, 0, 0, -1}; });
    graphtest::CompareFrame(
        "mesh-100-instanced", frames[0],
        [&](int x, int y) {
            const std::uint8_t* p = frames[1].Pixel(x, y);
            return graphtest::SExpectedPixel{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
        },
        0);
}

// A bar along x over the joint at 0: its left end moves with bone 0, its
// right end with bone 1, its middle with both by half.
SPOLFile TwoBoneBar()
{
    SPOLFile file;
    file.materials = {SPOLMaterial{"bar", false, {}, {}}};
    SPOLFileObject bar;
    bar.name = "bar";
    bar.uv1 = {{0.5f, 0.5f}};
    bar.colours = {0xFFFFFFFFu};
    const float xs[3] = {-1.6f, 0.0f, 1.6f};
    for (int column = 0; column < 3; ++column) {
        for (const float y : {0.45f, -0.45f}) {
            SPOLVertex vertex;
            vertex.position = {xs[column], y, 0.0f};
            if (column == 0)
                vertex.weights = {{10, 1.0f, -1}};
            else if (column == 1)
                vertex.weights = {{10, 0.5f, -1}, {20, 0.5f, -1}};
            else
                vertex.weights = {{20, 1.0f, -1}};
            bar.vertices.push_back(vertex);
        }
    }
    for (const SPOLTriple& corners : {SPOLTriple{0, 2, 1}, SPOLTriple{2, 3, 1}, SPOLTriple{2, 4, 3}, SPOLTriple{4, 5, 3}}) {
        SPOLFileFace face;
        face.vertices = corners;
        face.normals.fill({0.0f, 0.0f, -1.0f});
        bar.faces.push_back(face);
    }
    file.objects = {bar};
    SPOLBone root;
    root.name = "(Root)";
    root.boneId = 10;
    root.parentId = -1;
    SPOLBone arm;
    arm.name = "arm";
    arm.boneId = 20;
    arm.parentId = 10;
    file.bones = {root, arm};
    return file;
}

// Where a model point shows on the target, in pixels.
struct SScreenPoint {
    double x, y;
};

TEST_F(MeshPixelTest, AMeshSkinnedToTwoBonesMatchesCpuSkinning)
{
    const Ref data = Build(TwoBoneBar());
    ASSERT_TRUE(data);
    const ListRef list = ReadyList(*data, true);
    ASSERT_TRUE(list);

    // Bone 1 bent 45 degrees about the joint; bone 0 stays.
    CMatrixList bones;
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
    ASSERT_TRUE(draws.GetBatches().empty());
    CTestSurface frame(kWidth, kHeight);
    DrawFrame(draws, frame);
    EXPECT_TRUE(m_scene->lastModelShader.skinning);

    // Every corner skinned on the CPU: the weighted sum of its position
    // through each bone's matrix, then placed and projected.
    const auto& vertices = data->GetVertices();
    std::vector<SScreenPoint> screen;
    for (const SPolyVertex& vertex : vertices) {
        math3d::S3D sum{0, 0, 0};
        for (std::size_t i = 0; i < vertex.weightCount; ++i) {
            math3d::S3D moved;
            math3d::TransformCoord(moved, vertex.position, bones.At(vertex.boneIndices[i]));
            sum.x += vertex.weights[i] * moved.x;
            sum.y += vertex.weights[i] * moved.y;
            sum.z += vertex.weights[i] * moved.z;
        }
        math3d::S3D placed;
        math3d::TransformCoord(placed, sum, owner.worldMatrix);
        math3d::SMatrix projection;
        math3d::MatrixCopy(projection, m_lit.Projection());
        math3d::S3D clip;
        math3d::TransformCoord(clip, placed, projection);
        screen.push_back({(clip.x + 1) / 2 * kWidth, (1 - clip.y) / 2 * kHeight});
    }
    // A pixel centre inside a triangle, or outside all, by more than half
    // a pixel is judged; the others may go either way.
    const std::vector<float> lights = FlatLights();
    const SVec3 lit = SVec3{lights[14], lights[15], lights[16]} * double(lights[1]);
    const auto reference = [&](int x, int y) {
        const double px = x + 0.5;
        const double py = y + 0.5;
        bool inside = false;
        for (const auto& mesh : data->GetMeshes()) {
            for (const SPolyTriangle& triangle : mesh->triangles) {
                SScreenPoint p[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = screen[std::size_t(triangle.corners[std::size_t(k)].vertexIndex)];
                double side[3];
                bool near = false;
                for (int k = 0; k < 3; ++k) {
                    const SScreenPoint a = p[k];
                    const SScreenPoint b = p[(k + 1) % 3];
                    const double length = std::hypot(b.x - a.x, b.y - a.y);
                    side[k] = ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) / length;
                    near = near || std::abs(side[k]) < 0.5;
                }
                const bool in = (side[0] > 0 && side[1] > 0 && side[2] > 0) ||
                                (side[0] < 0 && side[1] < 0 && side[2] < 0);
                if (near)
                    return graphtest::SExpectedPixel{0, 0, 0, -1};
                inside = inside || in;
            }
        }
        return inside ? graphtest::SExpectedPixel{lit.x, lit.y, lit.z, 1} : graphtest::SExpectedPixel{0, 0, 0, 1};
    };
    graphtest::CompareFrame("mesh-two-bones-45-degrees", frame, reference, 2);
}

} // namespace

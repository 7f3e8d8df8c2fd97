#pragma once

#include "engine3d/core/PolyMesh.h"
#include "engine3d/core/PolyRecords.h"
#include "engine3d/scene/DrawList.h"
#include "engine3d/scene/Shader.h"
#include "graphics/sealengine/RenderParam.h"
#include "tests/engine3d/scene/LitScene.h"
#include "tests/engine3d/scene/MeshListFixture.h"
#include "tests/graphics/FrameCompare.h"
#include "tools/model/POLSamples.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace scenetest {

inline constexpr int kPixelWidth = 64;
inline constexpr int kPixelHeight = 48;

// Models drawn on the GL device (Mesa's llvmpipe where there is no GPU)
// into a 64 x 48 target seen by the lit scene's camera, at the origin
// looking along +z.
class CMeshPixelFixture : public CMeshListFixture {
protected:
    CMeshPixelFixture() : CMeshListFixture(true) {}

    void SetUp() override
    {
        CMeshListFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_target->Create(kPixelWidth, kPixelHeight, 1, 1, 0, false));
        m_shader = std::make_unique<sealengine::CShader>(*m_scene);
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
        std::vector<float> v = DefaultLights();
        v[0] = 0.0f;
        v[1] = 0.8f;
        const float rest[] = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.9f, 0.8f, 0.7f, 0.9f, 0.8f, 0.7f};
        std::copy(std::begin(rest), std::end(rest), v.begin() + 8);
        return v;
    }
    // What FlatLights give a white surface.
    static SVec3 FlatLit()
    {
        const std::vector<float> v = FlatLights();
        return SVec3{v[14], v[15], v[16]} * double(v[1]);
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

    // Over black, the passes drawn in order by draw(pass, scene), with the
    // lights and the render block's view.
    void DrawPasses(const std::vector<int>& passes,
                    const std::function<bool(int, sealengine::SSceneRenderParam&)>& draw,
                    testsupport::CTestSurface& frame, const std::vector<float>& lights = FlatLights(),
                    const math3d::SMatrix* view = nullptr)
    {
        ASSERT_TRUE(m_target->Begin());
        ASSERT_TRUE(m_engine->ClearWithDepth(0xFF000000, 1.0f));
        ASSERT_TRUE(m_engine->SetCullMode(0));
        sealengine::CRenderParam render;
        m_lit.Fill(render, lights);
        if (view)
            render.viewMatrix = *view;
        sealengine::SSceneRenderParam scene{&render, m_shader.get(), {3, 0}};
        for (int pass : passes)
            ASSERT_TRUE(draw(pass, scene)) << pass;
        ASSERT_TRUE(m_engine->EndEffectPass());
        ASSERT_TRUE(m_target->End());
        ASSERT_TRUE(m_target->CopyToSurface(&frame));
    }

    // Pass 0 of the list drawn over black.
    void DrawFrame(sealengine::DrawList& list, testsupport::CTestSurface& frame,
                   const std::vector<float>& lights = FlatLights())
    {
        DrawPasses(
            {sealengine::kPassMain},
            [&](int pass, sealengine::SSceneRenderParam& scene) { return list.Draw(pass, scene, *m_scene); }, frame,
            lights);
    }

    // Where a model-space point shows on the target, in pixels.
    struct SScreenPoint {
        double x, y;
    };
    SScreenPoint OnScreen(const math3d::S3D& world) const
    {
        math3d::SMatrix projection;
        math3d::MatrixCopy(projection, m_lit.Projection());
        math3d::S3D clip;
        math3d::TransformCoord(clip, world, projection);
        return {(clip.x + 1) / 2 * kPixelWidth, (1 - clip.y) / 2 * kPixelHeight};
    }

    // The model's triangles through the corners' screen points: a pixel
    // centre inside one by more than half a pixel shows inside, one outside
    // all by as much shows outside; the others are not judged.
    static std::function<graphtest::SExpectedPixel(int, int)> Silhouette(const sealengine::CPolyData& data,
                                                                         const std::vector<SScreenPoint>& screen,
                                                                         SVec3 inside)
    {
        return [&data, screen, inside](int x, int y) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            bool in = false;
            for (const auto& mesh : data.GetMeshes()) {
                for (const sealengine::SPolyTriangle& triangle : mesh->triangles) {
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
                    if (near)
                        return graphtest::SExpectedPixel{0, 0, 0, -1};
                    in = in || (side[0] > 0 && side[1] > 0 && side[2] > 0) ||
                         (side[0] < 0 && side[1] < 0 && side[2] < 0);
                }
            }
            return in ? graphtest::SExpectedPixel{inside.x, inside.y, inside.z, 1}
                      : graphtest::SExpectedPixel{0, 0, 0, 1};
        };
    }

    // Every corner skinned on the CPU (the weighted sum of its position
    // through each bone's matrix), then placed and projected.
    std::vector<SScreenPoint> SkinnedOnScreen(const sealengine::CPolyData& data,
                                              const std::vector<math3d::SMatrix>& bones,
                                              const math3d::SMatrix& world) const
    {
        std::vector<SScreenPoint> screen;
        for (const sealengine::SPolyVertex& vertex : data.GetVertices()) {
            math3d::S3D sum{0, 0, 0};
            for (std::size_t i = 0; i < vertex.weightCount; ++i) {
                math3d::S3D moved;
                math3d::TransformCoord(moved, vertex.position, bones[std::size_t(vertex.boneIndices[i])]);
                sum.x += vertex.weights[i] * moved.x;
                sum.y += vertex.weights[i] * moved.y;
                sum.z += vertex.weights[i] * moved.z;
            }
            math3d::S3D placed;
            math3d::TransformCoord(placed, sum, world);
            screen.push_back(OnScreen(placed));
        }
        return screen;
    }

    CLitScene m_lit{kPixelWidth, kPixelHeight};
    IRenderTexture* m_target = nullptr;
    std::unique_ptr<sealengine::CShader> m_shader;
};

// A bar along x over the joint at 0: its left end moves with bone 0, its
// right end with bone 1, its middle with both by half.
inline sealengine::SPOLFile TwoBoneBar()
{
    using namespace sealengine;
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

} // namespace scenetest

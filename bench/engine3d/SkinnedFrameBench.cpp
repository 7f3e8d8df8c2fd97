// A skinned frame on the GL device (Mesa's llvmpipe where there is no GPU):
// 50 instances of a 64-bone ribbon of 10,000 weighted vertices, each posed
// by its skeleton at its own frame of a motion and drawn at 640 x 360 by the
// model objects' skinning shader, against the same frame with every
// instance's vertices skinned by a plain CPU loop into a vertex buffer of
// its own and drawn unskinned (its mesh's own draw set-up, the unskinned
// model's index buffer), in the same run. Both pose the same
// skeletons and read the frame back, so what differs is where the vertices
// are skinned. Each iteration is one frame, timed by the processor time of
// the whole process; per_frame is its wall-clock time. Goal:
// merel's frame at most 1.2 times the reference's, which is a ratio of 0.83
// or more as scripts/bench.sh prints it (reference time / merel time).
// Before timing, the two frames are compared: they must show the same
// pixels.
#include "bench/engine3d/BenchArchive.h"
#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/MotionRef.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/Skeleton.h"
#include "engine3d/core/SurfaceTextureCache.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/DrawList.h"
#include "engine3d/scene/Mesh.h"
#include "engine3d/scene/MeshPart.h"
#include "engine3d/scene/MeshVertex.h"
#include "engine3d/scene/MotionObject.h"
#include "engine3d/scene/PolyObject.h"
#include "engine3d/scene/Shader.h"
#include "foundation/math3d/Quaternion.h"
#include "graphics/graphengined3d11/GraphEngine.h"
#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"
#include "tests/engine3d/scene/LitScene.h"
#include "tests/graphics/EngineFixture.h"
#include "tests/support/TestSurface.h"
#include "tools/model/ModelWriter.h"
#include "tools/model/MotionFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using math3d::S3D;
using math3d::SMatrix;
using sealengine::SMotionKey;

constexpr int kInstances = 50;
constexpr int kColumnsOfInstances = 10;
constexpr int kBones = 64;
constexpr int kAcross = 100;
constexpr int kAlong = 100;
constexpr int kFrames = 60;
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kWide = 1.6f;
constexpr float kTall = 3.6f;
constexpr float kSegment = kTall / (kBones - 1);
constexpr float kElapsed = 16.0f;

// A ribbon of kAcross x kAlong vertices up the y axis, facing -z, along a
// chain of bones kSegment apart; each row is weighted between the two
// bones it lies between.
sealengine::SPOLFile Ribbon()
{
    using namespace sealengine;
    SPOLFile file;
    file.materials = {SPOLMaterial{"ribbon", false, {}, {}}};
    SPOLFileObject ribbon;
    ribbon.name = "ribbon";
    ribbon.uv1 = {{0.5f, 0.5f}};
    ribbon.colours = {0xFFFFFFFFu};
    for (int row = 0; row < kAlong; ++row) {
        const float along = static_cast<float>(row) * (kBones - 1) / (kAlong - 1);
        const int bone = std::min(static_cast<int>(along), kBones - 2);
        const float share = along - static_cast<float>(bone);
        for (int column = 0; column < kAcross; ++column) {
            SPOLVertex vertex;
            vertex.position = {kWide * (static_cast<float>(column) / (kAcross - 1) - 0.5f), along * kSegment, 0.0f};
            vertex.weights = {{bone, 1.0f - share, -1}, {bone + 1, share, -1}};
            ribbon.vertices.push_back(vertex);
        }
    }
    for (int row = 0; row + 1 < kAlong; ++row) {
        for (int column = 0; column + 1 < kAcross; ++column) {
            const int a = row * kAcross + column;
            for (const SPOLTriple& corners :
                 {SPOLTriple{a, a + kAcross, a + 1}, SPOLTriple{a + 1, a + kAcross, a + kAcross + 1}}) {
                SPOLFileFace face;
                face.vertices = corners;
                face.normals.fill({0.0f, 0.0f, -1.0f});
                ribbon.faces.push_back(face);
            }
        }
    }
    file.objects = {ribbon};
    for (int i = 0; i < kBones; ++i) {
        SPOLBone bone;
        bone.name = "bone" + std::to_string(i);
        bone.boneId = i;
        bone.parentId = i - 1;
        bone.position = {0.0f, -static_cast<float>(i) * kSegment, 0.0f};
        file.bones.push_back(bone);
    }
    return file;
}

// Every bone sways about z a little more each frame and back, so that the
// ribbon curls; each sits kSegment above its parent.
modeltool::SMOTFile Sway()
{
    modeltool::SMOTFile motion;
    motion.frameCount = kFrames;
    for (int i = 0; i < kBones; ++i) {
        modeltool::SMOTBone bone{"bone" + std::to_string(i), i, i - 1, {}};
        for (int frame = 0; frame < kFrames; ++frame) {
            SMotionKey key;
            const float degrees = 1.5f * std::sin(static_cast<float>(frame) * 6.2831853f / kFrames);
            math3d::EulerDegreesToQuaternion(key.rotation, {0.0f, 0.0f, degrees});
            key.position = {0.0f, i == 0 ? 0.0f : kSegment, 0.0f};
            bone.keys.push_back(key);
        }
        motion.bones.push_back(std::move(bone));
    }
    return motion;
}

std::vector<obkpack::SPackEntry> Entries()
{
    const std::vector<std::uint8_t> model =
        modeltool::WriteZlbContainer(sealengine::WritePOLFile(Ribbon(), sealengine::formats::kMetresToInches));
    // Sizes above are in metres, the files' in inches. The reference draws
    // a copy, so that its unskinned list is its own.
    return {{"ribbon\\ribbon.pol.zlb", model},
            {"plain\\plain.pol.zlb", model},
            {"ribbon\\sway.mot.zlb", modeltool::WriteZlbContainer(modeltool::WriteMOTFile(Sway(), sealengine::formats::kMetresToInches))}};
}

// What the CPU loop reads for one vertex of the unskinned list.
struct SSourceVertex {
    S3D position;
    S3D normal;
    int weightCount = 0;
    int bones[4] = {};
    float weights[4] = {};
};

class CSkinnedScene {
public:
    CSkinnedScene()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        m_engine = new graphengined3d11::CGraphEngine({kWidth, kHeight}, {kWidth, kHeight}, m_window.Get(), nullptr,
                                                      &m_settings, false, platform::CreateGlDevice());
        if (!m_engine->CreateIfNeeded())
            Fail("no OpenGL context");
        m_target = m_engine->CreateRenderTexture();
        if (!m_target->Create(kWidth, kHeight, 1, 1, 0, false))
            Fail("no render target");
        m_shader = std::make_unique<sealengine::CShader>(*m_engine);
        m_lit.Fill(m_render, scenetest::DefaultLights());
        math3d::MatrixIdentity(m_view);

        m_model = m_archive.manager->GetPolyData("ribbon", false);
        const auto plainModel = m_archive.manager->GetPolyData("plain", false);
        if (!m_model || !plainModel || !m_motion.Load("ribbon", "sway"))
            Fail("the ribbon does not load");
        m_skeletons.resize(kInstances);
        for (int i = 0; i < kInstances; ++i) {
            if (!m_skeletons[std::size_t(i)].Build(m_model.Get(), m_archive.manager.get()))
                Fail("no skeleton");
            auto skinned = std::make_unique<sealengine::CMotionObject>(m_archive.manager.get(), &m_textures);
            if (!skinned->Create(m_model, false) || !skinned->CreateDevice(*m_engine))
                Fail("no skinned object");
            Place(*skinned, i);
            m_skinned.push_back(std::move(skinned));

            auto plain = std::make_unique<sealengine::CPolyObject>(m_archive.manager.get(), &m_textures);
            if (!plain->Create(plainModel) || !plain->CreateDevice(*m_engine))
                Fail("no plain object");
            Place(*plain, i);
            m_plain.push_back(std::move(plain));
        }
        if (!m_textures.BuildAll(m_engine, false))
            Fail("no textures");
        for (auto& object : m_skinned)
            object->GetMeshSet().ApplyAlphaTrack(0.0f, 1.0f, nullptr);
        for (auto& object : m_plain)
            object->GetMeshSet().ApplyAlphaTrack(0.0f, 1.0f, nullptr);
        ReadSources();
        m_skinnedVertices.reserve(kInstances);
        for (int i = 0; i < kInstances; ++i) {
            m_skinnedVertices.emplace_back();
            m_skinnedVertices.back().Reset(m_engine->CreateVertexBuffer());
            if (!m_skinnedVertices.back().Get()->Create(static_cast<int>(m_sources.size()),
                                                  sealengine::kMeshVertexElements,
                                                  sealengine::kMeshVertexElementCount, false))
                Fail("no vertex buffer");
        }
    }
    ~CSkinnedScene()
    {
        m_skinnedVertices.clear();
        m_skinned.clear();
        m_plain.clear();
        m_shader.reset();
        if (m_target)
            m_target->Release();
        if (m_engine)
            m_engine->Release();
    }
    CSkinnedScene(const CSkinnedScene&) = delete;
    CSkinnedScene& operator=(const CSkinnedScene&) = delete;

    // One frame through the model objects' skinning.
    void DrawSkinned(int frame)
    {
        sealengine::DrawList singles;
        for (int i = 0; i < kInstances; ++i) {
            Pose(i, frame);
            sealengine::CMotionObject& object = *m_skinned[std::size_t(i)];
            if (!object.Update(m_skeletons[std::size_t(i)].GetMatrices(), m_view, kElapsed, 0.0f, false, *m_engine))
                Fail("a skinned object does not update");
            object.Collect(singles);
        }
        Draw([&](sealengine::SSceneRenderParam& scene) {
            return singles.Draw(sealengine::kPassMain, scene, *m_engine);
        });
    }

    // The same frame, every vertex skinned here and written into the
    // instance's own vertex buffer, drawn as the plain object's mesh.
    void DrawReference(int frame)
    {
        const std::vector<SMatrix>& inverseBind = m_skinned.front()->GetInverseBindMatrices();
        for (int i = 0; i < kInstances; ++i) {
            Pose(i, frame);
            const std::vector<SMatrix>& bones = m_skeletons[std::size_t(i)].GetMatrices();
            for (std::size_t b = 0; b < bones.size(); ++b)
                math3d::MatrixMultiply(m_palette[b], inverseBind[b], bones[b]);
            SkinInto(*m_skinnedVertices[std::size_t(i)].Get());
            m_plain[std::size_t(i)]->Update(0.0f, m_view, kElapsed);
        }
        Draw([this](sealengine::SSceneRenderParam& scene) {
            bool drawn = true;
            for (int i = 0; i < kInstances; ++i) {
                sealengine::CPolyObject& object = *m_plain[std::size_t(i)];
                sealengine::CMesh& mesh = *object.GetMeshSet().GetMeshes().front();
                sealengine::CDrawParam draw;
                mesh.PrepareDrawParameters(sealengine::kPassMain, draw, *m_engine);
                IVertexBuffer& vertices = *m_skinnedVertices[std::size_t(i)].Get();
                drawn = drawn && object.GetMeshList()->BindBuffers() && vertices.Bind() && scene.PrepareDraw(draw) &&
                        vertices.DrawIndexedTriangles(0, 0, 0, mesh.GetPart().GetStartIndex(),
                                                      mesh.GetPart().GetTriangleCount());
            }
            return drawn;
        });
    }

    testsupport::CTestSurface& Frame() { return m_frame; }

    static void Fail(const char* what)
    {
        std::fprintf(stderr, "skinned frame: %s\n", what);
        std::abort();
    }

private:
    static void Place(sealengine::CModelObject& object, int instance)
    {
        const int column = instance % kColumnsOfInstances;
        const int row = instance / kColumnsOfInstances;
        object.GetTransform().SetPosition(
            {(static_cast<float>(column) - 4.5f) * 4.0f, (2.0f - static_cast<float>(row)) * 4.4f - 1.8f, 20.0f});
    }

    void Pose(int instance, int frame)
    {
        const float at =
            std::fmod(static_cast<float>(frame) * 0.5f + static_cast<float>(instance) * 1.37f, float(kFrames - 1));
        m_skeletons[std::size_t(instance)].ApplyMotion(at, m_motion, kElapsed);
    }

    // Each vertex of the plain list with the model vertex and normal it was
    // made from; every copy's list is made the same way.
    void ReadSources()
    {
        sealengine::CConstMeshList& list = *m_plain.front()->GetMeshList();
        const sealengine::CPolyData& data = *list.GetPolyData();
        const auto& vertices = data.GetVertices();
        const auto& normals = data.GetNormals();
        for (const sealengine::SVertexKey& key : list.GetVertexKeys()) {
            const sealengine::SPolyVertex& vertex = vertices[std::size_t(key.corner->vertexIndex)];
            SSourceVertex source;
            source.position = vertex.position;
            source.normal = normals[std::size_t(key.corner->normalIndex)].normal;
            source.weightCount = static_cast<int>(vertex.weightCount);
            for (int k = 0; k < source.weightCount; ++k) {
                source.bones[k] = vertex.boneIndices[std::size_t(k)];
                source.weights[k] = vertex.weights[std::size_t(k)];
            }
            m_sources.push_back(source);
        }
        if (static_cast<int>(m_sources.size()) != kAlong * kAcross)
            Fail("the ribbon's vertices merged unexpectedly");
        // What the buffer holds besides the position and normal.
        m_template.assign(m_sources.size(), sealengine::SMeshVertex{});
        for (sealengine::SMeshVertex& vertex : m_template) {
            vertex.colour = 0xFFFFFFFFu;
            vertex.blendColour = 0xFFFFFFFFu;
            vertex.uv0[0] = vertex.uv0[1] = 0.5f;
            vertex.blendWeights[0] = 1.0f;
        }
        m_palette.resize(std::size_t(kBones));
    }

    // The weighted sum of each vertex through its bones' palette entries,
    // the normal through their turns.
    void SkinInto(IVertexBuffer& buffer)
    {
        auto* out = static_cast<sealengine::SMeshVertex*>(buffer.Map());
        if (!out)
            Fail("a copy's vertex buffer does not map");
        for (std::size_t v = 0; v < m_sources.size(); ++v) {
            const SSourceVertex& source = m_sources[v];
            sealengine::SMeshVertex vertex = m_template[v];
            float position[3] = {0.0f, 0.0f, 0.0f};
            float normal[3] = {0.0f, 0.0f, 0.0f};
            for (int k = 0; k < source.weightCount; ++k) {
                const SMatrix& m = m_palette[std::size_t(source.bones[k])];
                const float w = source.weights[k];
                const S3D& p = source.position;
                const S3D& n = source.normal;
                for (int c = 0; c < 3; ++c) {
                    position[c] += w * (p.x * m(0, c) + p.y * m(1, c) + p.z * m(2, c) + m(3, c));
                    normal[c] += w * (n.x * m(0, c) + n.y * m(1, c) + n.z * m(2, c));
                }
            }
            std::memcpy(vertex.position, position, sizeof position);
            std::memcpy(vertex.normal, normal, sizeof normal);
            out[v] = vertex;
        }
        if (!buffer.Unmap())
            Fail("a copy's vertex buffer does not unmap");
    }

    template <class Pass>
    void Draw(const Pass& pass)
    {
        bool drawn = m_target->Begin() && m_engine->ClearWithDepth(0xFF000000, 1.0f) && m_engine->SetCullMode(0);
        sealengine::SSceneRenderParam scene{&m_render, m_shader.get(), {3, 0}};
        drawn = drawn && pass(scene);
        drawn = m_engine->EndEffectPass() && drawn;
        drawn = m_target->End() && drawn;
        // Reading the frame back waits for the device to finish it.
        if (!drawn || !m_target->CopyToSurface(&m_frame))
            Fail("the frame does not draw");
    }

    graphtest::CTestWindow m_window{kWidth, kHeight};
    graphtest::CSettings m_settings;
    graphengined3d11::CGraphEngine* m_engine = nullptr;
    IRenderTexture* m_target = nullptr;
    std::unique_ptr<sealengine::CShader> m_shader;
    scenetest::CLitScene m_lit{kWidth, kHeight};
    sealengine::CRenderParam m_render;
    SMatrix m_view;
    testsupport::CTestSurface m_frame{kWidth, kHeight};

    bench::CBenchArchive m_archive{Entries()};
    sealengine::CSurfaceTextureCache m_textures;
    common::CCountedRef<sealengine::CPolyData> m_model;
    sealengine::CMotionRef m_motion{m_archive.manager.get()};
    std::vector<sealengine::CSkeleton> m_skeletons;
    std::vector<std::unique_ptr<sealengine::CMotionObject>> m_skinned;
    std::vector<std::unique_ptr<sealengine::CPolyObject>> m_plain;

    std::vector<SSourceVertex> m_sources;
    std::vector<sealengine::SMeshVertex> m_template;
    std::vector<SMatrix> m_palette;
    std::vector<common::CInterfacePtr<IVertexBuffer>> m_skinnedVertices;
};

// The pixels of the frame as they are now.
std::vector<std::uint8_t> Pixels(testsupport::CTestSurface& frame)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < kHeight; ++y)
        pixels.insert(pixels.end(), frame.Pixel(0, y), frame.Pixel(0, y) + 4 * kWidth);
    return pixels;
}

// Both ways draw frame 7 alike: the pixels covered (not black) are many,
// and the two frames differ in a few edge pixels at most.
void CheckFramesAgree(CSkinnedScene& scene)
{
    scene.DrawSkinned(7);
    const std::vector<std::uint8_t> skinned = Pixels(scene.Frame());
    scene.DrawReference(7);
    const std::vector<std::uint8_t> reference = Pixels(scene.Frame());
    std::size_t covered = 0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < skinned.size(); i += 4) {
        covered += skinned[i] > 16 ? 1 : 0;
        bool differs = false;
        for (std::size_t c = 0; c < 3; ++c)
            differs = differs || std::abs(int(skinned[i + c]) - int(reference[i + c])) > 8;
        differing += differs ? 1 : 0;
    }
    if (covered < std::size_t(kWidth * kHeight / 10) || differing * 100 > covered)
        CSkinnedScene::Fail("the two ways do not draw the same frame");
}

CSkinnedScene& Scene()
{
    static CSkinnedScene scene;
    static const bool checked = (CheckFramesAgree(scene), true);
    (void)checked;
    return scene;
}

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The time of a frame is the processor time of the whole process (the
// driver's threads included): on a machine shared with other work the
// wall clock measures the others as much as the frame. per_frame is the
// wall-clock time a frame took all the same.
template <void (CSkinnedScene::*DrawFrame)(int)>
void SkinnedFrame(benchmark::State& state)
{
    CSkinnedScene& scene = Scene();
    int frame = 0;
    double wall = 0.0;
    for (auto _ : state) {
        const double start = ProcessSeconds();
        const auto started = std::chrono::steady_clock::now();
        (scene.*DrawFrame)(frame++);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(ProcessSeconds() - start);
    }
    state.counters["per_frame"] = wall / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(SkinnedFrame<&CSkinnedScene::DrawSkinned>)
    ->Name("SkinnedFrame50x10000/merel")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(SkinnedFrame<&CSkinnedScene::DrawReference>)
    ->Name("SkinnedFrame50x10000/reference")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// One frame of a particle effect of 10,000 billboard particles (speed,
// a straight move curve, free fall, alpha and colour keys, two pictures):
// the effect view's update and build with the vertex fill on the counting
// device, against a plain loop in the same run computing the same
// positions, sizes, colours and six vertices of every living particle from
// the same birth values into a vertex array. Each iteration is one frame,
// the frames running through the effect.
#include "bench/engine3d/BenchArchive.h"
#include "engine3d/core/GameTexture.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/particles/ParticleEffectView.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/scene/Instance.h"
#include "engine3d/scene/InstanceTable.h"
#include "engine3d/scene/MeshVertex.h"
#include "tests/support/FakeDeviceEngine.h"
#include "tools/model/ModelWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kParticles = 10000;
constexpr int kFrames = 100;
constexpr float kFramesPerImage = 4.0f;

sealengine::CParticleEffect& Definition()
{
    static sealengine::CParticleEffect effect("bench", "bench.3de");
    if (effect.GetObjectCount() == 0) {
        effect.InsertNewObject(0);
        sealengine::CParticleEffectObject& o = *effect.GetObject(0);
        o.name = "sparks";
        o.count = kParticles;
        o.life.value = 60;
        o.blendType = 1;
        o.textureAnimationFrame = kFramesPerImage;
        o.positionKeys = {{0, 1, 0.0f, 0.0f, 0.0f}, {kFrames, 1, 0.0f, 0.0f, 0.0f}};
        o.speed = {2.0f, 0.5f};
        o.moveDistance.value = 1.0f;
        o.moveCurve.value = 1.0f;
        o.freeFall = true;
        o.startSize.value = 0.2f;
        o.endSize.value = 0.05f;
        o.alphaKeys = {{0, 1, 1.0f}, {kFrames, 1, 0.5f}};
        o.particleMultiplyColourKeys = {{0, 1, {1.0f, 0.5f, 0.2f, 1.0f}}, {60, 1, {0.2f, 0.5f, 1.0f, 1.0f}}};
    }
    return effect;
}

std::vector<obkpack::SPackEntry> Entries()
{
    std::vector<std::uint8_t> text;
    if (!Definition().WriteText(text))
        std::abort();
    return {{"bench\\bench.3de.zlb", modeltool::WriteZlbContainer(text)}};
}

// The effect loaded by an instance and shown by a view on the counting
// device, every billboard with the same two pictures.
struct SScene {
    SScene()
    {
        if (!engine)
            std::abort();
        instance = table.Get(table.Create(nullptr));
        instance->SetType(sealengine::CInstance::kParticleEffect);
        if (!instance->SetName("bench") || !instance->GetParticleEffect() ||
            !view.Setup(*instance->GetParticleEffect(), 0))
            std::abort();
        ISurfaceFactory* factory = GetSurfaceFactory();
        for (int k = 0; k < 2; ++k) {
            ISurface* surface = factory->CreateColorOnly(4, 4, 32);
            pictures[k] = std::make_shared<sealengine::CGameTexture>(archive.manager.get());
            if (!pictures[k]->SetSurface(surface, k == 0 ? "bench\\a.png" : "bench\\b.png"))
                std::abort();
            surface->Release();
        }
        factory->Release();
        for (const auto& emitter : view.GetEmitterViews())
            emitter->ForEachParticle([&](sealengine::CParticle& particle) {
                particles.push_back(&particle);
                for (const auto& picture : pictures)
                    particle.GetBillboard()->AddImage(picture);
                return true;
            });
        if (!view.PrepareTextures(*engine))
            std::abort();
        // One pass through the effect before the timing: the vertex buffer
        // grows to the effect's busiest frame, as it has in a running game
        // after the effect's first showing.
        for (int frame = 0; frame < kFrames; ++frame)
            BuildFrame(static_cast<float>(frame));
    }
    // The view's update and build of one frame; the build's billboards.
    std::size_t BuildFrame(float frame)
    {
        math3d::SMatrix camera;
        math3d::MatrixIdentity(camera);
        if (!view.Update(frame, *instance) ||
            !view.Build(*instance, 2, {0, 0, -10}, {0, 1, 0}, {1, 0, 0}, camera, 16.0f, false, *engine, frame))
            std::abort();
        return view.GetBillboardList().GetBillboards().size();
    }
    ~SScene()
    {
        view.Reset();
        instance.reset();
    }
    SScene(const SScene&) = delete;
    SScene& operator=(const SScene&) = delete;

    bench::CBenchArchive archive{Entries(), true};
    testsupport::CFakeDeviceEngine device{"MerelParticleBench"};
    graphengined3d11::CGraphEngine* engine = device.engine;
    sealengine::CInstanceTable table{archive.manager.get(), nullptr};
    std::shared_ptr<sealengine::CInstance> instance;
    sealengine::CParticleEffectView view{archive.manager.get(), nullptr};
    std::shared_ptr<sealengine::CGameTexture> pictures[2];
    std::vector<sealengine::CParticle*> particles;
};

// A scene of its own for each run of a case, on pictures' services made
// afresh: other cases in this program make and drop them.
std::unique_ptr<SScene> MakeScene()
{
    CreateSurfaceFactory();
    CreateGraphImplement();
    CreateDecodeCG();
    return std::make_unique<SScene>();
}

void FrameMerel(benchmark::State& state)
{
    const std::unique_ptr<SScene> owned = MakeScene();
    SScene& scene = *owned;
    int frame = 0;
    std::size_t drawn = 0;
    for (auto _ : state) {
        drawn += scene.BuildFrame(static_cast<float>(frame));
        frame = (frame + 1) % kFrames;
    }
    state.counters["billboards"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
}

// The birth values and what the frame reads of the object, taken before
// the timing.
struct SBorn {
    float birth, end, speed, startSize, endSize;
    math3d::S3D spawn, direction;
};

math3d::SFloat4 Lerp(const math3d::SFloat4& a, const math3d::SFloat4& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

std::uint32_t Channel(float v)
{
    return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v * 255.0f), 0, 255));
}

void FrameReference(benchmark::State& state)
{
    const std::unique_ptr<SScene> owned = MakeScene();
    SScene& scene = *owned;
    std::vector<SBorn> born;
    for (const sealengine::CParticle* particle : scene.particles) {
        const sealengine::SParticleBirth& b = particle->GetBirth();
        born.push_back({b.birthFrame, b.endFrame, b.speed, b.startSize, b.endSize, b.spawnPoint, b.startDirection});
    }
    const math3d::SFloat4 first{1.0f, 0.5f, 0.2f, 1.0f};
    const math3d::SFloat4 last{0.2f, 0.5f, 1.0f, 1.0f};
    std::vector<sealengine::SMeshVertex> vertices(born.size() * 6);
    std::vector<int> images(born.size());
    int frame = 0;
    std::size_t drawn = 0;
    for (auto _ : state) {
        const float f = static_cast<float>(frame);
        const float alpha = 1.0f - 0.5f * f / static_cast<float>(kFrames);
        std::size_t n = 0;
        for (const SBorn& b : born) {
            if (!(f >= b.birth && f < b.end))
                continue;
            const float age = f - b.birth;
            const float p = std::clamp(age / (b.end - b.birth), 0.0f, 1.0f);
            const float t = age * 0.03f;
            const float h = b.speed * t + p;
            const math3d::S3D at{b.spawn.x + b.direction.x * h, b.spawn.y + b.direction.y * h - t * t * 4.903325f,
                                 b.spawn.z + b.direction.z * h};
            const float s = b.startSize + (b.endSize - b.startSize) * p;
            const math3d::SFloat4 c = Lerp(first, last, std::min(age / 60.0f, 1.0f));
            const std::uint32_t e = Channel(alpha);
            const std::uint32_t colour = e << 24 | (Channel(c.x) * e >> 8) << 16 | (Channel(c.y) * e >> 8) << 8 |
                                         (Channel(c.z) * e >> 8);
            images[n] = static_cast<int>(age / kFramesPerImage) % 2;
            const float xs[6] = {-1, 1, -1, 1, 1, -1};
            const float ys[6] = {1, 1, -1, 1, -1, -1};
            sealengine::SMeshVertex* out = &vertices[n * 6];
            std::memset(out, 0, sizeof(sealengine::SMeshVertex) * 6);
            for (int k = 0; k < 6; ++k) {
                out[k].position[0] = at.x + xs[k] * s;
                out[k].position[1] = at.y + ys[k] * s;
                out[k].position[2] = at.z;
                out[k].normal[2] = -1.0f;
                out[k].colour = colour;
                out[k].blendColour = 0xFFFFFFFFu;
                out[k].uv0[0] = (xs[k] + 1) * 0.5f;
                out[k].uv0[1] = (1 - ys[k]) * 0.5f;
            }
            ++n;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(images.data());
        drawn += n;
        frame = (frame + 1) % kFrames;
    }
    state.counters["billboards"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(FrameMerel)->Name("ParticleFrame10k/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(FrameReference)->Name("ParticleFrame10k/reference")->Unit(benchmark::kMillisecond);

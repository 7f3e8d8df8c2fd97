// Reads arbitrary bytes as a particle effect text (".3de") and sets it up
// into emitter views with pictures beside it, over an instance that has a
// target, then runs 60 frames forward and back through the update and the
// build pass. Every frame must look the same both ways: nothing about a
// particle may depend on the frames shown before.
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/scene/Camera.h"
#include "engine3d/scene/Instance.h"
#include "engine3d/scene/InstanceTable.h"
#include "fuzz/Engine3DFuzz.h"
#include "tools/cg/CGWriters.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kFrames = 60;
// Far below the views' own limit, so that one input stays quick; the
// limit's checks are the same.
constexpr std::size_t kElementLimit = 20000;

// Pictures the seeds name beside the effect "fuzz": one with frames, a
// bitmap and a picture that does not decode.
void WritePictures()
{
    ISurfaceFactory* factory = GetSurfaceFactory();
    ISurface* surface = factory->Create(4, 4, 32);
    factory->Release();
    const engine3dfuzz::Bytes png = cgtool::WritePNG(surface, 6, 8);
    engine3dfuzz::WriteLoose("fuzz/spark.png", png);
    engine3dfuzz::WriteLoose("fuzz/spark_01.png", png);
    engine3dfuzz::WriteLoose("fuzz/spark_02.png", png);
    engine3dfuzz::WriteLoose("fuzz/dust.bmp", cgtool::WriteBMP(surface, 24));
    engine3dfuzz::WriteLoose("fuzz/broken.png", {0x89, 'P', 'N', 'G'});
    surface->Release();
}

// The bits of what a frame hands to the drawing side.
void Record(const sealengine::SParticleDrawLists& lists, std::vector<std::uint32_t>& out)
{
    out.clear();
    for (const sealengine::SParticleBillboardDraw& d : lists.billboards) {
        for (const float v : d.world.m)
            out.push_back(std::bit_cast<std::uint32_t>(v));
        for (const float v : {d.multiply.x, d.multiply.y, d.multiply.z, d.multiply.w, d.add.x, d.add.y, d.add.z,
                              d.add.w, d.alpha, d.depthKey, d.age})
            out.push_back(std::bit_cast<std::uint32_t>(v));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<sealengine::CModelResourceManager> manager = [] {
        auto made = engine3dfuzz::MakeManager({}, true);
        WritePictures();
        return made;
    }();
    if (!manager)
        std::abort();
    static sealengine::CGameTextureCache textures(manager.get());
    engine3dfuzz::ForgetBoxes();

    sealengine::CParticleEffect effect("fuzz", "fuzz.3de");
    effect.ReadText(data, size);

    sealengine::CInstanceTable table(manager.get(), nullptr);
    const auto instance = table.Get(table.Create(nullptr));
    const std::int32_t targetNumber = table.Create(nullptr);
    instance->targets[0] = targetNumber;
    instance->SetPosition({1, 2, 3});
    instance->SetAngles({30, 45, 10});
    sealengine::SMotionClock clock;
    clock.mode = sealengine::SMotionClock::kLoop;
    clock.frame = 7.0f;
    instance->SetMotionClock(clock);
    table.Get(targetNumber)->SetMotionClock(clock);

    sealengine::SParticleSetup setup;
    setup.effect = &effect;
    setup.textures = &textures;
    setup.limit = kElementLimit;
    sealengine::EmitterViewList views;
    for (int i = 0; i < effect.GetObjectCount(); ++i) {
        auto view = std::make_unique<sealengine::CParticleEmitterView>();
        if (!view->Setup(i, setup))
            break;
        views.push_back(std::move(view));
    }
    if (setup.elements > kElementLimit)
        std::abort();

    std::vector<std::vector<std::uint32_t>> forward(kFrames);
    std::vector<std::uint32_t> backward;
    const auto show = [&](int frame, std::vector<std::uint32_t>& out) {
        const float f = static_cast<float>(frame);
        for (const auto& view : views)
            view->Update(f, *instance, effect, {});
        for (const auto& view : views)
            view->ApplyGoals(views);
        sealengine::SParticleDrawLists lists;
        sealengine::SParticleDrawContext context;
        context.instance = instance.get();
        context.effect = &effect;
        context.topLevel = &views;
        context.cameraPosition = {0, 0, -10};
        context.cameraUp = {0, 1, 0};
        context.cameraRight = {1, 0, 0};
        context.cameraVector = {0, 0, -1};
        context.lists = &lists;
        for (const auto& view : views)
            view->BuildDraw(true, context, f, {});
        sealengine::SCameraSearch search;
        for (const auto& view : views)
            view->FindCamera(f, search);
        sealengine::SCameraOrientation camera;
        if (search.particle)
            search.particle->BuildCamera(*instance, views, camera);
        Record(lists, out);
    };
    for (int frame = 0; frame < kFrames; ++frame)
        show(frame, forward[static_cast<std::size_t>(frame)]);
    for (int frame = kFrames - 1; frame >= 0; --frame) {
        show(frame, backward);
        if (backward != forward[static_cast<std::size_t>(frame)])
            std::abort();
    }
    engine3dfuzz::ForgetBoxes();
    return 0;
}

// Reads arbitrary bytes as a particle effect text (".3de") beside pictures
// and generated models, loads it into an instance that has a target, sets
// an effect view up on it and runs 60 frames forward and back through the
// update and the build (billboard list, vertex fill, polygon-object
// models, guide lines on odd inputs) and every pass of the draw, on the
// counting fake device. Every frame must look the same both ways: nothing
// about a billboard may depend on the frames shown before.
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/POLWriter.h"
#include "engine3d/core/PolyDefinitionKeys.h"
#include "engine3d/core/SurfaceTextureCache.h"
#include "engine3d/particles/EffectSound.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/particles/ParticleEffectView.h"
#include "engine3d/scene/Camera.h"
#include "engine3d/scene/Instance.h"
#include "engine3d/scene/InstanceTable.h"
#include "engine3d/scene/Shader.h"
#include "fuzz/Engine3DFakeDevice.h"
#include "fuzz/Engine3DFuzz.h"
#include "graphics/sealengine/RenderParam.h"
#include "tools/cg/CGWriters.h"
#include "tools/model/MotionFiles.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Models the seeds name beside the effect: "chain", a three-bone chain
// whose entry "wave" plays the motion "wave" from frame 2; "still", the
// same chain whose entry names a motion that is not there; and "torn", a
// file that does not read.
void WriteModels(sealengine::CModelResourceManager& manager)
{
    const sealengine::SPOLFile chain = modeltool::MakeChainModel(3);
    for (const char* name : {"chain", "still"}) {
        engine3dfuzz::WriteLoose(std::string("fuzz/") + name + "/" + name + ".pol",
                                 sealengine::WritePOLFile(chain, sealengine::formats::kMetresToInches));
        const std::string motion = std::string(name) == "chain" ? "wave" : "gone";
        manager.ReapplyPolyDataEX(std::string("fuzz\\") + name,
                                  std::string(sealengine::keys::kMotions) + "\n* wave\n** " +
                                      sealengine::keys::kMotionName + " = \"" + motion + "\"\n** " +
                                      sealengine::keys::kFrame + " = [2, 9]\n");
    }
    engine3dfuzz::WriteLoose("fuzz/chain/wave.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(3, 10), 1.0f));
    engine3dfuzz::WriteLoose("fuzz/torn/torn.pol", {'P', 'O', 'L', 0, 9, 9});
}

class CNoSound final : public sealengine::IEffectSound {
public:
    bool SetChannelSetOptions(int, int, bool) override { return true; }
    bool PlayFromMemory(int, const void* image, int size, int) override
    {
        return image && size > 0;
    }
};

// The bytes of the billboards a frame drew, in their drawing order.
void Record(const sealengine::CParticleBillboardList& list, std::vector<std::uint32_t>& out)
{
    out.clear();
    const auto& billboards = list.GetBillboards();
    for (std::size_t i = 0; i < billboards.size(); ++i) {
        out.push_back(static_cast<std::uint32_t>(billboards[i]->GetImageIndex()));
        const auto vertices = list.GetVertices(i);
        const std::size_t at = out.size();
        out.resize(at + sizeof vertices / 4);
        std::memcpy(out.data() + at, vertices.data(), sizeof vertices);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The engine's window is the offscreen driver's.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<sealengine::CModelResourceManager> manager =
        engine3dfuzz::MakeLooseManager([](sealengine::CModelResourceManager& made) {
            WritePictures();
            WriteModels(made);
        });
    engine3dfuzz::SFakeDevice* device = engine3dfuzz::FakeDevice("MerelEffectViewFuzz");
    if (!manager || !device)
        std::abort();
    IGraphEngine& engine = *device->engine;
    static sealengine::CSurfaceTextureCache surfaces;
    static CNoSound sound;
    engine3dfuzz::ForgetBoxes();

    engine3dfuzz::WriteLoose("fuzz/fuzz.3de", engine3dfuzz::Bytes(data, data + size));
    sealengine::CInstanceTable table(manager.get(), nullptr);
    const auto instance = table.Get(table.Create(nullptr));
    const std::int32_t targetNumber = table.Create(nullptr);
    instance->SetType(sealengine::CInstance::kParticleEffect);
    instance->targets[0] = targetNumber;
    instance->SetPosition({1, 2, 3});
    instance->SetAngles({30, 45, 10});
    sealengine::SMotionClock clock;
    clock.mode = sealengine::SMotionClock::kLoop;
    clock.frame = 7.0f;
    table.Get(targetNumber)->SetMotionClock(clock);
    if (instance->SetName("fuzz") && instance->GetParticleEffect()) {
        instance->SetMotionClock(clock);
        sealengine::CParticleEffect& effect = *instance->GetParticleEffect();
        for (int i = 0; i < effect.GetObjectCount(); ++i)
            effect.GetObject(i)->editorFlags = {true, size % 2 != 0, i % 2 != 0, true};

        sealengine::CParticleEffectView view(manager.get(), &surfaces);
        view.SetSound(sound);
        if (view.Setup(effect, 0, kElementLimit) && view.PrepareTextures(engine) && surfaces.BuildAll(&engine, false)) {
            sealengine::CRenderParam renderParam;
            sealengine::CShader shader(engine);
            sealengine::SSceneRenderParam render{&renderParam, &shader, {3, 0}};
            math3d::SMatrix viewMatrix;
            math3d::MatrixTranslation(viewMatrix, {0, 0, 10});
            std::vector<std::vector<std::uint32_t>> forward(kFrames);
            std::vector<std::uint32_t> backward;
            const auto show = [&](int frame, std::vector<std::uint32_t>& out) {
                const float f = static_cast<float>(frame);
                sealengine::SCameraOrientation camera;
                view.BuildCamera(*instance, camera);
                view.Update(f, *instance);
                view.Build(*instance, clock.mode, {0, 0, -10}, {0, 1, 0}, {1, 0, 0}, viewMatrix, 16.0f, frame % 7 == 0,
                           engine, f);
                for (int pass = 0; pass <= sealengine::kPassOverlay; ++pass)
                    view.Draw(pass, render, engine);
                view.IsShadowCaster();
                Record(view.GetBillboardList(), out);
            };
            for (int frame = 0; frame < kFrames; ++frame)
                show(frame, forward[static_cast<std::size_t>(frame)]);
            for (int frame = kFrames - 1; frame >= 0; --frame) {
                show(frame, backward);
                if (backward != forward[static_cast<std::size_t>(frame)])
                    std::abort();
            }
        }
    }
    surfaces.PurgeUnused();
    device->Collect();
    engine3dfuzz::ForgetBoxes();
    return 0;
}

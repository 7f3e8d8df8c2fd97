// Reads arbitrary bytes as a 3-D layer's state image on a layer that draws
// through the counting fake device, and draws it: a few frames of model
// build, view build and draw, then the brightness histogram. The layer's
// models, billboards and particle effect are loose files written once; the
// first three bytes pick the draw mode set before the image loads and the
// debug display, the rest is the image. A bad image gets its error, never
// a crash or a hang.
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/POLWriter.h"
#include "engine3d/core/PolyDefinitionKeys.h"
#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/particles/ParticleEffect.h"
#include "fuzz/Engine3DFakeDevice.h"
#include "fuzz/Engine3DFuzz.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/host/GameServices.h"
#include "tools/cg/CGWriters.h"
#include "tools/model/ModelWriter.h"
#include "tools/model/MotionFiles.h"
#include "tools/model/POLSamples.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kFrames = 3;
// The device refuses larger targets, as a card with little memory would:
// a layer's targets and its histogram are as large as its projection says,
// and the fake device's pixels would take the input's time.
constexpr int kLargestTexture = 1024;

// One frame at 30 frames a second.
class CFrameTimer final : public ITimer {
public:
    std::uint32_t GetTime() override { return m_now += 33; }

private:
    std::uint32_t m_now = 0;
};

// What the seeds' instances name: the model "chara\plain" with its motion
// "walk", the billboard "bb\three" of three pictures, the light block
// "light\day" and the effect "fx\spark" (a billboard of glow.png and a
// polygon-object particle of the model "rod" beside it, playing "walk",
// with a sound).
void WriteAssets(sealengine::CModelResourceManager& manager)
{
    const engine3dfuzz::Bytes chain =
        sealengine::WritePOLFile(modeltool::MakeChainModel(3), sealengine::formats::kMetresToInches);
    const engine3dfuzz::Bytes walk = modeltool::WriteMOTFile(modeltool::MakeChainMotion(3, 10), 1.0f);
    engine3dfuzz::WriteLoose("chara/plain/plain.pol", chain);
    engine3dfuzz::WriteLoose("chara/plain/walk.mot", walk);
    engine3dfuzz::WriteLoose("fx/spark/rod/rod.pol", chain);
    engine3dfuzz::WriteLoose("fx/spark/rod/walk.mot", walk);
    manager.ReapplyPolyDataEX("fx\\spark\\rod", std::string(sealengine::keys::kMotions) + "\n* walk\n** " +
                                                     sealengine::keys::kMotionName + " = \"walk\"\n");

    ISurfaceFactory* factory = GetSurfaceFactory();
    ISurface* surface = factory->Create(4, 4, 32);
    factory->Release();
    const engine3dfuzz::Bytes png = cgtool::WritePNG(surface, 6, 8);
    surface->Release();
    for (const char* picture : {"bb/three/three.png", "bb/three/three[1].png", "bb/three/three[2].png",
                                "fx/spark/glow.png"})
        engine3dfuzz::WriteLoose(picture, png);
    engine3dfuzz::WriteLoose("light/day.litp", modeltool::WriteLitpBlock({{3, 0.5f}}));

    sealengine::CParticleEffect effect("fx\\spark", "fx\\spark.3de");
    for (const std::int32_t kind : {sealengine::kObjectBillboard, sealengine::kObjectPolygon}) {
        effect.InsertNewObject(effect.GetObjectCount());
        sealengine::CParticleEffectObject& object = *effect.GetObject(effect.GetObjectCount() - 1);
        const bool model = kind == sealengine::kObjectPolygon;
        object.name = model ? "rod" : "glow";
        object.kind = kind;
        object.count = 3;
        object.life.value = 0;
        object.texture = "glow";
        object.polygon = model ? "rod" : "";
        object.motion = "walk";
    }
    engine3dfuzz::Bytes text;
    if (effect.WriteText(text))
        engine3dfuzz::WriteLoose("fx/spark/spark.3de", text);
    engine3dfuzz::WriteLoose("fx/spark/spark.wav", {'R', 'I', 'F', 'F'});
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
        engine3dfuzz::MakeLooseManager(WriteAssets);
    engine3dfuzz::SFakeDevice* device = engine3dfuzz::FakeDevice("MerelLayerFrameFuzz");
    if (!manager || !device)
        std::abort();
    device->record.maxTextureSize = kLargestTexture;
    if (size < 3)
        return 0;
    engine3dfuzz::ForgetBoxes();
    {
        CFrameTimer timer;
        // No worker: every load runs at once, so an input draws the same
        // every time.
        sealengine::CLayerScene scene(&timer, device->engine, manager.get(), nullptr);
        scene.SetDrawMode(data[0] % 4);
        std::array<std::int32_t, 7>& words = scene.Words();
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = i == 5 ? data[2] % 8 : (data[1] >> i) & 1;
        fileimage::CFileImageAnalyser analyser(data + 3, data + size);
        if (scene.Load(analyser)) {
            scene.SetThreadLoading(false);
            for (int frame = 0; frame < kFrames; ++frame) {
                scene.BuildModel();
                scene.BuildView();
                scene.Draw();
            }
            std::vector<int> counts(256, 0);
            scene.RenderHistogram(counts.data());
        }
    }
    manager->GetTextureCache()->PurgeUnused();
    device->Collect();
    engine3dfuzz::ForgetBoxes();
    return 0;
}

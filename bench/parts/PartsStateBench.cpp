// Saving and loading the parts state of 2,000 CG parts (the image made and
// compressed into a script array, then inflated and read into a fresh
// scene) against zlib alone compressing and inflating the same image.
#include "foundation/common/Memory.h"
#include "foundation/nutria/ZlibCodec.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsStateImage.h"
#include "parts/core/Projection.h"
#include "parts/sprites/CGSprite.h"
#include "vm/tarnvm/ArrayPage.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/PageTable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times a full round trip of the parts state against zlib working alone. CSavedScene sets up the
// graphics components, an engine full of parts and a script array. SaveAndLoad writes the engine's
// state into that array and reads it back in each iteration, while Reference makes the state image
// once and repeats just the compression and inflation. Both count kParts items per iteration, so
// their rates compare directly.
constexpr int kParts = 2000;

// An engine whose main scene holds 2,000 parts in trees of ten, each
// showing a 32 x 32 picture at its own place and Z.
class CSavedScene {
public:
    CSavedScene()
    {
        CreateSurfaceFactory();
        CreateGraphImplement();
        partsengine::SetDefaultProjection(1280, 720);
        m_picture = GetSurfaceFactory()->Create(32, 32, 32);
        m_engine = std::make_unique<partsengine::CGUIEngine>();
        for (int number = 1; number <= kParts; ++number) {
            partsengine::CGUIComponent* part = m_engine->GetMainScenePart(number);
            auto* sprite =
                static_cast<partsengine::CCGSprite*>(part->EnsurePartsView()->GetLLParts().GetSprite(1));
            sprite->GetSpriteSurface().SetSurface(m_picture);
            // The multipliers scatter the parts without random numbers, so each run gets the same
            // scene: number 100 lands at x 3700 % 1200 = 100 and y 5300 % 680 = 540, with Z 700 %
            // 10 = 0.
            part->SetPos(float((number * 37) % 1200), float((number * 53) % 680));
            part->EditModel().SetZ((number * 7) % 10);
            if (number % 10 != 1)
                m_engine->GetMainScenePart(number - number % 10 + 1)->GetTreeUnit().InsertChild(1000, number);
        }
        m_array = m_table.GetArrayPage(m_table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
    }
    // The engine is reset by hand because members are destroyed only after this body, when the
    // picture and the factories its parts were built on would already be gone.
    ~CSavedScene()
    {
        m_engine.reset();
        m_picture->Release();
        partsengine::SetDefaultProjection(0, 0);
        DestroyGraphImplement();
        DestroySurfaceFactory();
    }

    partsengine::CGUIEngine& Engine() { return *m_engine; }
    tarnvm::IVMArray* Array() { return m_array; }

private:
    ISurface* m_picture = nullptr;
    std::unique_ptr<partsengine::CGUIEngine> m_engine;
    tarnvm::CPageTable m_table;
    tarnvm::CArrayPage* m_array = nullptr;
};

void SaveAndLoad(benchmark::State& state)
{
    CSavedScene scene;
    for (auto _ : state) {
        // A failed save skips the load. The load goes into the engine just saved, so the next
        // iteration saves what this one read back.
        if (!partsengine::SavePartsState(scene.Engine(), scene.Array()) ||
            !partsengine::LoadPartsState(scene.Engine(), scene.Array())) {
            state.SkipWithError("the parts state did not come back");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(SaveAndLoad)->Name("PartsState2000/merel")->Unit(benchmark::kMillisecond);

void Reference(benchmark::State& state)
{
    CSavedScene scene;
    // Made before the loop, as is the output buffer of exactly its size, so neither is timed.
    const std::vector<std::uint8_t> image = partsengine::MakePartsStateImage(scene.Engine(), false);
    std::vector<std::uint8_t> inflated(image.size());
    for (auto _ : state) {
        auto* compressor = new nutria::CZlibCompressor;
        IMemory* stream = compressor->Compress(image.data(), int(image.size()));
        compressor->Release();
        auto* decompressor = new nutria::CZlibDecompressor;
        const bool back = stream && decompressor->DecompressExact(inflated.data(), int(inflated.size()),
                                                                  stream->GetBuffer(), int(stream->GetSize()));
        decompressor->Release();
        if (stream)
            stream->Release();
        // Tested only after both codecs and the stream are released, so leaving the loop on a
        // failure leaks nothing.
        if (!back) {
            state.SkipWithError("zlib did not give the image back");
            break;
        }
        benchmark::DoNotOptimize(inflated.data());
    }
    state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(Reference)->Name("PartsState2000/reference")->Unit(benchmark::kMillisecond);

} // namespace

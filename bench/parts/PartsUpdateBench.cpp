// The parts engine's frame update of 2,000 CG parts in layered trees
// against a loop that does the least such a frame must: one part matrix
// for each part and a sort of 2,000 (Z, y, x) keys.
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsMatrix.h"
#include "parts/core/Projection.h"
#include "parts/sprites/CGSprite.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Times the engine's own frame update against a bare loop of matrix and sorting work. CPartsScene
// builds the layers and trees once, and Update then runs UpdateParts on that scene over and over.
// Reference needs no engine: it derives positions and Z with the same formulas, multiplies each
// part's matrix by one layer matrix and sorts the resulting keys. Both count kParts items per
// iteration.
constexpr int kParts = 2000;
constexpr int kLayers = 4;

// The components the parts need, and an engine with 2,000 parts showing
// one 32 x 32 picture: per layer, trees of a parent with children and
// grandchildren, scattered over a 1280 x 720 view at mixed Z.
class CPartsScene {
public:
    CPartsScene()
    {
        CreateSurfaceFactory();
        CreateGraphImplement();
        partsengine::SetDefaultProjection(1280, 720);
        m_picture = GetSurfaceFactory()->Create(32, 32, 32);
        m_engine = std::make_unique<partsengine::CGUIEngine>();
        partsengine::CGUIControllerStack& stack = m_engine->GetMainScene().GetStack();
        int number = 1;
        for (int layer = 0; layer < kLayers; ++layer) {
            // The numbers from 900000 up stay clear of the part numbers 1 to 2000; the last layer
            // passes 900007 and 900006.
            stack.InsertController(900000 + layer * 2 + 1, 900000 + layer * 2, -1);
            int parent = 0;
            int child = 0;
            for (int i = 0; i < kParts / kLayers; ++i, ++number) {
                partsengine::CGUIComponent* part = m_engine->GetMainScenePart(number);
                auto* sprite = static_cast<partsengine::CCGSprite*>(
                    part->EnsurePartsView()->GetLLParts().GetSprite(1));
                sprite->GetSpriteSurface().SetSurface(m_picture);
                part->SetPos(float((number * 37) % 1200), float((number * 53) % 680));
                part->EditModel().SetZ((number * 7) % 10);
                // Each run of 25 parts forms one tree. With i from 0 to 24, part 0 is the root,
                // parts 1, 6, 11, 16 and 21 are its children, and the others hang under the latest
                // child: 2 to 5 under 1, 22 to 24 under 21. A layer's 500 parts make 20 whole
                // trees, so no tree crosses into the next layer.
                if (i % 25 == 0) {
                    parent = number;
                } else if (i % 5 == 1) {
                    m_engine->GetMainScenePart(parent)->GetTreeUnit().InsertChild(1000, number);
                    child = number;
                } else {
                    m_engine->GetMainScenePart(child)->GetTreeUnit().InsertChild(1000, number);
                }
            }
        }
    }
    // Undoes the constructor in reverse, with the parts going before the picture and the
    // factories.
    ~CPartsScene()
    {
        m_engine.reset();
        m_picture->Release();
        partsengine::SetDefaultProjection(0, 0);
        DestroyGraphImplement();
        DestroySurfaceFactory();
    }

    partsengine::CGUIEngine& Engine() { return *m_engine; }

private:
    ISurface* m_picture = nullptr;
    std::unique_ptr<partsengine::CGUIEngine> m_engine;
};

void Update(benchmark::State& state)
{
    CPartsScene scene;
    // The loop itself changes no part between frames, so the same scene is updated each time.
    for (auto _ : state)
        scene.Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
    state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(Update)->Name("UpdateParts2000/merel")->Unit(benchmark::kMicrosecond);

void Reference(benchmark::State& state)
{
    // No CPartsScene exists here to set the projection, so this function sets it before building
    // matrices and clears it after the loop.
    partsengine::SetDefaultProjection(1280, 720);
    const partsengine::CProjection& projection = partsengine::GetDefaultProjection();
    std::vector<partsengine::SPartsMatrix> matrices(kParts);
    partsengine::SPartsMatrix layer;
    partsengine::BuildPartMatrix(layer, projection, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    std::vector<std::tuple<int, int, int>> keys(kParts);
    for (auto _ : state) {
        for (int i = 0; i < kParts; ++i) {
            partsengine::SPartsMatrix own;
            partsengine::BuildPartMatrix(own, projection, float((i * 37) % 1200), float((i * 53) % 680), 1.0f,
                                         1.0f, 0.0f, 0.0f, 0.0f);
            partsengine::MultiplyPartsMatrices(matrices[i], own, layer);
            // Tuples compare from left to right, so Z decides first, then y, then x, both read
            // from the matrix's row 3 and cut to whole numbers.
            keys[i] = {(i * 7) % 10, int(matrices[i](3, 1)), int(matrices[i](3, 0))};
        }
        // The loop above rewrites every key in part order, so each iteration sorts the same
        // unsorted input rather than the last result.
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * kParts);
    partsengine::SetDefaultProjection(0, 0);
}
BENCHMARK(Reference)->Name("UpdateParts2000/reference")->Unit(benchmark::kMicrosecond);

} // namespace

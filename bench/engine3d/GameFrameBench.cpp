// What a player waits for a frame of a 640 x 480 game that shows a backdrop
// and a 3-D layer part (a room of boxes with a box standing in it, shadows
// and ambient occlusion, viewport 400 x 300), drawn on the GL device
// (Mesa's llvmpipe at its own threads where there is no GPU) as the main
// view draws it: the parts update, the sprite engine's build, the engine's
// frame into the back buffer and the present. Each case against the plain
// frame of the same game (the ratio printed is the plain frame's time over
// the case's, so 0.5 is twice as long):
// - CaptureFrame: the script's frame also captures the scene (what
//   "SystemService" CaptureFrame draws and reads back). Goal: at most
//   twice a plain frame, a ratio of 0.5 or more.
// - TransitionFrame: a cross-fade runs, begun after plain frames (both
//   lists drawn into the transition's targets, the layer in each, then
//   the fade). Goal: a ratio of 0.5 or more.
// - LayerWidthFrame: the layer's viewport and projection are one of two
//   widths by turns, so every frame makes its targets again, against the
//   layer held at one width. Goal: a ratio of 1/3 or more.
// Frames are timed by the clock on the wall, since the driver draws on
// threads of its own; the CPU column is the whole process's.
#include "bench/engine3d/LayerFrame.h"
#include "engine3d/core/vuza/LayerScene.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIScene.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/3DLayerSprite.h"
#include "tests/support/TestSurface.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;
constexpr int kLayerPart = 60;
constexpr int kLayerWidth = 400;
constexpr int kLayerHeight = 300;
// A cross-fade.
constexpr int kTransition = 12;

class CGame : public benchlayer::CLayerFrame {
public:
    CGame() : benchlayer::CLayerFrame(Options())
    {
        m_engine = Frame().MainSystem().graphEngine;
        m_ready = IsReady() && MakeParts() && MakeRoom();
    }

    bool CanDraw() const { return m_ready; }
    sealengine::CLayerScene& Layer() { return *sealengine::GetApp()->GetScene(m_layer); }

    // The layer's viewport and projection at the width.
    bool SetLayerWidth(int width)
    {
        Layer().Settings().viewport = {120, 90, width, kLayerHeight};
        return Layer().SetProjection(width, kLayerHeight, 0.1f, 100.0f, 50.0f);
    }

    // The script's frame, then the main view's.
    bool PlayFrame(bool capture)
    {
        Frame().Update(16);
        return (!capture || CaptureSceneToSurface(&m_capture)) && Draw();
    }

    bool BeginTransition() { return ririduri::GetSpriteEngine()->BeginTransition(kTransition); }
    // A frame of the transition at the progress.
    bool TransitionFrame(float progress)
    {
        Frame().Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
        return ririduri::GetSpriteEngine()->BuildTransitionFrame(progress) && Draw();
    }

private:
    static testsupport::CPartsFrameFixture::SOptions Options()
    {
        auto options = testsupport::CPartsFrameFixture::WithPatterns({{"backdrop", kViewWidth, kViewHeight}});
        options.gl = true;
        options.width = kViewWidth;
        options.height = kViewHeight;
        return options;
    }

    // As the main view draws a window of the view's size.
    bool Draw()
    {
        if (!m_engine->BeginFrame() || !m_engine->ResetDrawState() || !m_engine->SetBackBufferTarget())
            return false;
        const bool drawn = m_engine->DrawPlugins();
        m_engine->EndFrame();
        return m_engine->Present() && drawn;
    }

    // Part 1 the backdrop, the layer's part above it.
    bool MakeParts()
    {
        partsengine::CGUIScene& scene = Frame().Engine().GetMainScene();
        if (!scene.GetStack().GetPartsView(1)->SetCG("backdrop", 0, 1))
            return false;
        partsengine::CGUIComponent* part = scene.GetComponent(kLayerPart);
        auto* sprite = static_cast<partsengine::C3DLayerSprite*>(
            part->EnsurePartsView()->GetLLParts().SetSpriteType(partsengine::kSprite3DLayer, 1));
        if (!sprite || !sprite->CreatePlugin())
            return false;
        m_layer = sprite->GetPluginIndex();
        return true;
    }

    // A floor, three walls and a box standing in the room, lit, casting
    // its shadow, with the occlusion of the probe games.
    bool MakeRoom()
    {
        sealengine::CLayerScene& layer = Layer();
        layer.SetThreadLoading(false);
        if (!layer.SetDrawMode(2) || !SetLayerWidth(kLayerWidth))
            return false;
        sealengine::SLayerSettings& s = layer.Settings();
        s.camera = sealengine::CCamera({0.0f, 1.4f, -2.6f}, 0.0f, -25.0f);
        s.shadow.Enabled = 1;
        s.switches.ExtraValues[7] = 1;
        s.nineValues = {0.5f, 0.75f, 1.0f, 6.0f, 3.0f, 0.2f, 0.6f, 0.0f, 3.0f};
        return AddBox(layer, {-3, -1, -3}, {3, 0, 3}, false) && AddBox(layer, {-3, 0, 3}, {3, 3, 3.2}, false) &&
               AddBox(layer, {-3.2, 0, -3}, {-3, 3, 3}, false) && AddBox(layer, {3, 0, -3}, {3.2, 3, 3}, false) &&
               AddBox(layer, {-0.6, 0.0, -0.2}, {0.6, 0.5, 0.4}, true);
    }

    IGraphEngine* m_engine = nullptr;
    int m_layer = -1;
    testsupport::CTestSurface m_capture{kViewWidth, kViewHeight};
    bool m_ready = false;
};

// Runs the frame (given the game and the frame's number) once a timed
// iteration, after plain frames that make what the game keeps and then
// what starts the case, if anything.
template <class Step>
void MeasureFrames(benchmark::State& state, Step step, bool (*start)(CGame&) = nullptr)
{
    CGame game;
    bool ready = game.CanDraw();
    for (int frame = 0; ready && frame < 10; ++frame)
        ready = game.PlayFrame(false);
    if (!ready || (start && !start(game))) {
        state.SkipWithError("the game did not start on GL");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        if (!step(game, frame++)) {
            state.SkipWithError("a frame failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void PlainFrame(benchmark::State& state)
{
    MeasureFrames(state, [](CGame& game, int) { return game.PlayFrame(false); });
}

void CaptureFrame(benchmark::State& state)
{
    MeasureFrames(state, [](CGame& game, int) { return game.PlayFrame(true); });
}

void TransitionFrame(benchmark::State& state)
{
    MeasureFrames(
        state, [](CGame& game, int frame) { return game.TransitionFrame(float(frame % 60) / 60.0f); },
        [](CGame& game) { return game.BeginTransition(); });
}

void LayerWidthFrame(benchmark::State& state)
{
    MeasureFrames(state,
                  [](CGame& game, int frame) { return game.SetLayerWidth(kLayerWidth + 8 * (frame % 2)) && game.PlayFrame(false); });
}

} // namespace

BENCHMARK(CaptureFrame)->Name("CaptureFrame/merel")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFrame)->Name("CaptureFrame/reference")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionFrame)->Name("TransitionFrame/merel")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFrame)->Name("TransitionFrame/reference")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LayerWidthFrame)->Name("LayerWidthFrame/merel")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFrame)->Name("LayerWidthFrame/reference")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

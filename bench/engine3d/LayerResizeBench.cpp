// The memory of a 3-D layer of 4096 x 4096 with shadows, ambient occlusion
// and depth of field, drawn on the GL device (Mesa's llvmpipe where there
// is no GPU, whose targets lie in the process's own memory) a frame at a
// time as the engine's frame draws it:
// - LayerResize4096: the layer switched between 4096 x 4096 and 4000 x 4000
//   every two frames for a minute, against the same layer held still at
//   4096 x 4096 for twelve frames. Each run starts from a layer that has
//   made nothing and measures how far the process's peak resident set
//   (VmHWM, set back through /proc/self/clear_refs) rises over its resident
//   set at the start. That rise stands in for the time, a second a GB, so
//   the ratio printed is the held layer's peak over the switched one's;
//   peak_MB is the rise itself. Goal: a switch costs at most 1.3 times
//   the larger size held still (a ratio of 0.77 or more): the driver keeps
//   what the batches it finished drew into and read a little longer, which
//   is its own memory, and the device does not wait on it to take it back.
#include "bench/engine3d/LayerFrame.h"
#include "engine3d/core/vuza/LayerScene.h"
#include "tests/support/TestSurface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

constexpr int kLarge = 4096;
constexpr int kOther = 4000;
constexpr int kFramesASize = 2;
constexpr int kHeldFrames = 12;
constexpr auto kSwitching = std::chrono::seconds(60);
constexpr int kViewWidth = 64;
constexpr int kViewHeight = 48;

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when absent.
std::int64_t StatusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::stoll(line.substr(key.size() + 1)) * 1024;
    return 0;
}

// The peak resident set starts again from the resident set now.
bool ResetPeak()
{
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return bool(refs);
}

// Layer 0 of the 3-D engine over the frame components on GL: a box on a
// floor, casting its shadow, with the occlusion of the probe games and
// depth of field.
class CEffectLayer : public benchlayer::CLayerFrame {
public:
    CEffectLayer() : benchlayer::CLayerFrame(Options())
    {
        m_engine = Frame().MainSystem().graphEngine;
        m_target = IsReady() ? m_engine->CreateRenderTexture() : nullptr;
        m_ready = m_target && m_target->Create(kViewWidth, kViewHeight, 1, 1, 0, false) && MakeScene();
    }
    ~CEffectLayer()
    {
        if (m_target)
            m_target->Release();
    }
    // The layer started on GL with its scene and the view to draw into.
    bool CanDraw() const { return m_ready; }

    // One frame of the layer at side x side: the engine's frame starts,
    // the layer builds and draws into the view, which is read back.
    bool DrawFrame(int side)
    {
        sealengine::CLayerScene& scene = Scene();
        if (!scene.SetProjection(side, side, 0.5f, 100.0f, 60.0f))
            return false;
        scene.Settings().viewport = {0, 0, side, side};
        bool drawn = m_engine->BeginFrame() && scene.BuildView();
        m_engine->ResetDrawState();
        drawn = drawn && m_target->Begin() && m_engine->ClearWithDepth(0xFF000000, 1.0f) && scene.Draw();
        drawn = m_target->End() && drawn;
        return m_engine->EndFrame() && drawn && m_target->CopyToSurface(&m_view);
    }

private:
    static testsupport::CPartsFrameFixture::SOptions Options()
    {
        testsupport::CPartsFrameFixture::SOptions options;
        options.gl = true;
        options.width = kViewWidth;
        options.height = kViewHeight;
        return options;
    }

    bool MakeScene()
    {
        sealengine::CLayerScene& scene = Scene();
        scene.SetThreadLoading(false);
        if (!scene.SetDrawMode(2))
            return false;
        sealengine::SLayerSettings& s = scene.Settings();
        s.camera = sealengine::CCamera({0.0f, 1.1f, -2.1f}, 0.0f, -35.0f);
        s.shadow.Enabled = 1;
        s.switches.Map[2] = 1;
        s.depthOfField = {true, {1.0f, 1.0f, 60.0f}};
        s.switches.ExtraValues[7] = 1;
        s.nineValues = {0.5f, 0.75f, 1.0f, 6.0f, 3.0f, 0.2f, 0.6f, 0.0f, 3.0f};
        // A slab for the floor and a box standing on it.
        return AddBox(scene, {-50, -1, -50}, {50, 0, 50}, false) && AddBox(scene, {-0.6, 0.0, -0.2}, {0.6, 0.5, 0.4}, true);
    }

    IGraphEngine* m_engine = nullptr;
    IRenderTexture* m_target = nullptr;
    testsupport::CTestSurface m_view{kViewWidth, kViewHeight};
    bool m_ready = false;
};

// Runs frames on a new layer at the sides sides(frame, time since the
// first frame) gives, until it gives 0, and sets the iteration's time to
// the rise of the peak resident set, a second a GB.
template <class Sides>
void MeasurePeak(benchmark::State& state, Sides sides)
{
    for (auto _ : state) {
        CEffectLayer layer;
        if (!layer.CanDraw()) {
            state.SkipWithError("the layer did not start on GL");
            return;
        }
        const std::int64_t start = StatusBytes("VmRSS");
        if (!ResetPeak() || start == 0) {
            state.SkipWithError("the peak resident set cannot be read or set back");
            return;
        }
        const auto first = std::chrono::steady_clock::now();
        const auto side = [&](int frame) { return sides(frame, std::chrono::steady_clock::now() - first); };
        int frames = 0;
        for (int size = side(frames); size > 0; size = side(frames)) {
            if (!layer.DrawFrame(size)) {
                state.SkipWithError("a frame failed");
                return;
            }
            ++frames;
        }
        const double rise = double(StatusBytes("VmHWM") - start);
        state.SetIterationTime(rise / 1e9);
        state.counters["peak_MB"] = rise / (1 << 20);
        state.counters["frames"] = frames;
    }
}

void BM_LayerResize_Merel(benchmark::State& state)
{
    // A whole number of switches, ending at the other size.
    MeasurePeak(state, [](int frame, std::chrono::steady_clock::duration elapsed) {
        if (frame % (2 * kFramesASize) == 0 && elapsed >= kSwitching)
            return 0;
        return frame / kFramesASize % 2 == 0 ? kLarge : kOther;
    });
}

void BM_LayerResize_Reference(benchmark::State& state)
{
    MeasurePeak(state,
                [](int frame, std::chrono::steady_clock::duration) { return frame < kHeldFrames ? kLarge : 0; });
}

} // namespace

BENCHMARK(BM_LayerResize_Merel)
    ->Name("LayerResize4096/merel")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerResize_Reference)
    ->Name("LayerResize4096/reference")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

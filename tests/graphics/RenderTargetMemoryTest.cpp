// The memory of render targets on the GL device (Mesa's llvmpipe where there
// is no GPU, whose targets lie in the process's heap).

#include "tests/graphics/EngineFixture.h"
#include "tests/support/TestSurface.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEREL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MEREL_TEST_ASAN 1
#endif
#ifdef MEREL_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

constexpr int kSide = 1024;
constexpr int kViewSide = 16;
// Colour and depth, four bytes a pixel each.
constexpr std::int64_t kTargetBytes = std::int64_t(kSide) * kSide * 8;

// The bytes the process's heap holds for its callers; what the sanitizer
// keeps aside after a free does not count.
std::int64_t LiveHeapBytes()
{
#ifdef MEREL_TEST_ASAN
    return std::int64_t(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 heap = mallinfo2();
    return std::int64_t(heap.uordblks + heap.hblkhd);
#endif
}

// The graph engine on the GL device, with targets it releases at the end.
class CEngine {
public:
    CEngine()
    {
        m_engine = new graphengined3d11::CGraphEngine({kViewSide, kViewSide}, {kViewSide, kViewSide},
                                                      m_window.Get(), nullptr, &m_settings, false,
                                                      platform::CreateGlDevice());
        m_ready = m_window.Get() && m_engine->CreateIfNeeded();
        if (m_ready)
            m_view = Target(kViewSide);
    }
    ~CEngine()
    {
        for (IRenderTexture* target : m_targets)
            target->Release();
        m_engine->Release();
    }
    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

    bool IsReady() const { return m_ready; }
    IRenderTexture* View() const { return m_view; }
    // A target of side x side with its depth buffer.
    IRenderTexture* Target(int side)
    {
        IRenderTexture* target = m_engine->CreateRenderTexture();
        m_targets.push_back(target);
        return target->Create(side, side, 1, 1, 0, true) ? target : nullptr;
    }
    // The target cleared, colour and depth.
    bool Fill(IRenderTexture* target)
    {
        return target->Begin() && m_engine->ClearWithDepth(0xFF204060, 1.0f) && target->End();
    }
    // The target covered by a quad showing the source: one batch of the
    // driver's, which draws every pixel of the target.
    bool Draw(IRenderTexture* target, IRenderTexture* source)
    {
        if (!target->Begin() || !m_engine->SetDepthTest(false) || !source->Bind(0, 1, 0, true) ||
            !m_engine->SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFF))
            return false;
        graphtest::DrawFlatQuad(*m_engine, float(target->GetWidth()), float(target->GetHeight()));
        return target->End();
    }
    // Waits for the view's drawing by reading it back.
    bool ReadView()
    {
        testsupport::CTestSurface view(kViewSide, kViewSide);
        return m_view->CopyToSurface(&view);
    }

private:
    graphtest::CTestWindow m_window{kViewSide, kViewSide};
    graphtest::CSettings m_settings;
    graphengined3d11::CGraphEngine* m_engine = nullptr;
    IRenderTexture* m_view = nullptr;
    std::vector<IRenderTexture*> m_targets;
    bool m_ready = false;
};

// The live heap at the end of each of kFrames frames that each make a
// target, draw it (into it, then out of it), have the view read, and let
// the target go, behind large batches into other targets; empty when the
// engine failed.
constexpr int kFrames = 64;
// What the driver may keep at once of targets let go of.
constexpr std::int64_t kKeptTargets = 8;

std::vector<std::int64_t> HeldFrameAfterFrame()
{
    CEngine engine;
    if (!engine.IsReady())
        return {};
    IRenderTexture* view = engine.View();
    std::vector<IRenderTexture*> others;
    for (int i = 0; i < 3; ++i)
        others.push_back(engine.Target(2 * kSide));
    std::vector<std::int64_t> held;
    for (int frame = 0; frame < kFrames; ++frame) {
        IRenderTexture* target = engine.Target(kSide);
        bool drawn = target && engine.Fill(target);
        for (std::size_t i = 0; i < std::size_t(frame % 4) && i < others.size(); ++i)
            drawn = drawn && others[i] && engine.Draw(others[i], view);
        drawn = drawn && engine.Draw(target, view) && engine.Draw(view, target) && engine.ReadView();
        if (!drawn)
            return {};
        target->Clear();
        held.push_back(LiveHeapBytes());
    }
    return held;
}

// A target let go of every frame costs the frame its drawing only: however
// long the frames go on, the driver (drawing at its own threads, as players
// run it) keeps no more than a few of them with the batches it finished
// (four at the most seen over 240 frames), and nothing grows frame after
// frame. Run in a process started afresh: the tests' own processes have the
// driver draw on the calling thread.
TEST(RenderTargetMemoryTest, TargetsLetGoOfFrameAfterFrameHoldAFewAtMost)
{
    if (!CEngine().IsReady())
        GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* set = std::getenv("MEREL_TEST_DRIVER_AT_DEFAULT_THREADS");
    const std::string before = set ? set : "";
    ::setenv("MEREL_TEST_DRIVER_AT_DEFAULT_THREADS", "1", 1);
    // Straight out, past the leak check: the driver's threads still run.
    EXPECT_EXIT(
        {
            const std::vector<std::int64_t> held = HeldFrameAfterFrame();
            std::string told = held.size() == std::size_t(kFrames) ? "" : "the engine failed";
            if (told.empty()) {
                const std::int64_t spread = *std::max_element(held.begin(), held.end()) -
                                            *std::min_element(held.begin(), held.end());
                if (spread > kKeptTargets * kTargetBytes)
                    told = "held " + std::to_string(spread / kTargetBytes) + " targets at once";
            }
            std::fputs(told.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(told.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    if (set)
        ::setenv("MEREL_TEST_DRIVER_AT_DEFAULT_THREADS", before.c_str(), 1);
    else
        ::unsetenv("MEREL_TEST_DRIVER_AT_DEFAULT_THREADS");
}

} // namespace

// The memory of render targets on the GL device (Mesa's llvmpipe where there
// is no GPU, whose targets lie in the process's heap).

#include "tests/graphics/EngineFixture.h"
#include "tests/support/TestSurface.h"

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

// The cases whose target was not given back.
std::string TargetsKept()
{
    CEngine engine;
    if (!engine.IsReady())
        return "no OpenGL 4.5 context";
    IRenderTexture* view = engine.View();
    std::vector<IRenderTexture*> others;
    for (int i = 0; i < 3; ++i)
        others.push_back(engine.Target(2 * kSide));
    // The device's first letting go makes its programs and the driver's
    // places for batches, which stay.
    IRenderTexture* first = engine.Target(kSide);
    if (!first || !engine.Fill(first))
        return "the engine failed";
    first->Clear();
    if (!engine.Target(2))
        return "the engine failed";
    std::string kept;
    for (const bool readLast : {false, true})
        for (const std::size_t before : {std::size_t(0), std::size_t(1), others.size()}) {
            IRenderTexture* target = engine.Target(kSide);
            bool drawn = target && engine.Fill(target);
            for (std::size_t i = 0; i < before; ++i)
                drawn = drawn && others[i] && engine.Draw(others[i], view);
            drawn = drawn && (readLast ? engine.Draw(view, target) : engine.Draw(target, view)) && engine.ReadView();
            if (!drawn)
                return "the engine failed";
            const std::int64_t held = LiveHeapBytes();
            target->Clear();
            if (IRenderTexture* next = engine.Target(2))
                next->Clear();
            // The driver's own bookkeeping may grow a little meanwhile.
            const std::int64_t given = held - LiveHeapBytes();
            if (given < kTargetBytes / 2)
                kept += std::string(readLast ? "read" : "drawn into") + " last behind " + std::to_string(before) +
                        ": " + std::to_string(given) + " bytes given back; ";
        }
    return kept;
}

// A target let go of is given back before the next texture is made, though
// the driver's finished work still held it: drawn into or read last, after
// none, one or several large batches that were still being drawn when the
// driver was given its own. The driver draws with two threads, as on a
// small machine, in a process started afresh: the tests' driver draws on
// the calling thread and so keeps no finished work.
TEST(RenderTargetMemoryTest, ATargetLetGoIsGivenBackBeforeTheNextTextureIsMade)
{
    if (!CEngine().IsReady())
        GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* threads = std::getenv("LP_NUM_THREADS");
    const std::string before = threads ? threads : "";
    ::setenv("LP_NUM_THREADS", "2", 1);
    // Straight out, past the leak check: the driver's threads still run.
    EXPECT_EXIT(
        {
            const std::string kept = TargetsKept();
            std::fputs(kept.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(kept.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    if (threads)
        ::setenv("LP_NUM_THREADS", before.c_str(), 1);
    else
        ::unsetenv("LP_NUM_THREADS");
}

} // namespace

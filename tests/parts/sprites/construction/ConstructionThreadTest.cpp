/*
 * Checks surfaces that are built on the maker's worker thread. The first two tests hold the
 * worker, so a queued job can be observed before it runs, and then either let it go on or destroy
 * the maker. The last one builds a single program on several threads at once. Jobs and users hold
 * separate references to a surface, and finished pictures land in a cache that direct runs share.
 */
#include "parts/sprites/construction/ConstructionThreadSurface.h"
#include "tests/parts/sprites/construction/ConstructionFixture.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace constructiontest;
using namespace partsengine;

using ConstructionThreads = CConstructionTest;

TEST_F(ConstructionThreads, AThreadSurfaceIsEmptyUntilItsJobRanAndOutlivesItsUsers)
{
    EXPECT_FALSE(m_maker.IsBusy());
    std::atomic<bool> started{false}, go{false};
    HoldWorker(m_maker, started, go);
    EXPECT_TRUE(m_maker.IsBusy());
    const CConstructionProcessList shown =
        Program({Record(kCommandCreate, 0, 0, 5, 4), Record(kCommandFill, 0, 0, 5, 4, 200, 100, 50)});
    const CConstructionProcessList dropped = Program({Record(kCommandCreate, 0, 0, 3, 3)});
    CConstructionThreadSurface* surface = m_maker.MakeThreadSurface(shown);
    CConstructionThreadSurface* early = m_maker.MakeThreadSurface(dropped);
    ASSERT_TRUE(surface && early);
    EXPECT_EQ(surface->GetWidth(), 0);
    EXPECT_EQ(surface->GetHeight(), 0);
    EXPECT_EQ(surface->GetPitch(), 0);
    EXPECT_EQ(surface->GetPixelAddress(0, 0), nullptr);
    EXPECT_FALSE(surface->HasColor());
    // The queued job holds the other reference; the user lets go before
    // it ran.
    EXPECT_EQ(early->AddRef(), 3);
    early->Release();
    early->Release();

    go = true;
    // The wait must follow go = true, since the held worker cannot finish its jobs before that.
    m_maker.GetWorker().WaitAll();
    EXPECT_FALSE(m_maker.IsBusy());
    ASSERT_EQ(surface->GetWidth(), 5);
    EXPECT_EQ(surface->GetHeight(), 4);
    EXPECT_TRUE(surface->HasAlpha());
    EXPECT_EQ(surface->GetPixelAddress(4, 3)[0], 200);
    // The released surface's job ran all the same: its picture waits in the
    // cache.
    ISurface* built = m_maker.FindCachedSurface(dropped);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetWidth(), 3);
    built->Release();
    surface->Release();
}

TEST_F(ConstructionThreads, DestroyingTheMakerReleasesQueuedJobsUnrun)
{
    auto maker = std::make_unique<CConstructionSurfaceMaker>();
    std::atomic<bool> started{false}, go{false};
    HoldWorker(*maker, started, go);
    CConstructionThreadSurface* surface = maker->MakeThreadSurface(Program({Record(kCommandCreate, 0, 0, 2, 2)}));
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(maker->IsBusy());
    // go is still false here, so the queued job has had no chance to run. The width of 0
    // afterwards shows that it was dropped, and that the surface remains usable without its maker.
    maker.reset();
    EXPECT_EQ(surface->GetWidth(), 0);
    // Only the test's reference is left.
    EXPECT_EQ(surface->AddRef(), 2);
    surface->Release();
    surface->Release();
}

// Four builders race on one program: the worker through the thread surface, and three threads
// calling Execute directly.
TEST_F(ConstructionThreads, ThreadsBuildingOneProgramLeaveOneCacheEntry)
{
    CConstructionProcess gradation;
    gradation.SetGradation(0, 0, 64, 64, 0, 0, 0, 255, 128, 64);
    CConstructionProcess blur = Record(kCommandBlurX);
    blur.blur = 3;
    blur.whole = true;
    CConstructionProcess text;
    text.SetWriteText(2, 2, "Ab\x82\xa0\x81\x5c\x81\x5c", textsurface::CTextSurfaceProperty(), 0, 0);
    const CConstructionProcessList program = Program({Record(kCommandCreate, 0, 0, 64, 64), gradation, blur, text});
    CConstructionThreadSurface* threaded = m_maker.MakeThreadSurface(program);
    ASSERT_NE(threaded, nullptr);
    std::vector<ISurface*> built(3, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes its own slot of a vector that is not resized, so no lock is needed. The
    // index is captured by value because the loop goes on changing it.
    for (std::size_t i = 0; i < built.size(); ++i)
        threads.emplace_back([&, i] {
            bool failed = true;
            built[i] = m_maker.Execute(program, failed);
            EXPECT_FALSE(failed);
        });
    for (std::thread& t : threads)
        t.join();
    // Joining covers the three threads but not the worker, whose build must also be over before
    // the cache is counted.
    m_maker.GetWorker().WaitAll();
    EXPECT_EQ(m_maker.GetCacheCount(), 1u);
    ISurface* cached = m_maker.FindCachedSurface(program);
    ASSERT_NE(cached, nullptr);
    for (ISurface* surface : built) {
        ASSERT_NE(surface, nullptr);
        // Contents are compared, not addresses, so the check does not depend on which builder's
        // surface was cached.
        EXPECT_EQ(imagetest::FirstDifference(cached, surface), "");
        surface->Release();
    }
    EXPECT_EQ(imagetest::FirstDifference(cached, threaded), "");
    cached->Release();
    threaded->Release();
}

} // namespace

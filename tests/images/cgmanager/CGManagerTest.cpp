/*
 * Starts the CG manager on small generated pictures and checks where a CG is taken from, how it is
 * cached, how its size is read and how it loads on other threads. Pictures of one colour serve as
 * markers: the red byte of the first pixel tells which file answered. Surfaces the manager hands
 * out are counted references, which each test releases, and the cache's name list shows which
 * requests left a decoded image behind.
 */
#include "images/cgmanager/ThreadSurface.h"
#include "tests/images/cgmanager/CGManagerFixture.h"

#include <chrono>
#include <thread>

namespace {

using imagetest::Bytes;
using imagetest::CGManagerTest;

// A picture of one colour, as a QNT file.
Bytes Solid(int width, int height, std::uint8_t red, std::uint8_t green = 0, std::uint8_t blue = 0)
{
    ISurface* s = surfacefactory::CreateSurface(width, height, true, false);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = s->GetPixelAddress(x, y);
            p[0] = red;
            p[1] = green;
            p[2] = blue;
            p[3] = 255;
        }
    }
    Bytes file = cgtool::WriteQNT(s);
    s->Release();
    return file;
}

// The red byte of the CG's first pixel, -1 when the CG is not found.
int RedOf(cgmanager::CCGManager& manager, const char* name)
{
    // GetCG hands over a reference, so it is released here once the byte has been copied out.
    ICGSurface* cg = manager.GetCG(name);
    if (!cg)
        return -1;
    const int red = cg->GetPixelAddress(0, 0)[0];
    cg->Release();
    return red;
}

// Each file has its own red value: 1 is from the first folder, 2 and 5 from the archive, 3 and 4
// from the last folder. An archived CG is asked for with its folder, as in "cg\\only".
TEST_F(CGManagerTest, TheFirstFolderComesBeforeTheArchiveAndTheLastAfterIt)
{
    WriteDebugFile("01_First", "pic.qnt", Solid(2, 2, 1));
    WriteDebugFile("02_Last", "sub/pic.qnt", Solid(2, 2, 3));
    WriteDebugFile("02_Last", "late.qnt", Solid(2, 2, 4));
    Start({{"cg\\pic.qnt", Solid(2, 2, 2)}, {"cg\\only.qnt", Solid(2, 2, 5)}}, true);
    EXPECT_EQ(RedOf(Manager(), "pic"), 1);
    EXPECT_EQ(RedOf(Manager(), "cg\\only"), 5);
    EXPECT_EQ(RedOf(Manager(), "late"), 4);
    EXPECT_EQ(RedOf(Manager(), "nowhere"), -1);
    EXPECT_TRUE(Manager().CGExists("late"));
    EXPECT_FALSE(Manager().CGExists("nowhere"));

    // Outside debug mode the folders never answer.
    Start({{"pic.qnt", Solid(2, 2, 2)}}, false);
    // Getting 2 here also shows that the image with red 1, fetched as "pic" after the earlier
    // start, is not served again.
    EXPECT_EQ(RedOf(Manager(), "pic"), 2);
    EXPECT_EQ(RedOf(Manager(), "late"), -1);
    EXPECT_FALSE(Manager().CGExists("late"));
}

// Both spellings find the one archived file, yet each gets a cache entry and a surface of its own,
// with the latest request at the front.
TEST_F(CGManagerTest, NamesAreCachedAsTheyAreSpelt)
{
    Start({{"title.qnt", Solid(4, 4, 9)}});
    ICGSurface* lower = Manager().GetCG("title");
    ICGSurface* again = Manager().GetCG("title");
    ICGSurface* upper = Manager().GetCG("Title");
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(lower, again);
    EXPECT_NE(lower, upper);
    EXPECT_EQ(Manager().GetCache()->GetNames(), (std::list<std::string>{"Title", "title"}));
    // The first two pointers are equal, but each call gave its own reference, so the same surface
    // is released twice.
    for (ICGSurface* cg : {lower, again, upper})
        cg->Release();
}

TEST_F(CGManagerTest, SizesComeFromTheFirstBytes)
{
    ISurface* picture = imagetest::Pattern(40, 24);
    const Bytes jpeg = cgtool::WriteJPEG(picture);
    // Six flags, because 48 x 32 holds 3 x 2 tiles of 16 x 16 pixels.
    const Bytes dcf = cgtool::WriteDCF("missing base", 48, 32, std::vector<std::uint8_t>(6, 1), Solid(48, 32, 0));
    WriteDebugFile("02_Last", "loose.jpg", jpeg);
    Start({{"png.png", cgtool::WritePNG(picture, 6, 8)}, {"jpeg.jpg", jpeg}, {"dcf.dcf", dcf}}, true);
    picture->Release();

    const struct {
        const char* name;
        bool found;
        int width;
        int height;
    } cases[] = {
        {"png", true, 40, 24},
        {"dcf", true, 48, 32}, // from the header; the base is never fetched
        {"jpeg", false, -1, -1}, // an archived JPEG has no size
        {"loose", true, 40, 24}, // a loose one is walked to its frame
        {"nowhere", false, -1, -1},
    };
    for (const auto& c : cases) {
        // Both values start at -1, so a failing call that wrote anything, even 0, would show.
        int width = -1;
        int height = -1;
        EXPECT_EQ(Manager().GetCGSize(c.name, &width, &height), c.found) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }
    // Asking for sizes leaves no decoded image in the cache.
    EXPECT_TRUE(Manager().GetCache()->GetNames().empty());
}

// A surface comes back at once for either name, so a null pointer does not signal a missing CG.
// That shows only after the work is done, as a size of 0 x 0 and no pixels.
TEST_F(CGManagerTest, WorkerBuiltSurfacesFillInLater)
{
    Start({{"bg.qnt", Solid(6, 5, 7)}});
    cgmanager::CThreadSurface* found = Manager().LoadCGOnWorkerThread("bg");
    cgmanager::CThreadSurface* missing = Manager().LoadCGOnWorkerThread("nowhere");
    ASSERT_NE(found, nullptr);
    ASSERT_NE(missing, nullptr);
    // Waits for at most 2000 sleeps of 5 ms, about 10 seconds, so a stuck worker makes the checks
    // below fail instead of hanging the test.
    for (int i = 0; i < 2000 && Manager().IsBusy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(found->GetWidth(), 6);
    EXPECT_EQ(found->GetHeight(), 5);
    ASSERT_NE(found->GetPixelAddress(0, 0), nullptr);
    EXPECT_EQ(found->GetPixelAddress(0, 0)[0], 7);
    EXPECT_EQ(missing->GetWidth(), 0);
    EXPECT_EQ(missing->GetHeight(), 0);
    EXPECT_EQ(missing->GetPixelAddress(0, 0), nullptr);
    found->Release();
    missing->Release();
}

// When the threads overlap, both may miss the cache and decode. The cache keeps the first image
// inserted and returns it to the later caller, so both end with one pointer. If one thread
// finishes early, the other simply finds its entry, and the checks hold either way.
TEST_F(CGManagerTest, TwoThreadsDecodingOneNameShareTheFirstInsert)
{
    ISurface* picture = imagetest::Pattern(300, 200);
    Start({{"big.qnt", cgtool::WriteQNT(picture)}});
    picture->Release();
    ICGSurface* results[2] = {};
    // Each thread writes its own array element, and both are joined before the results are read,
    // so no lock is needed.
    std::thread first([&] { results[0] = Manager().GetCG("big"); });
    std::thread second([&] { results[1] = Manager().GetCG("big"); });
    first.join();
    second.join();
    ASSERT_NE(results[0], nullptr);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(Manager().GetCache()->GetNames().size(), 1u);
    results[0]->Release();
    results[1]->Release();
}

TEST_F(CGManagerTest, FilesLoadOnTheirOwn)
{
    m_folder.Temp().WriteHostFile("alone.qnt", [] {
        const Bytes b = Solid(3, 3, 8);
        return std::string(b.begin(), b.end());
    }());
    Start({{"other.qnt", Solid(1, 1, 0)}});
    // Takes a path instead of a CG name; the image does not enter the cache, as the last check
    // shows.
    ICGSurface* cg = Manager().LoadCGFromFile(m_folder.Temp().EnginePath("alone.qnt").c_str());
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cg->GetWidth(), 3);
    cg->Release();
    EXPECT_EQ(Manager().LoadCGFromFile(m_folder.Temp().EnginePath("none.qnt").c_str()), nullptr);
    EXPECT_TRUE(Manager().GetCache()->GetNames().empty());
}

TEST_F(CGManagerTest, ItStartsOnlyWithADecoder)
{
    // The manager object made by the fixture remains, but without a decoder it refuses to start,
    // and requests to it then return null.
    DestroyDecodeCG();
    EXPECT_FALSE(StartCGManager(nullptr, false));
    EXPECT_EQ(Manager().GetCG("x"), nullptr);
    // Null here, whereas a started manager returns a surface even for a name it cannot find.
    EXPECT_EQ(Manager().LoadCGOnWorkerThread("x"), nullptr);
}

} // namespace

/*
 * Checks the cache that hands out rendered text: requests go through a fixture-owned manager, and
 * the tests compare surface addresses, entry counts and byte totals to tell a cache hit from a new
 * rendering. Surfaces are held in owning pointers, so an address stays unique while it is
 * compared. Further tests cover the font pack's size choice and measuring, trimming, use from two
 * threads, and the script entry point, which works on the global manager instead of the fixture's.
 */
#include "graphics/GraphicsLibraries.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "tests/graphics/textsurface/TextSurfaceFixture.h"
#include "tests/support/LibraryCaller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

using textsurface::CTextSurfaceManager;
using textsurface::CTextSurfaceProperty;
using texttest::SurfacePtr;

// White text without weight; a different edgeRed is enough to make a request unequal to another
// one.
CTextSurfaceProperty Property(int fontType, int size, int edgeRed = 0)
{
    return CTextSurfaceProperty(fontType, size, 255, 255, 255, 0, 0, edgeRed, 0, 0);
}

class TextSurfaceManagerTest : public texttest::CTextSurfaceTest {
protected:
    // The base constructor has already created the factory, so it can be attached here. Only the
    // pack's name is set; tests that need a pack write the file afterwards, before their first
    // request.
    TextSurfaceManagerTest()
    {
        AttachManager(m_manager);
        m_manager.SetFontPackFileName(kPackName);
    }
    // Takes over the reference that GetTextSurface returns, so a discarded result is released at
    // the end of the statement.
    SurfacePtr Get(const CTextSurfaceProperty& property, std::string_view text)
    {
        return SurfacePtr(m_manager.GetTextSurface(property, text));
    }

    CTextSurfaceManager m_manager;
};

TEST_F(TextSurfaceManagerTest, EqualRequestsShareOneSurface)
{
    SurfacePtr first = Get(Property(0, 16), texttest::kFullWidth);
    SurfacePtr second = Get(Property(0, 16), texttest::kFullWidth);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    SurfacePtr other = Get(Property(0, 16, 1), texttest::kFullWidth);
    ASSERT_TRUE(other);
    EXPECT_NE(first.get(), other.get());
    EXPECT_EQ(m_manager.GetCacheCount(), 2u);
    // Two full-width surfaces of 16 x 16 pixels at 4 bytes each make 2048 bytes.
    EXPECT_EQ(m_manager.GetTotalBytes(), 2 * 16 * 16 * 4);
    // An empty text renders nothing and caches nothing.
    EXPECT_FALSE(Get(Property(0, 16), ""));
    EXPECT_EQ(m_manager.GetCacheCount(), 2u);
    // Asked together the characters find the same entries, each with a
    // reference; a weight that is no number finds the entry of weight 0.
    CTextSurfaceProperty notANumber = Property(0, 16);
    notANumber.weight = std::nanf("");
    const std::string_view characters[] = {texttest::kFullWidth, "", texttest::kFullWidth};
    ISurface* together[3] = {};
    m_manager.GetTextSurfaces(notANumber, characters, together);
    // Wrapping the raw pointers gives back each reference, including the two to the same surface.
    // The empty text leaves a null in its own slot and does not shift the others.
    const SurfacePtr kept[] = {SurfacePtr(together[0]), SurfacePtr(together[1]), SurfacePtr(together[2])};
    EXPECT_EQ((std::vector<ISurface*>{kept[0].get(), kept[1].get(), kept[2].get()}),
              (std::vector<ISurface*>{second.get(), nullptr, second.get()}));
    EXPECT_EQ(m_manager.GetCacheCount(), 2u);
    // Weight -0 is weight 0: it finds the same entry.
    CTextSurfaceProperty negativeZero = Property(0, 16);
    negativeZero.weight = -0.0f;
    EXPECT_EQ(Get(negativeZero, texttest::kFullWidth).get(), second.get());
    EXPECT_EQ(m_manager.GetCacheCount(), 2u);
    // Each caller holds its own reference; the cache keeps one more.
    first.reset();
    EXPECT_EQ(second->GetWidth(), 16);
}

TEST_F(TextSurfaceManagerTest, PackSizesAreChosenAndScaled)
{
    fontpack::SFont font;
    font.sizes.push_back({64, {{33, testsupport::SolidGlyph(32, 64)}}});
    font.sizes.push_back({96, {{33, testsupport::SolidGlyph(48, 96)}}});
    WritePack({font});
    const int pack = CTextSurfaceProperty::kFirstPackFont;
    // Size 16 matches the pack's 64 at a quarter of its scale, so the 32 x 64 glyph becomes 8 x
    // 16.
    SurfacePtr exact = Get(Property(pack, 16), "A");
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->GetWidth(), 8);
    EXPECT_EQ(exact->GetHeight(), 16);
    // Size 20 is drawn at the pack's 96 (size 24, 12 x 24) and scaled by
    // 80 / 96.
    SurfacePtr scaled = Get(Property(pack, 20), "A");
    ASSERT_TRUE(scaled);
    const float factor = 80.0f / 96.0f;
    EXPECT_EQ(scaled->GetWidth(), static_cast<int>(12 * factor));
    EXPECT_EQ(scaled->GetHeight(), static_cast<int>(24 * factor));
    EXPECT_EQ(texttest::Byte(scaled.get(), 4, 10, 3), 255);
    int width = 0;
    EXPECT_TRUE(m_manager.MeasureText(Property(pack, 20), "A", width));
    // Measuring has to apply the same scaling as drawing: 12 x 80 / 96 is 10.
    EXPECT_EQ(width, 10);
}

TEST_F(TextSurfaceManagerTest, ACharacterInAGapOfThePackMeasuresAsWideAsItIsDrawn)
{
    // The pack writer keeps the numbering with empty records: "A" (33) and
    // "H" (40) have glyphs, "B" to "G" between them only empty records.
    fontpack::SFont font;
    font.sizes.push_back({64, {{33, testsupport::SolidGlyph(32, 64)}, {40, testsupport::SolidGlyph(40, 64)}}});
    WritePack({font});
    // Covers both glyphs, both ends of the gap, and "z", which lies past the last record.
    for (const char* text : {"A", "B", "G", "H", "z"}) {
        const CTextSurfaceProperty property = Property(CTextSurfaceProperty::kFirstPackFont, 16, 255);
        SurfacePtr drawn = Get(property, text);
        ASSERT_TRUE(drawn) << text;
        int width = -1;
        // The result is ignored because it is false for a gap character, yet the width must still
        // be written; -1 would reveal that it was not.
        m_manager.MeasureText(property, text, width);
        EXPECT_EQ(width, drawn->GetWidth()) << text;
    }
    int gap = 0;
    EXPECT_FALSE(m_manager.MeasureText(Property(CTextSurfaceProperty::kFirstPackFont, 16), "B", gap));
    EXPECT_GT(gap, 0);
}

TEST_F(TextSurfaceManagerTest, TrimsTheOldestBelowTheLowMark)
{
    // Half-width characters at size 512 are 256 x 512 pixels, 512 KiB:
    // 32 of them reach the limit, and the next request first trims the 17
    // least recently used.
    std::vector<std::string> texts;
    for (char c = '!'; c < '!' + 33; ++c)
        texts.emplace_back(1, c);
    std::vector<SurfacePtr> held;
    for (int i = 0; i < 31; ++i) {
        held.push_back(Get(Property(0, 512), texts[i]));
        ASSERT_TRUE(held.back());
    }
    // Asking for the first again makes it newer than the next 30.
    EXPECT_EQ(Get(Property(0, 512), texts[0]).get(), held[0].get());
    // From oldest to newest the entries are now 1 to 30, 0, 31.
    held.push_back(Get(Property(0, 512), texts[31]));
    EXPECT_EQ(m_manager.GetTotalBytes(), CTextSurfaceManager::kLimit);
    EXPECT_EQ(m_manager.GetCacheCount(), 32u);

    ASSERT_TRUE(Get(Property(0, 512), texts[32]));
    // Trimming removes 1 to 17 and leaves 18 to 30, 0 and 31, which is 15 entries; the new one
    // makes 16.
    EXPECT_EQ(m_manager.GetCacheCount(), 16u);
    EXPECT_EQ(m_manager.GetTotalBytes(), 16 * 512 * 1024);
    EXPECT_EQ(Get(Property(0, 512), texts[0]).get(), held[0].get());
    EXPECT_EQ(Get(Property(0, 512), texts[31]).get(), held[31].get());
    // Entry 18 is the oldest survivor and 17 the last one trimmed, so these two pin down the exact
    // boundary.
    EXPECT_EQ(Get(Property(0, 512), texts[18]).get(), held[18].get());
    EXPECT_EQ(m_manager.GetCacheCount(), 16u);
    // A trimmed one is rendered anew; its old surface lives on with its
    // holder.
    SurfacePtr again = Get(Property(0, 512), texts[17]);
    // The old surface is still held, so its address cannot be reused and a different pointer
    // proves a new rendering.
    EXPECT_NE(again.get(), held[17].get());
    EXPECT_EQ(m_manager.GetCacheCount(), 17u);
    EXPECT_EQ(held[17]->GetWidth(), 256);
}

TEST_F(TextSurfaceManagerTest, MainThreadAndWorkerAtOnce)
{
    // Each thread counts its successes in its own variable, and the totals are read only after the
    // join, so the counters need no lock.
    auto work = [this](int offset, int& sum) {
        for (int i = 0; i < 200; ++i) {
            const std::string text(1, static_cast<char>('A' + (i + offset) % 26));
            SurfacePtr surface = Get(Property(0, 16 + i % 3), text);
            int width = 0;
            if (surface && m_manager.MeasureText(Property(0, 16 + i % 3), text, width) &&
                width == surface->GetWidth())
                ++sum;
        }
    };
    int workerSum = 0;
    int mainSum = 0;
    std::thread worker(work, 7, std::ref(workerSum));
    work(0, mainSum);
    worker.join();
    EXPECT_EQ(mainSum, 200);
    EXPECT_EQ(workerSum, 200);
    // 26 and 3 share no factor, so any 78 consecutive steps visit each pair of letter and size
    // once. 200 steps cover them all from either offset, and a pair rendered by both threads must
    // still end up as one entry.
    EXPECT_EQ(m_manager.GetCacheCount(), 26u * 3);
}

TEST_F(TextSurfaceManagerTest, ScriptLibraryWritesTheWidth)
{
    ASSERT_TRUE(CreateTextSurfaceManager());
    AttachManager(*textsurface::GetTextSurfaceManager());
    testsupport::CLibraryCaller caller(textsurface::TextSurfaceManagerDispatch);
    using C = testsupport::CLibraryCaller;
    // The colour values 300 and -4 lie outside 0 to 255, and the call is still expected to
    // succeed.
    auto call = [&](tarnvm::CHLLArg reference, const std::string& text) {
        return caller.Call(0, {caller.String(text), reference, C::Int(0), C::Int(24), C::Int(300), C::Int(-4),
                               C::Int(0), C::Float(1.0f), C::Float(0.0f), C::Int(0), C::Int(0), C::Int(0)});
    };
    const std::int32_t width = caller.NewInt(-1);
    EXPECT_EQ(call(caller.RefInt(width), texttest::kFullWidth), C::SResult::Bool(true));
    // The width is 2 more than the size of 24; the half-width "A" below likewise gives 12 + 2.
    EXPECT_EQ(caller.IntOf(width), 26);
    const std::int32_t flag = caller.NewBool(false);
    EXPECT_EQ(call(caller.RefBool(flag), "A"), C::SResult::Bool(true));
    // A bool reference receives the whole number, not just 0 or 1.
    EXPECT_EQ(caller.IntOf(flag), 14);
    const std::int32_t number = caller.NewFloat(1.0f);
    // A float reference is refused and its value stays as it was.
    EXPECT_EQ(call(caller.RefFloat(number), "A"), C::SResult::Bool(false));
    EXPECT_EQ(caller.FloatOf(number), 1.0f);
    EXPECT_EQ(caller.Call(1, {}), C::SResult::Invalid());
    // The global manager must go before the base destructor destroys the factory attached to it.
    DestroyTextSurfaceManager();
}

} // namespace

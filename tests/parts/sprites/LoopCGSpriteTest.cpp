/*
 * Checks a sprite that loops through a numbered run of CGs: loading by a printf-like pattern,
 * stepping by elapsed time, drawing and hit testing, and the binary record and EX text forms. The
 * fixture loads small CGs of unlike sizes, so a width or a hit point is enough to identify a
 * frame. Tests step the sprite by passing milliseconds to Update, and the first update after a
 * start or restart is swallowed, which is why many begin with Update(0). Round trips compare saved
 * bytes or dumped lines, not single fields. Sprites are made with new and given up with Release.
 */
#include "foundation/fileimage/FileImageAnalyser.h"
#include "graphics/ririduri/Sprite.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/LoopCGSprite.h"
#include "tests/parts/sprites/SpriteRoundTrip.h"

#include <string>
#include <vector>

namespace {

using partsengine::CLoopCGSprite;

// Four frames "anim03" to "anim06", each of its own width (10, 12, 14, 16)
// so that the width tells which frame shows.
class LoopCGSprite : public spritetest::CCGSpriteTest {
protected:
    void SetUp() override
    {
        // Heights fall as widths grow, so a point can lie inside one frame and outside another;
        // the hit tests rely on this.
        StartWith({{"anim03", {10, 10}}, {"anim04", {12, 8}}, {"anim05", {14, 6}}, {"anim06", {16, 4}}});
    }
    // The width of each loaded frame.
    static std::vector<int> FrameWidths(CLoopCGSprite& sprite)
    {
        std::vector<int> widths;
        for (int i = 0; i < sprite.GetFrameCount(); ++i)
            widths.push_back(sprite.GetFrame(i).GetWidth());
        return widths;
    }
};

// Goes from a good load through a failing one and refused patterns to an empty sequence on one
// sprite, so each step also checks what the step before left behind.
TEST_F(LoopCGSprite, ThePatternNamesEachFrameAndAMissingFrameKeepsTheOldSequence)
{
    auto* sprite = new CLoopCGSprite;
    EXPECT_EQ(sprite->GetType(), 18);
    // Start 3 and count 2 format the names "anim03" and "anim04", hence widths 10 and 12.
    ASSERT_TRUE(sprite->SetCGSequence("anim%02d", 3, 2, 100));
    EXPECT_EQ(FrameWidths(*sprite), (std::vector<int>{10, 12}));
    EXPECT_EQ(sprite->GetWidth(), 10);
    EXPECT_EQ(sprite->GetHeight(), 10);

    // The third frame is missing: the first two of the new run stay, the
    // values do not, and the same call later tries again.
    testing::internal::CaptureStderr();
    // Start 5 and count 3 ask for "anim05", "anim06" and "anim07"; the last does not exist, so the
    // call fails after two frames are already replaced.
    EXPECT_FALSE(sprite->SetCGSequence("anim%02d", 5, 3, 100));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(FrameWidths(*sprite), (std::vector<int>{14, 16}));
    EXPECT_EQ(sprite->GetPattern(), "anim%02d");
    auto* before = new CLoopCGSprite;
    ASSERT_TRUE(before->SetCGSequence("anim%02d", 3, 2, 100));
    // The saved record must still describe start 3, count 2 and 100 ms, although the frames on
    // show are now 14 and 16 wide. Comparing with a fresh sprite covers every saved value at once.
    EXPECT_EQ(spritetest::Saved(*sprite), spritetest::Saved(*before));
    before->Release();

    // Patterns must hold exactly one integer conversion; nothing changes.
    for (const char* pattern : {"anim", "anim%s", "anim%02d%d", "anim%*d", "anim%f", "%%02d"}) {
        // "%*d" would take a second argument for its width, and "%%02d" is a literal percent sign
        // followed by text, so neither has exactly one plain integer conversion. The frame count
        // staying at 2 shows that the check comes before any frame is dropped.
        EXPECT_FALSE(sprite->SetCGSequence(pattern, 3, 1, 100)) << pattern;
        EXPECT_EQ(sprite->GetFrameCount(), 2) << pattern;
    }
    // A count of 0 leaves no frames whatever the pattern.
    EXPECT_TRUE(sprite->SetCGSequence("anim", 3, 0, 100));
    EXPECT_EQ(sprite->GetFrameCount(), 0);
    EXPECT_FALSE(sprite->HasSprite());
    EXPECT_EQ(sprite->GetWidth(), 0);
    // With no frames there is no current frame to ask, so size and hit test must answer without
    // indexing the list.
    EXPECT_FALSE(sprite->HitTest(0.5f, 0.5f, partsengine::CPartsModelBlender(), false));
    sprite->Release();
}

// Covers the step arithmetic in a table, then the two ways of starting over: Restart, which keeps
// the frame, and setting the same sequence again, which goes to frame 0.
TEST_F(LoopCGSprite, FramesFollowTheElapsedTime)
{
    struct SCase {
        const char* name;
        int milliseconds;
        std::vector<int> updates;
        int frame;
        int accumulated;
    };
    // Whole steps are taken from the accumulated time and the rest is kept. In the 1055 case 10
    // steps of 100 ms pass, 10 modulo 4 frames gives frame 2, and 55 ms remain. With 30 ms updates
    // the first is not counted, so four of them leave 90 and five leave 120, which is one step and
    // 20. A time of 0 per frame must neither divide nor accumulate.
    const SCase cases[] = {
        {"the first update after a start never advances", 100, {30, 30, 30, 30}, 0, 90},
        {"then 120 ms pass one frame", 100, {30, 30, 30, 30, 30}, 1, 20},
        {"a long pause wraps", 100, {0, 1000}, 2, 0},
        {"a long pause keeps its remainder", 100, {0, 1055}, 2, 55},
        {"0 ms per frame freezes", 0, {0, 1000, 1000}, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sprite = new CLoopCGSprite;
        ASSERT_TRUE(sprite->SetCGSequence("anim%02d", 3, 4, c.milliseconds));
        for (const int t : c.updates)
            sprite->Update(t);
        EXPECT_EQ(sprite->GetCurrentFrame(), c.frame);
        EXPECT_EQ(sprite->GetAccumulated(), c.accumulated);
        sprite->Release();
    }

    auto* sprite = new CLoopCGSprite;
    ASSERT_TRUE(sprite->SetCGSequence("anim%02d", 3, 4, 100));
    // Uses up the ignored first update, so that the following 150 ms count in full: one step to
    // frame 1, with 50 ms left over.
    sprite->Update(0);
    sprite->Update(150);
    ASSERT_EQ(sprite->GetCurrentFrame(), 1);
    EXPECT_EQ(sprite->GetWidth(), 12);
    // A restart keeps the frame and skips the next step.
    sprite->Restart();
    // Counted, 500 ms would be five steps and lead from frame 1 to frame 2. The accumulated 0
    // shows that the restart also dropped the earlier 50 ms.
    sprite->Update(500);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    EXPECT_EQ(sprite->GetAccumulated(), 0);
    // The same sequence loads nothing again but starts over at frame 0.
    const ririduri::CSprite* first = sprite->GetFrame(0).GetSprite();
    ASSERT_TRUE(sprite->SetCGSequence("anim%02d", 3, 4, 100));
    // The same engine sprite pointer proves that the frame was kept and not loaded a second time.
    EXPECT_EQ(sprite->GetFrame(0).GetSprite(), first);
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    // Five counted steps would end on frame 1, so frame 0 shows that the repeated call also skips
    // its next update.
    sprite->Update(500);
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    sprite->Release();
}

TEST_F(LoopCGSprite, OnlyTheCurrentFrameShowsAndIsHit)
{
    auto* sprite = new CLoopCGSprite;
    ASSERT_TRUE(sprite->SetCGSequence("anim%02d", 3, 4, 100));
    sprite->Update(0);
    // 250 ms are two whole steps, which makes the 14 x 6 frame current.
    sprite->Update(250);
    ASSERT_EQ(sprite->GetCurrentFrame(), 2);
    partsengine::CPartsModelBlender blender = spritetest::PartBlenderAt(100.0f, 50.0f);
    sprite->ApplyBlender(blender);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sprite->GetFrame(i).GetSprite()->shown, i == 2 ? 1 : 0) << i;
    // Frame 2 is 14 x 6.
    EXPECT_TRUE(sprite->HitTest(113.5f, 55.5f, blender, false));
    // The point is (0.5, 7.5) within the part: below the 6 rows of frame 2 but inside the 10 rows
    // of frame 0, so a hit would mean that a hidden frame was tested.
    EXPECT_FALSE(sprite->HitTest(100.5f, 57.5f, blender, false));
    // The area cuts every frame the same way.
    sprite->SetArea(common::CRect(2, 1, 5, 50));
    // The area starts at (2, 1) and asks for 5 x 50. Frame 2 has only 6 rows, so 5 remain below
    // row 1. The cut piece is placed at the part's origin, which is why x 4.5 hits and x 6.5
    // misses.
    EXPECT_EQ(sprite->GetWidth(), 5);
    EXPECT_EQ(sprite->GetHeight(), 5);
    EXPECT_FALSE(sprite->HitTest(106.5f, 50.5f, blender, false));
    EXPECT_TRUE(sprite->HitTest(104.5f, 54.5f, blender, false));
    sprite->Release();
}

TEST_F(LoopCGSprite, RecordAndEXTextReadBack)
{
    auto* sprite = new CLoopCGSprite;
    ASSERT_TRUE(sprite->SetCGSequence("anim%02d", 4, 3, 70));
    sprite->SetArea(common::CRect(1, 2, 3, 4));
    const auto bytes = spritetest::Saved(*sprite);
    std::vector<std::string> lines;
    sprite->DumpEX(lines);
    // The lines carry the pattern, the start number, the count, the milliseconds per frame and the
    // area, in this order. Reading them back below depends on these exact bytes.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "\x82\x62\x82\x66\x96\xbc = \"anim%02d\"", "\x8a\x4a\x8e\x6e\x94\xd4\x8d\x86 = 4",
                         "\x96\x87\x90\x94 = 3", "\x95\x5c\x8e\xa6\x83\x7e\x83\x8a\x95\x62 = 70",
                         "\x83\x54\x81\x5b\x83\x74\x83\x46\x83\x43\x83\x58\x83\x47\x83\x8a\x83\x41 = [1, 2, 3, 4]"}));

    auto* loaded = new CLoopCGSprite;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(loaded->Load(40, reader, true));
    EXPECT_EQ(spritetest::Saved(*loaded), bytes);
    EXPECT_EQ(loaded->GetFrameCount(), 3);
    // The last argument of Load was true, and the loaded frame's engine sprite must reflect it.
    EXPECT_EQ(loaded->GetFrame(0).GetSprite()->textureSuspended, 1);
    // Every proper prefix of the record, the empty one included, must be refused, so no field may
    // be treated as optional.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        fileimage::CFileImageAnalyser shortReader(bytes.data(), bytes.data() + cut);
        EXPECT_FALSE(loaded->Load(40, shortReader, false)) << cut;
    }
    loaded->Release();

    auto* read = new CLoopCGSprite;
    spritetest::ReadLines(*read, lines);
    EXPECT_EQ(spritetest::Saved(*read), bytes);
    read->Release();
    sprite->Release();
}

// Names whose text holds escapes, a backslash before a carriage return
// (kept as it stands) and "%" before lead bytes: the text written for the
// name reads back as the same name. The first is what the fuzzer found.
TEST_F(LoopCGSprite, NamesWithEscapesReadBackFromTheTextWrittenForThem)
{
    // The literal is split after some hex escapes because a following letter such as "b" or "A"
    // would otherwise be read as another hex digit of the escape.
    const std::string found =
        "part\n*\t\x82" "b\x82" "f\x96\xbc = \"[A\xa0=\xb4\\\\\\\\C\x7f\xff\xff\xb4\\\\\\\r\\C\x7f\xff"
        "\xff\xff\xff\xff\xff\xbc%\xc5%\xc1\x96\xbc\\\\\\\xb4\xb4\xb4\xb4\xb4\\\\\\\\\\\\\\\\\\\\\\\\\\G"
        "\xff\xff\xff\\\\\\C\x7f\xff\xff\xff\xff\xff\xbc%\xc5%\xc1\x96\xbc\\\\\\\xb4\\\\\xb4\xb4\xb4\xb4"
        "\\\\\\\\\\\\\\\\\\\\\\G\xff\xff\xff\\\\\\C\x7f\xff\xff\xff\xff\xff\xff\xbc%\xc5%\xc1\x96\xbc\\\\"
        "\\\xb4\xb4\xb4\xb4\xb4\\\\\\\\\xff\xff\xff\xff\xff\xff\xff\xbc\\\\\\\xb4\xb4\xb4\xb4\xb4\\\\\\\\"
        "\\\xff\xff\xff\xff" "A\xff\xff\xff\xf7\x83\x8a\x83" "A\xa0=z ";
    const std::vector<std::string> texts = {
        found,
        "part\n*\t\x82\x62\x82\x66\x96\xbc = \"a\\\rb\\\\c\"\n",
        "part\n*\t\x82\x62\x82\x66\x96\xbc = \"%\xc1\x96\xbc\\\\%d\\\n\"\n",
    };
    for (const std::string& text : texts) {
        IEXReader* ex = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        auto* sprite = new CLoopCGSprite;
        // A null reader passes a null tree on, so ReadEX has to cope with text that yields no
        // tree.
        sprite->ReadEX(0, ex ? ex->GetTree("part") : nullptr, false);
        std::vector<std::string> lines;
        sprite->DumpEX(lines);
        auto* again = new CLoopCGSprite;
        spritetest::ReadLines(*again, lines);
        std::vector<std::string> linesAgain;
        again->DumpEX(linesAgain);
        // The first dump is the reference, not the input text: what the sprite wrote must survive
        // one more reading and writing unchanged.
        EXPECT_EQ(linesAgain, lines) << text;
        again->Release();
        sprite->Release();
        if (ex)
            ex->Release();
    }
}

} // namespace

/*
 * Runs lists of construction records through a surface maker and checks what comes out: the
 * picture's pixels, the failed flag and the text logged on the way. A test builds records, joins
 * them into a program, executes it and compares single pixels, or whole blocks against surfaces
 * made separately. The flag and the picture are separate results, since a program can fail and
 * still hand back what it had drawn. Pictures come back as counted references that the tests
 * release, and the cache test depends on when that happens.
 */
#include "graphics/textsurface/DashTextSurfaceCreater.h"
#include "parts/sprites/SpriteSurface.h"
#include "parts/sprites/construction/ConstructionExecutor.h"
#include "tests/parts/sprites/construction/ConstructionFixture.h"
#include "tests/support/PeakAllocation.h"
#include "tests/support/SurfacePng.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace constructiontest;
using namespace partsengine;

class ConstructionMaker : public CConstructionTest {
protected:
    ISurface* Run(const CConstructionProcessList& program, bool& failed) { return m_maker.Execute(program, failed); }
};

const std::uint8_t* At(ISurface* s, int x, int y) { return s->GetPixelAddress(x, y); }

// Copies the four bytes out, so the values stay usable after the surface is released. The order is
// red, green, blue, alpha: a fill of 255, 0, 0 on a created surface reads {255, 0, 0, 255}.
std::vector<int> Pixel(ISurface* s, int x, int y)
{
    const std::uint8_t* p = At(s, x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Whether the picture holds the source's pixels (all four bytes) at (x, y).
bool Holds(ISurface* picture, ISurface* source, int x, int y)
{
    // Each row's address is asked for anew because the two surfaces can differ in pitch. Nothing
    // is clipped here, so the source must lie wholly inside the picture at (x, y).
    for (int j = 0; j < source->GetHeight(); ++j)
        if (!std::equal(At(source, 0, j), At(source, 0, j) + source->GetWidth() * 4, At(picture, x, y + j)))
            return false;
    return true;
}

// Runs a table of programs, then looks at the pixels of two of them. The picture and failed
// columns are independent: the fill of width 0 expects both a picture and a failure, the alpha
// fill a log line without a failure.
TEST_F(ConstructionMaker, CommandsStopAtTheFirstFailureAndSkipUnknownNumbers)
{
    const CConstructionProcess create = Record(kCommandCreate, 0, 0, 10, 10);
    const CConstructionProcess red = Record(kCommandFill, 0, 0, 10, 10, 255, 0, 0);
    // Covers rows 5 to 9, the lower half of the 10 by 10 picture, so the red of the earlier fill
    // stays visible above it.
    const CConstructionProcess lowerGreen = Record(kCommandFill, 0, 5, 10, 5, 0, 255, 0);
    struct SCase {
        const char* what;
        CConstructionProcessList program;
        bool picture;
        bool failed;
        std::string log;
    };
    // The expected logs are UTF-8 bytes. The literals are split before digits because a hex escape
    // takes in every hex digit after it: "\x9a" followed directly by 1 would be read as one longer
    // escape. The order of the cases matters too, as two are picked by index after the loop.
    const std::vector<SCase> cases = {
        {"empty", Program({}), false, false, ""},
        {"fill alone", Program({red}), false, true, ""},
        {"unknown number between fills", Program({create, red, Record(40), lowerGreen}), true, false, ""},
        {"fill of width 0", Program({create, Record(kCommandFill, 1, 2, 0, 4, 5, 6, 7), red}), true, true,
         "\xe3\x80\x90\xe6\xa7\x8b\xe7\xaf\x89\xe6\x89\x8b\xe9\xa0\x86\xe3\x80\x91\xe5\xa1\x97\xe3\x82\x8a\xe3\x81\xa4"
         "\xe3\x81\xb6\xe3\x81\x97\xe3\x81\xab\xe5\xa4\xb1\xe6\x95\x97\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f"
         "\xe3\x80\x82\xef\xbc\xb8\xef\xbc\x9a" "1 \xef\xbc\xb9\xef\xbc\x9a" "2 \xe5\xb9\x85\xef\xbc\x9a" "0 "
         "\xe9\xab\x98\xe3\x81\x95\xef\xbc\x9a" "4 \xef\xbc\xb2\xef\xbc\x9a" "5 \xef\xbc\xa7\xef\xbc\x9a" "6 "
         "\xef\xbc\xa2\xef\xbc\x9a" "7\n"},
        {"alpha fill without alpha", Program({Record(kCommandCreateColorOnly, 0, 0, 10, 10),
                                              Record(kCommandFillAlpha, 1, 2, 3, 4, 0, 0, 0, 9)}),
         true, false,
         "\xe3\x80\x90\xe6\xa7\x8b\xe7\xaf\x89\xe6\x89\x8b\xe9\xa0\x86\xe3\x80\x91\xe3\x82\xb5\xe3\x83\xbc\xe3\x83\x95"
         "\xe3\x82\xa7\xe3\x82\xa4\xe3\x82\xb9\xe3\x81\xab\xe3\x82\xa2\xe3\x83\xab\xe3\x83\x95\xe3\x82\xa1\xe3\x83\x9e"
         "\xe3\x83\x83\xe3\x83\x97\xe3\x81\x8c\xe5\x90\xab\xe3\x81\xbe\xe3\x82\x8c\xe3\x81\xa6\xe3\x81\x84\xe3\x81\xbe"
         "\xe3\x81\x9b\xe3\x82\x93\xe3\x80\x82\n\xe6\x89\x8b\xe9\xa0\x86\xe3\x82\x92\xe3\x82\xb9\xe3\x82\xad\xe3\x83\x83"
         "\xe3\x83\x97\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99\xe3\x80\x82\xef\xbc\xb8\xef\xbc\x9a" "1 \xef\xbc\xb9\xef\xbc\x9a"
         "2 \xe5\xb9\x85\xef\xbc\x9a" "3 \xe9\xab\x98\xe3\x81\x95\xef\xbc\x9a" "4 \xef\xbc\xa1\xef\xbc\x9a" "9\n"},
        {"create of width 0", Program({Record(kCommandCreate, 0, 0, 0, 10), red}), false, true,
         "\xe3\x80\x90\xe6\xa7\x8b\xe7\xaf\x89\xe6\x89\x8b\xe9\xa0\x86\xe3\x80\x91\xe3\x82\xb5\xe3\x83\xbc\xe3\x83\x95"
         "\xe3\x82\xa7\xe3\x82\xa4\xe3\x82\xb9\xe3\x81\xae\xe4\xbd\x9c\xe6\x88\x90\xe3\x81\xab\xe5\xa4\xb1\xe6\x95\x97"
         "\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f\xe3\x80\x82\xe5\xb9\x85\xef\xbc\x9a" "0 "
         "\xe9\xab\x98\xe3\x81\x95\xef\xbc\x9a" "10\n"},
        {"an empty CG name leaves no picture", Program({Record(kCommandCreate, 0, 0, 4, 4), [] {
                                                            // The lambda lets a record that is filled by a
                                                            // setter stand inside the program's initializer
                                                            // list.
                                                            CConstructionProcess r;
                                                            r.SetCreateCGSurface("");
                                                            return r;
                                                        }(), red}),
         false, true, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as the opposite of what is expected, so a run that never writes the flag is
        // caught.
        bool failed = !c.failed;
        ISurface* picture = nullptr;
        // The whole log is compared, so an extra message fails the case just as a missing one
        // does.
        EXPECT_EQ(Logged([&] { picture = Run(c.program, failed); }), c.log);
        EXPECT_EQ(failed, c.failed);
        ASSERT_EQ(picture != nullptr, c.picture);
        if (picture)
            picture->Release();
    }
    bool failed = true;
    // Case 2 has the unknown number between its fills. Red in row 0 and green in row 9 show that
    // the commands on both sides of it ran.
    ISurface* both = Run(cases[2].program, failed);
    EXPECT_EQ(Pixel(both, 0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(both, 9, 9), (std::vector<int>{0, 255, 0, 255}));
    both->Release();
    ISurface* stopped = nullptr;
    // Case 3 has the fill of width 0 before the red one. The picture keeps its created size, and
    // (5, 5) is still opaque black because the red fill was not reached.
    Logged([&] { stopped = Run(cases[3].program, failed); });
    EXPECT_EQ(stopped->GetWidth(), 10);
    EXPECT_EQ(Pixel(stopped, 5, 5), (std::vector<int>{0, 0, 0, 255}));
    stopped->Release();
}

TEST_F(ConstructionMaker, GradationsOutlinesAndFiltersDrawWhereAndWhatTheRecordSays)
{
    CConstructionProcess gradation;
    // Four rows run from (0, 10, 0) towards (255, 10, -100). Red is row * 255 / 4, giving 0, 63,
    // 127 and 191, so the end colour itself is not reached. Blue falls below zero and is expected
    // to be held at 0.
    gradation.SetGradation(0, 0, 2, 4, 0, 10, 0, 255, 10, -100);
    CConstructionProcess outline;
    outline.SetRectangle(5, 5, 1, 1, 9, 8, 7);
    CConstructionProcess box;
    // Covers x 2 to 4 and y 6 to 7. At a height of 2 both rows belong to the outline, so there is
    // no inside left unpainted.
    box.SetRectangle(2, 6, 3, 2, 1, 1, 1);
    CConstructionProcess huge;
    // Steps of (r2 - r1) x i beyond an int still give the right colours.
    huge.SetGradation(6, 0, 1, 3, -2000000000, 0, 0, 2000000000, 0, 0);
    bool failed = true;
    // The four drawings cover separate pixels, so each check below concerns one record alone.
    ISurface* picture = Run(Program({Record(kCommandCreate, 0, 0, 8, 8), gradation, outline, box, huge}), failed);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(failed);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Pixel(picture, 1, row), (std::vector<int>{row * 255 / 4, 10, 0, 255})) << row;
    EXPECT_EQ(Pixel(picture, 5, 5), (std::vector<int>{9, 8, 7, 255}));
    EXPECT_EQ(Pixel(picture, 5, 4), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(picture, 3, 6)[0], 1);
    EXPECT_EQ(Pixel(picture, 3, 7)[0], 1);
    EXPECT_EQ(Pixel(picture, 4, 7)[0], 1);
    // The range of 4000000000 over three rows gives about -2000000000, -666666667 and 666666667,
    // which clamp to 0, 0 and 255.
    EXPECT_EQ(Pixel(picture, 6, 0)[0], 0);
    EXPECT_EQ(Pixel(picture, 6, 1)[0], 0);
    EXPECT_EQ(Pixel(picture, 6, 2)[0], 255);
    picture->Release();
}

// Compares drawn text with surfaces fetched glyph by glyph, and a run of dashes with one bar made
// for the run's full width.
TEST_F(ConstructionMaker, TextGoesDownALineAtALineFeedAndDrawsDashesAsOneBar)
{
    textsurface::CTextSurfaceProperty font(0, 16, 255, 255, 255, 0.0f, 1.0f, 0, 0, 255);
    CConstructionProcess text;
    text.SetWriteText(3, 2, "A\nB", font, 1, 5);
    // Set after SetWriteText so that the copy command is the one that runs. Holds compares alpha
    // as well, so the glyph's bytes must arrive unchanged.
    text.command = kCommandTextCopy;
    CConstructionProcess dashes;
    // A dash is the two bytes 81 5c. C stands in its own literal because it is a hex digit and
    // would otherwise join the escape before it.
    dashes.SetWriteText(4, 50, "\x81\x5c\x81\x5c\x81\x5c" "C", font, 2, 0);
    dashes.command = kCommandTextCopy;
    bool failed = true;
    ISurface* picture = Run(Program({Record(kCommandCreate, 0, 0, 120, 80), text, dashes}), failed);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(failed);
    testsupport::SaveSurfacePng(picture, "construction-text");

    textsurface::CTextSurfaceManager* manager = textsurface::GetTextSurfaceManager();
    ISurface* a = manager->GetTextSurface(font, "A");
    ISurface* b = manager->GetTextSurface(font, "B");
    ISurface* c = manager->GetTextSurface(font, "C");
    ASSERT_TRUE(a && b && c);
    const int line = font.GetSurfaceHeight();
    EXPECT_TRUE(Holds(picture, a, 3, 2));
    EXPECT_TRUE(Holds(picture, b, 3, 2 + line + 5));
    int dash = 0;
    ASSERT_TRUE(MeasureText(font, "\x81\x5c", dash));
    const SDashRun run = MeasureDashRun(3, font, 2);
    // Spacing counts between dashes but not after the last: a dash 16 wide would give 3 * 18 - 2 =
    // 52. The character after the run then needs the spacing added once more, hence the + 2 in its
    // position below.
    EXPECT_EQ(run.width, 3 * (dash + 2) - 2);
    EXPECT_EQ(run.height, line);
    ISurface* bar = CreateDashTextSurface(int(run.width), int(run.height), font);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(Holds(picture, bar, 4, 50));
    EXPECT_TRUE(Holds(picture, c, 4 + int(run.width) + 2, 50));
    for (ISurface* s : {a, b, c, bar})
        s->Release();
    picture->Release();

    // A thousand dashes at size 24 make a bar far wider than any the
    // renderer draws: it is cut at the picture's edge, and the commands
    // after it draw.
    textsurface::CTextSurfaceProperty large(0, 24, 255, 255, 255, 0.0f, 1.0f, 0, 0, 255);
    std::string thousand;
    for (int i = 0; i < 1000; ++i)
        thousand += "\x81\x5c";
    CConstructionProcess longRun;
    longRun.SetWriteText(4, 20, thousand + "C", large, 0, 0);
    longRun.command = kCommandTextCopy;
    ISurface* cut = nullptr;
    // The empty log shows that cutting the bar is not reported as a problem.
    EXPECT_EQ(Logged([&] {
                  cut = Run(Program({Record(kCommandCreate, 0, 0, 120, 80), longRun,
                                     Record(kCommandFill, 100, 70, 10, 10, 0, 255, 0)}),
                            failed);
              }),
              "");
    ASSERT_NE(cut, nullptr);
    EXPECT_FALSE(failed);
    testsupport::SaveSurfacePng(cut, "construction-long-dash-run");
    EXPECT_EQ(Pixel(cut, 105, 75), (std::vector<int>{0, 255, 0, 255}));
    // What shows is the start of a long bar.
    const int height = int(MeasureDashRun(1000, large, 0).height);
    // From x = 4 the picture has 120 - 4 = 116 columns left. A reference 400 wide keeps its own
    // far end well outside the part compared.
    ISurface* longer = CreateDashTextSurface(400, height, large);
    ASSERT_NE(longer, nullptr);
    for (int row = 0; row < height; ++row)
        EXPECT_TRUE(std::equal(At(longer, 0, row), At(longer, 0, row) + 116 * 4, At(cut, 4, 20 + row))) << row;
    longer->Release();
    cut->Release();
}

// Draws one character at size 8191 and then a normal one, and bounds the memory used meanwhile.
// The large one must neither set the failed flag nor stop the command after it.
TEST_F(ConstructionMaker, ACharacterTooLargeToRenderIsSkippedQuickly)
{
    if (!testsupport::CanCountAllocations())
        GTEST_SKIP() << "this build cannot count its allocations";
    textsurface::CTextSurfaceProperty small(0, 16, 255, 255, 255, 0.0f, 0.0f, 0, 0, 0);
    textsurface::CTextSurfaceProperty huge = small;
    huge.size = 8191;
    CConstructionProcess large;
    large.SetWriteText(2, 2, "\x82\xa0", huge, 0, 0);
    large.command = kCommandTextCopy;
    CConstructionProcess after;
    after.SetWriteText(4, 4, "B", small, 0, 0);
    after.command = kCommandTextCopy;
    ISurface* picture = nullptr;
    bool failed = true;
    const std::int64_t peak = testsupport::PeakAllocationGrowth(
        [&] { picture = Run(Program({Record(kCommandCreate, 0, 0, 64, 32), large, after}), failed); });
    // The limit is 268435456 bytes. The 64 by 32 picture takes 8192 at four bytes a pixel, so the
    // bound is really about the large character.
    EXPECT_LT(peak, std::int64_t(256) << 20);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(failed);
    ISurface* b = textsurface::GetTextSurfaceManager()->GetTextSurface(small, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Holds(picture, b, 4, 4));
    b->Release();
    picture->Release();
}

TEST_F(ConstructionMaker, TheSameProgramGivesTheSameSurfaceWhileItIsHeld)
{
    const CConstructionProcessList program =
        Program({Record(kCommandCreate, 0, 0, 6, 6), Record(kCommandFill, 1, 1, 2, 2, 50, 60, 70)});
    bool failed = false;
    ISurface* first = Run(program, failed);
    // Passing a copy shows that the cache matches programs by content, not by the list's address.
    // Both runs return the same surface, yet each adds a reference, so it is released twice.
    ISurface* second = Run(CConstructionProcessList(program), failed);
    EXPECT_EQ(first, second);
    EXPECT_EQ(m_maker.GetCacheCount(), 1u);
    first->Release();
    second->Release();
    // Nobody holds it now: the next addition drops it.
    ISurface* other = Run(Program({Record(kCommandCreate, 0, 0, 3, 3)}), failed);
    EXPECT_EQ(m_maker.GetCacheCount(), 1u);
    // The 3 by 3 surface is still held and keeps its entry, so building the dropped program again
    // brings the count to 2.
    ISurface* again = Run(program, failed);
    EXPECT_EQ(m_maker.GetCacheCount(), 2u);
    EXPECT_EQ(Pixel(again, 1, 1), (std::vector<int>{50, 60, 70, 255}));
    again->Release();
    other->Release();
}

TEST_F(ConstructionMaker, SaveNamesReadFilesInsideTheSaveFolderOnly)
{
    ISurface* shot = imagetest::Pattern(12, 7, true, true, 9);
    const cgtool::Bytes bytes = cgtool::WriteQNT(shot);
    m_saveRoot.WriteHostFile("Saves/shot.qnt", std::string(bytes.begin(), bytes.end()));
    // The same valid bytes are put outside the save folder, so a refusal there comes from the path
    // and not from an unreadable file.
    m_saveRoot.WriteHostFile("outside.qnt", std::string(bytes.begin(), bytes.end()));
    // Returns a reference the caller must release, or null. The log is swallowed because the names
    // tried below are expected to fail.
    const auto created = [&](const std::string& name, bool& failed) {
        CConstructionProcess record;
        record.SetCreateCGSurface(name);
        ISurface* picture = nullptr;
        Logged([&] { picture = Run(Program({record}), failed); });
        return picture;
    };
    bool failed = true;
    ISurface* picture = created("<save>shot.qnt", failed);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(imagetest::FirstDifference(shot, picture), "");
    picture->Release();
    for (const std::string name : {"<SAVE>shot.qnt", "<save>..\\outside.qnt", "<save>\\outside.qnt",
                                   "<save>C:outside.qnt", "<save>missing.qnt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(created(name, failed), nullptr);
        EXPECT_TRUE(failed);
    }
    // The prefix in capitals is an ordinary CG name.
    m_saveRoot.WriteHostFile("Saves/x.qnt", std::string(bytes.begin(), bytes.end()));
    CConstructionProcess capitals;
    capitals.SetCreateCGSurface("<SAVE>x.qnt");
    // The log has to contain the name with its prefix, which shows that the prefix was not
    // stripped.
    EXPECT_NE(Logged([&] { Run(Program({capitals}), failed); }).find("<SAVE>x.qnt"), std::string::npos);

    // The CG part and CG blend commands read the same files.
    CConstructionProcess part = CGRecord(kCommandCGPartCopy, "<save>shot.qnt", {2, 1, 5, 4}, 0, 0, 10, 10);
    // Comes last, so its failure sets the flag while the part copied before it stays in the
    // returned picture.
    CConstructionProcess blend = CGRecord(kCommandCGBlend, "<save>..\\outside.qnt", {}, 0, 0, 0, 0);
    picture = nullptr;
    Logged([&] { picture = Run(Program({Record(kCommandCreate, 0, 0, 20, 20), part, blend}), failed); });
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Pixel(picture, 0, 0), Pixel(shot, 2, 1));
    EXPECT_EQ(Pixel(picture, 4, 3), Pixel(shot, 6, 4));
    EXPECT_EQ(Pixel(picture, 5, 0), (std::vector<int>{0, 0, 0, 255}));
    picture->Release();
    shot->Release();
}

} // namespace

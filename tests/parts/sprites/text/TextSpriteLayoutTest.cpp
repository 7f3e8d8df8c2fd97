// The markup and the layout of the text sprite, with the system's faces.

#include "tests/parts/sprites/text/TextFixture.h"
#include "foundation/graphics/Surface.h"
#include "tests/support/PeakAllocation.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using partsengine::CTextLineSprite;
using partsengine::CTextSprite;
using texttest::ScreenLeft;
using texttest::ScreenTop;

// Cell names and Japanese texts in code page 932.
constexpr const char* kBottomRight = "\x89\x45\x89\xba";
constexpr const char* kMiddleLeft = "\x8d\xb6\x92\x86";
constexpr const char* kAbove = "\x8f\xe3";
constexpr const char* kKanji = "\x8a\xbf\x8e\x9a";
constexpr const char* kKana = "\x82\xa9\x82\xc8";
// The log's line as the terminal gets it (UTF-8).
constexpr const char* kUnclosedTag = "${ \xE3\x81\xAB\xE5\xAF\xBE\xE5\xBF\x9C\xE3\x81\x99\xE3\x82\x8B } "
                                     "\xE3\x81\x8C\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\n";

std::vector<std::string> RunTexts(const CTextSprite& sprite)
{
    std::vector<std::string> texts;
    for (const auto& run : sprite.GetRuns())
        texts.push_back(run->GetText());
    return texts;
}

const CTextLineSprite& RunOf(const CTextSprite& sprite, std::size_t index) { return *sprite.GetRuns().at(index); }

// When character i of a run starts to show.
int ShowTime(const CTextLineSprite& run, int i) { return run.GetStartTime() + run.GetCharacterTime() * i; }

std::string Lines(int count, int length)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "\n" : "") + std::string(std::size_t(length), 'W');
    return text;
}

struct SLayoutCase {
    const char* name;
    std::function<void(CTextSprite&)> prepare;
    std::string text;
    std::function<void(CTextSprite&)> check;
};

class TextSpriteLayout : public texttest::CTextSpriteTest {};

TEST_F(TextSpriteLayout, MarkupAndLayoutCases)
{
    const auto tagsOff = [](CTextSprite& s) { s.SetTagProcessing(false); };
    const auto nothing = [](CTextSprite&) {};
    const std::vector<SLayoutCase> cases = {
        {"tags off", tagsOff, "${font size=30}",
         [](CTextSprite& s) {
             ASSERT_EQ(RunTexts(s), std::vector<std::string>{"${font size=30}"});
             EXPECT_EQ(RunOf(s, 0).GetGlyphs().size(), 15u);
         }},
        {"font runs", nothing, "a${font size=30}b${/font}c",
         [](CTextSprite& s) {
             ASSERT_EQ(RunTexts(s), (std::vector<std::string>{"a", "b", "c"}));
             EXPECT_EQ(RunOf(s, 0).GetDecoration().property.size, 16);
             EXPECT_EQ(RunOf(s, 1).GetDecoration().property.size, 30);
             EXPECT_EQ(RunOf(s, 2).GetDecoration().property.size, 16);
             // The small runs stand on the line's bottom, as the big one.
             EXPECT_EQ(ScreenTop(*RunOf(s, 0).GetGlyphs()[0]) + 16, ScreenTop(*RunOf(s, 1).GetGlyphs()[0]) + 30);
         }},
        {"closing font with nothing open", nothing, "${/font}a${font size=20}b${/font}${/font}c",
         [](CTextSprite& s) {
             ASSERT_EQ(RunTexts(s), (std::vector<std::string>{"a", "b", "c"}));
             EXPECT_EQ(RunOf(s, 2).GetDecoration().property.size, 16);
         }},
        {"pos to another column breaks the line", nothing, std::string("ab${pos ") + kBottomRight + "}cd",
         [](CTextSprite& s) {
             ASSERT_EQ(RunTexts(s), (std::vector<std::string>{"ab", "\n", "cd"}));
             EXPECT_EQ(RunOf(s, 2).GetCell(), 9);
             // Right-aligned on the second line.
             std::int64_t w = 0, h = 0;
             s.MeasureContent(w, h);
             EXPECT_EQ(ScreenLeft(*RunOf(s, 2).GetGlyphs()[0]), float(w - RunOf(s, 2).GetWidth()));
             EXPECT_EQ(ScreenTop(*RunOf(s, 2).GetGlyphs()[0]), 16.0f);
         }},
        {"pos in the same column does not", nothing, std::string("ab${pos ") + kMiddleLeft + "}cd${/pos}e",
         [](CTextSprite& s) {
             ASSERT_EQ(RunTexts(s), (std::vector<std::string>{"ab", "cd", "e"}));
             EXPECT_EQ(RunOf(s, 1).GetCell(), 4);
             EXPECT_EQ(RunOf(s, 2).GetCell(), 7);
         }},
        {"a pos word that names no cell", [](CTextSprite& s) { s.SetTextPosition(1); },
         std::string("a${pos ") + kAbove + "}b",
         [](CTextSprite& s) {
             EXPECT_EQ(RunOf(s, 0).GetCell(), 1);
             EXPECT_EQ(RunOf(s, 1).GetCell(), 7);
         }},
        {"time tags", [](CTextSprite& s) { s.SetCharacterTime(20); }, "${time 50}abc${/time}de",
         [](CTextSprite& s) {
             ASSERT_EQ(RunTexts(s), (std::vector<std::string>{"abc", "de"}));
             EXPECT_EQ(ShowTime(RunOf(s, 0), 0), 0);
             EXPECT_EQ(ShowTime(RunOf(s, 0), 1), 50);
             EXPECT_EQ(ShowTime(RunOf(s, 0), 2), 100);
             EXPECT_EQ(ShowTime(RunOf(s, 1), 0), 150);
             EXPECT_EQ(ShowTime(RunOf(s, 1), 1), 170);
         }},
        {"ruby", nothing, std::string("${ruby text=\"") + kKana + "\"}" + kKanji + "${/ruby}",
         [](CTextSprite& s) {
             ASSERT_EQ(RunTexts(s), std::vector<std::string>{kKanji});
             const CTextLineSprite& run = RunOf(s, 0);
             EXPECT_EQ(run.GetRuby(), kKana);
             ASSERT_EQ(run.GetRubyGlyphs().size(), 2u);
             EXPECT_EQ(run.GetRubyDecoration().property.size, 10);
             const float baseLeft = ScreenLeft(*run.GetGlyphs()[0]);
             const float rubyLeft = ScreenLeft(*run.GetRubyGlyphs()[0]);
             EXPECT_EQ(rubyLeft - baseLeft, float((run.GetWidth() - run.GetRubyWidth()) / 2));
             EXPECT_EQ(run.GetWidth(), 32);
             EXPECT_EQ(run.GetRubyWidth(), 20);
             // The ruby stands on the base's top edge.
             EXPECT_EQ(ScreenTop(*run.GetRubyGlyphs()[0]) + 10, ScreenTop(*run.GetGlyphs()[0]));
         }},
        {"plain line with a character time and a cell",
         [](CTextSprite& s) {
             s.SetCharacterTime(20);
             s.SetTextPosition(3);
         },
         "abc",
         [](CTextSprite& s) {
             ASSERT_EQ(RunTexts(s), std::vector<std::string>{"abc"});
             EXPECT_EQ(RunOf(s, 0).GetCell(), 3);
             EXPECT_EQ(ShowTime(RunOf(s, 0), 2), 40);
             EXPECT_EQ(RunOf(s, 0).GetEndTime(), 60);
             EXPECT_FALSE(s.IsDisplayFinished());
         }},
        {"unclosed tag", nothing, "a${font size=30",
         [](CTextSprite& s) { EXPECT_EQ(RunTexts(s), (std::vector<std::string>{"a", "${font size=30"})); }},
        {"time tag at the int's end", nothing, "${time 2147483647}abc${/time}d",
         [](CTextSprite& s) {
             EXPECT_EQ(RunOf(s, 0).GetEndTime(), 2147483647);
             EXPECT_EQ(RunOf(s, 1).GetStartTime(), 2147483647);
         }},
    };
    for (const SLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sprite = new CTextSprite;
        sprite->SetTagProcessing(true);
        c.prepare(*sprite);
        testing::internal::CaptureStderr();
        sprite->SetText(c.text);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, std::string(c.name) == "unclosed tag" ? kUnclosedTag : "");
        Layout(*sprite);
        c.check(*sprite);
        sprite->Release();
    }
}

// A text is shown whole when each of its runs is, at the text's clock:
// after it is set, after its clock moved on and after it swapped texts
// with another.
TEST_F(TextSpriteLayout, ATextIsShownWholeWhenEachOfItsRunsIs)
{
    struct SCase {
        const char* text;
        int characterTime;
        int elapsed;
    };
    // Plain lines with and without a character time, a time tag's run
    // before and after it showed, a line break and nothing.
    const SCase cases[] = {{"abc", 0, 0},
                           {"abc", 20, 0},
                           {"abc", 20, 1000},
                           {"${time 50}ab${/time}c", 0, 0},
                           {"${time 50}ab${/time}c", 0, 1000},
                           {"a\nb", 0, 0},
                           {"", 20, 0}};
    const auto runsShown = [](const CTextSprite& s) {
        return std::all_of(s.GetRuns().begin(), s.GetRuns().end(),
                           [&](const auto& run) { return run->IsDisplayFinished(s.GetElapsed()); });
    };
    for (const SCase& a : cases) {
        for (const SCase& b : cases) {
            SCOPED_TRACE(std::string(a.text) + " " + std::to_string(a.characterTime) + " " +
                         std::to_string(a.elapsed) + " / " + b.text + " " + std::to_string(b.characterTime) + " " +
                         std::to_string(b.elapsed));
            CTextSprite* first = new CTextSprite;
            CTextSprite* second = new CTextSprite;
            for (auto [sprite, c] : {std::pair{first, a}, std::pair{second, b}}) {
                sprite->SetTagProcessing(true);
                sprite->SetCharacterTime(c.characterTime);
                sprite->SetText(c.text);
                EXPECT_EQ(sprite->IsDisplayFinished(), runsShown(*sprite));
                sprite->Update(c.elapsed);
                EXPECT_EQ(sprite->IsDisplayFinished(), runsShown(*sprite));
            }
            first->SwapText(*second);
            EXPECT_EQ(first->GetText(), b.text);
            EXPECT_EQ(first->IsDisplayFinished(), runsShown(*first));
            EXPECT_EQ(second->IsDisplayFinished(), runsShown(*second));
            first->Release();
            second->Release();
        }
    }
}

// Two texts that swapped their laid-out runs once hand them over again
// only while every layout setting still matches: a setting changed on
// either side since (and not put back) lays both texts out anew.
TEST_F(TextSpriteLayout, SwappedTextsHandOverTheirRunsOnlyWhileLaidOutAlike)
{
    struct SCase {
        const char* name;
        std::function<void(CTextSprite&)> change;
        bool handedOver;
    };
    const SCase cases[] = {
        {"nothing", [](CTextSprite&) {}, true},
        {"font size", [](CTextSprite& s) { s.SetFontSize(20); }, false},
        {"ruby font", [](CTextSprite& s) { s.SetRubyFontProperty({}); }, false},
        {"tracking", [](CTextSprite& s) { s.SetTracking(2); }, false},
        {"leading", [](CTextSprite& s) { s.SetLeading(2); }, false},
        {"ruby tracking", [](CTextSprite& s) { s.SetRubyTracking(2); }, false},
        {"line breaks", [](CTextSprite& s) { s.SetShowLineBreaks(true); }, false},
        {"cell", [](CTextSprite& s) { s.SetTextPosition(5); }, false},
        {"tags", [](CTextSprite& s) { s.SetTagProcessing(false); }, false},
        {"dash joining", [](CTextSprite& s) { s.SetDashJoining(false); }, false},
        {"textures suspended", [](CTextSprite& s) { s.SuspendTexture(); }, false},
        {"highlight", [](CTextSprite& s) { s.AddHighlight(0, 1, 255, 0, 0); }, false},
        {"highlight gone",
         [](CTextSprite& s) {
             s.AddHighlight(0, 1, 255, 0, 0);
             s.ClearHighlights();
         },
         true},
        {"character time", [](CTextSprite& s) { s.SetCharacterTime(20); }, false},
        {"tracking put back",
         [](CTextSprite& s) {
             s.SetTracking(2);
             s.SetTracking(0);
         },
         true},
    };
    for (const SCase& c : cases) {
        for (const bool changeFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (changeFirst ? " on the first" : " on the second"));
            CTextSprite* first = Laid("ab");
            CTextSprite* second = Laid("cd");
            first->SwapText(*second);
            ASSERT_EQ(first->GetText(), "cd");
            c.change(changeFirst ? *first : *second);
            const CTextLineSprite* firstRun = first->GetRuns().at(0).get();
            first->SwapText(*second);
            EXPECT_EQ(first->GetText(), "ab");
            EXPECT_EQ(second->GetText(), "cd");
            EXPECT_EQ(second->GetRuns().at(0).get() == firstRun, c.handedOver);
            first->Release();
            second->Release();
        }
    }
}

// A text's runs show its highlights at each placement and none once it
// has none, also runs a text handed over with the highlights it had
// before they were cleared.
TEST_F(TextSpriteLayout, RunsShowTheHighlightsOfTheirTextAtEachPlacement)
{
    struct SCase {
        const char* name;
        std::function<CTextSprite*(CTextSprite& highlighted, CTextSprite& plain)> steps;
        bool highlighted;
    };
    const SCase cases[] = {
        {"laid out", [](CTextSprite& h, CTextSprite&) { return &h; }, true},
        {"cleared",
         [](CTextSprite& h, CTextSprite&) {
             h.ClearHighlights();
             return &h;
         },
         false},
        {"cleared and highlighted again",
         [](CTextSprite& h, CTextSprite&) {
             h.ClearHighlights();
             Layout(h);
             h.AddHighlight(1, 2, 0, 0, 255);
             return &h;
         },
         true},
        {"cleared and handed over",
         [](CTextSprite& h, CTextSprite& plain) {
             h.ClearHighlights();
             h.SwapText(plain);
             return &plain;
         },
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* highlighted = new CTextSprite;
        highlighted->SetText("abcd");
        highlighted->AddHighlight(0, 3, 255, 0, 0);
        Layout(*highlighted);
        ASSERT_FALSE(RunOf(*highlighted, 0).GetHighlights().empty());
        CTextSprite* plain = Laid("efgh", false);
        CTextSprite* shown = c.steps(*highlighted, *plain);
        Layout(*shown);
        ASSERT_EQ(shown->GetRuns().size(), 1u);
        EXPECT_EQ(RunOf(*shown, 0).GetHighlights().empty(), !c.highlighted);
        EXPECT_EQ(RunOf(*shown, 0).GetHighlightSprites().empty(), !c.highlighted);
        highlighted->Release();
        plain->Release();
    }
}

TEST_F(TextSpriteLayout, ATrailingLineBreakAddsItsLeadingAndHeight)
{
    for (const char* text : {"ab", "ab\n"}) {
        auto* sprite = Laid(text);
        sprite->SetLeading(5);
        std::int64_t w = 0, h = 0;
        sprite->MeasureContent(w, h);
        EXPECT_EQ(h, std::string(text) == "ab" ? 16 : 16 + 5 + 16) << text;
        sprite->Release();
    }
}

TEST_F(TextSpriteLayout, HighlightsAreCutToTheRunsTheyCross)
{
    auto* sprite = new CTextSprite;
    sprite->SetTagProcessing(true);
    sprite->SetText("abcde${font r=0}fghij");
    sprite->AddHighlight(3, 5, 255, 0, 0);
    Layout(*sprite);
    ASSERT_EQ(sprite->GetRuns().size(), 2u);
    const auto& first = RunOf(*sprite, 0).GetHighlights();
    const auto& second = RunOf(*sprite, 1).GetHighlights();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].start, 3);
    EXPECT_EQ(first[0].end, 4);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].start, 0);
    EXPECT_EQ(second[0].end, 2);
    // One sprite behind each run's highlighted characters, the run's height
    // tall, their cells wide.
    ASSERT_EQ(RunOf(*sprite, 0).GetHighlightSprites().size(), 1u);
    ASSERT_EQ(RunOf(*sprite, 1).GetHighlightSprites().size(), 1u);
    const auto& behind = *RunOf(*sprite, 0).GetHighlightSprites()[0];
    const auto& glyphs = RunOf(*sprite, 0).GetGlyphs();
    EXPECT_EQ(behind.GetHeight(), 16);
    EXPECT_EQ(behind.GetWidth(), glyphs[3]->GetWidth() + glyphs[4]->GetWidth());
    EXPECT_EQ(ScreenLeft(behind), ScreenLeft(*glyphs[3]));
    // Laid out again, both show the text's picture of the colour, made as
    // large as the wider stretch asked for.
    Layout(*sprite);
    EXPECT_EQ(RunOf(*sprite, 0).GetHighlightSprites()[0]->GetSurface(),
              RunOf(*sprite, 1).GetHighlightSprites()[0]->GetSurface());
    sprite->Release();
}

TEST_F(TextSpriteLayout, TheWindowScrollsTheContentAndCutsWhatCrossesIt)
{
    // Five lines of 25 "W" (8 pixels each) 16 high, 5 apart: 200 x 100.
    auto* sprite = new CTextSprite;
    sprite->SetLeading(5);
    sprite->SetText(Lines(5, 25));
    std::int64_t w = 0, h = 0;
    sprite->MeasureContent(w, h);
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 100);
    ASSERT_TRUE(sprite->SetSurfaceArea(0, 20, 100, 30));
    EXPECT_FALSE(sprite->SetSurfaceArea(0, -1, 100, 30));
    Layout(*sprite);
    EXPECT_EQ(sprite->GetShownWidth(), 100);
    EXPECT_EQ(sprite->GetShownHeight(), 30);
    EXPECT_EQ(sprite->GetWidth(), 100);
    EXPECT_EQ(sprite->GetHeight(), 30);
    // The first line lies above the window; the second, at 21, shows at 1.
    const auto& runs = sprite->GetRuns();
    ASSERT_EQ(runs.size(), 9u);
    EXPECT_FALSE(runs[0]->GetGlyphs()[0]->GetSprite()->shown);
    const auto& second = *runs[2]->GetGlyphs()[0];
    EXPECT_TRUE(second.GetSprite()->shown);
    EXPECT_EQ(ScreenTop(second), 1.0f);
    EXPECT_EQ(ScreenLeft(second), 0.0f);
    // The thirteenth character ends past the window's right edge (104).
    const auto& crossing = *runs[2]->GetGlyphs()[12];
    EXPECT_EQ(crossing.GetSprite()->projected[1].x, 100.0f);
    EXPECT_FALSE(runs[2]->GetGlyphs()[13]->GetSprite()->shown);
    // The third line (42 to 58) is cut at the window's bottom (50).
    EXPECT_EQ(runs[4]->GetGlyphs()[0]->GetSprite()->projected[2].y, 30.0f);

    // Only a window with a height narrows the width.
    auto* wide = new CTextSprite;
    wide->SetFontSize(20);
    wide->SetText(std::string(30, 'W'));
    EXPECT_EQ(wide->GetWidth(), 300);
    ASSERT_TRUE(wide->SetSurfaceArea(0, 0, 100, 0));
    EXPECT_EQ(wide->GetWidth(), 300);
    ASSERT_TRUE(wide->SetSurfaceArea(0, 0, 100, 10));
    EXPECT_EQ(wide->GetWidth(), 100);
    wide->Release();
    sprite->Release();
}

TEST_F(TextSpriteLayout, CellsAndOriginModesPlaceTheLines)
{
    // Centred and right-aligned lines under a wider first line; origin mode
    // 5 puts the text's centre on the part's place.
    auto* sprite = new CTextSprite;
    sprite->SetTextPosition(8);
    sprite->SetText("WWWW\nWW");
    partsengine::SPartsModelValues values;
    values.x = 100;
    values.y = 100;
    values.originMode = 5;
    partsengine::CPartsModelBlender blender;
    blender.ApplyModel(values);
    sprite->ApplyBlender(blender);
    const auto& runs = sprite->GetRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(ScreenLeft(*runs[0]->GetGlyphs()[0]), 100.0f - 16.0f);
    EXPECT_EQ(ScreenTop(*runs[0]->GetGlyphs()[0]), 100.0f - 16.0f);
    EXPECT_EQ(ScreenLeft(*runs[2]->GetGlyphs()[0]), 100.0f - 16.0f + 8.0f);
    EXPECT_EQ(ScreenTop(*runs[2]->GetGlyphs()[0]), 100.0f);
    EXPECT_TRUE(sprite->HitTest(100.0f - 15.0f, 100.0f - 15.0f, blender, false));
    EXPECT_FALSE(sprite->HitTest(100.0f + 17.0f, 100.0f, blender, false));
    sprite->Release();
}

TEST_F(TextSpriteLayout, TheRectangleTestMeasuresTheCurrentTextAndMovesNoGlyph)
{
    // A text changed since it was last placed is tested by its new size,
    // and testing through another blender leaves the drawn glyphs alone.
    auto* sprite = new CTextSprite;
    sprite->SetText("WW");
    partsengine::SPartsModelValues values;
    values.x = 100;
    values.y = 100;
    partsengine::CPartsModelBlender blender;
    blender.ApplyModel(values);
    sprite->ApplyBlender(blender);
    EXPECT_FALSE(sprite->HitTest(100.0f + 20.0f, 104.0f, blender, false));
    sprite->SetText("WWWW");
    EXPECT_TRUE(sprite->HitTest(100.0f + 20.0f, 104.0f, blender, false));
    sprite->ApplyBlender(blender);
    const float left = ScreenLeft(*sprite->GetRuns()[0]->GetGlyphs()[1]);
    EXPECT_EQ(left, 108.0f);
    EXPECT_TRUE(sprite->HitTest(20.0f, 4.0f, partsengine::CPartsModelBlender(), false));
    EXPECT_EQ(ScreenLeft(*sprite->GetRuns()[0]->GetGlyphs()[1]), left);
    EXPECT_EQ(sprite->GetShownWidth(), 32);
    sprite->Release();
}

TEST_F(TextSpriteLayout, ACharacterNoPackCanHoldIsSkippedAndTheRestShows)
{
    if (!testsupport::CanCountAllocations())
        GTEST_SKIP() << "this build cannot count its allocations";
    CTextSprite* sprite = nullptr;
    const std::int64_t peak = testsupport::PeakAllocationGrowth(
        [&] { sprite = Laid("A${font size=8000 bold=1 edge=1}\x82\xa0${/font}B"); });
    EXPECT_LT(peak, std::int64_t(256) << 20);
    ASSERT_EQ(RunTexts(*sprite), (std::vector<std::string>{"A", "\x82\xa0", "B"}));
    for (std::size_t i : {0u, 2u}) {
        ASSERT_EQ(RunOf(*sprite, i).GetGlyphs().size(), 1u);
        EXPECT_NE(RunOf(*sprite, i).GetGlyphs()[0]->GetSurface(), nullptr) << i;
    }
    ASSERT_EQ(RunOf(*sprite, 1).GetGlyphs().size(), 1u);
    EXPECT_EQ(RunOf(*sprite, 1).GetGlyphs()[0]->GetSurface(), nullptr);
    sprite->Release();
}

} // namespace

namespace {

TEST_F(TextSpriteLayout, ATextSetAnewKeepsTheGlyphSpritesItCanAndShowsAsANewText)
{
    // Every character on the shared pages first: a page somebody holds is
    // copied before characters are added, and a glyph on another page is
    // not taken again.
    Laid("item 0123456789 abcxyz${font size=30}abcxyz")->Release();
    struct SChange {
        const char* from;
        const char* to;
    };
    // Longer, shorter, other runs, fewer runs, none.
    const SChange changes[] = {{"item 12", "item 1345"},
                               {"item 1345", "item 9"},
                               {"a${font size=30}b${/font}c", "x${font size=30}yz${/font}z"},
                               {"a${font size=30}b${/font}c", "abc"},
                               {"abc", ""}};
    for (const SChange& change : changes) {
        SCOPED_TRACE(std::string(change.from) + " -> " + change.to);
        CTextSprite* line = Laid(change.from);
        // Held, so that no new sprite can take an old one's address.
        std::vector<std::vector<ririduri::CSprite*>> before;
        for (const auto& run : line->GetRuns()) {
            before.emplace_back();
            for (const auto& glyph : run->GetGlyphs()) {
                before.back().push_back(glyph->GetSprite());
                glyph->GetSprite()->AddRef();
            }
        }
        line->SetText(change.to);
        Layout(*line);
        CTextSprite* fresh = Laid(change.to);
        ASSERT_EQ(RunTexts(*line), RunTexts(*fresh));
        for (std::size_t r = 0; r < line->GetRuns().size(); ++r) {
            const auto& glyphs = RunOf(*line, r).GetGlyphs();
            const auto& expected = RunOf(*fresh, r).GetGlyphs();
            ASSERT_EQ(glyphs.size(), expected.size());
            EXPECT_EQ(RunOf(*line, r).GetWidth(), RunOf(*fresh, r).GetWidth());
            for (std::size_t k = 0; k < glyphs.size(); ++k) {
                const ririduri::CSprite& shown = *glyphs[k]->GetSprite();
                const ririduri::CSprite& made = *expected[k]->GetSprite();
                if (r < before.size() && k < before[r].size()) {
                    EXPECT_EQ(&shown, before[r][k]) << "run " << r << " glyph " << k;
                }
                EXPECT_EQ(glyphs[k]->GetArea(), expected[k]->GetArea());
                EXPECT_EQ(shown.GetSurface(), made.GetSurface());
                EXPECT_EQ(std::memcmp(shown.corners, made.corners, sizeof shown.corners), 0);
                EXPECT_EQ(std::memcmp(shown.texCoords, made.texCoords, sizeof shown.texCoords), 0);
                EXPECT_EQ(std::memcmp(shown.projected, made.projected, sizeof shown.projected), 0);
                EXPECT_EQ(shown.shown, made.shown);
                EXPECT_EQ(shown.textureOption, made.textureOption);
            }
        }
        for (const auto& run : before)
            for (ririduri::CSprite* sprite : run)
                sprite->Release();
        fresh->Release();
        line->Release();
    }
}

// A highlight behind 100,000 characters at 64 pixels costs little beside
// the text it lies behind: a sprite for each stretch of them and one
// picture of its colour, where a filled picture for each character cost
// about 20 KB apiece and passed 1.5 GB.
TEST_F(TextSpriteLayout, AHighlightBehindAHundredThousandCharactersCostsLittleBesideTheText)
{
    if (!testsupport::CanCountAllocations())
        GTEST_SKIP() << "this build cannot count its allocations";
    // 1,000 lines of 100 characters.
    std::string line;
    for (int i = 0; i < 100; ++i)
        line += char('a' + i % 26);
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += (i ? "\n" : "") + line;
    const auto cost = [&](bool highlighted) {
        CTextSprite* sprite = nullptr;
        const std::int64_t peak = testsupport::PeakAllocationGrowth([&] {
            sprite = new CTextSprite;
            sprite->SetFontSize(64);
            sprite->SetText(text);
            if (highlighted)
                sprite->AddHighlight(0, 100000, 250, 230, 90);
            Layout(*sprite);
        });
        std::size_t behind = 0;
        for (const auto& run : sprite->GetRuns())
            behind += run->GetHighlightSprites().size();
        EXPECT_EQ(behind > 0, highlighted);
        sprite->Release();
        return peak;
    };
    const std::int64_t plain = cost(false);
    const std::int64_t highlighted = cost(true);
    EXPECT_LT(highlighted - plain, std::int64_t(100) << 20) << plain << " bytes without the highlight";
}

} // namespace

namespace {

// A script that cycles a highlight's hue gives it a new colour every frame.
// The text keeps pictures of the colours its highlights show now, at the
// size they show: 1,500 colours cost little more than one, where each
// colour taken kept a picture of 1024 pixels by the run's height for as
// long as the text had a highlight (200 MB at 32 pixels).
TEST_F(TextSpriteLayout, AHighlightTakingANewColourEveryFrameCostsLittleMoreThanOneOfOneColour)
{
    if (!testsupport::CanCountAllocations())
        GTEST_SKIP() << "this build cannot count its allocations";
    const auto cost = [&](bool cycling) {
        CTextSprite* sprite = new CTextSprite;
        sprite->SetFontSize(32);
        sprite->SetText(std::string(100, 'W'));
        const std::int64_t peak = testsupport::PeakAllocationGrowth([&] {
            for (int frame = 0; frame < 1500; ++frame) {
                sprite->ClearHighlights();
                sprite->AddHighlight(0, 100, cycling ? frame % 256 : 250, cycling ? frame / 256 : 230, 90);
                Layout(*sprite);
            }
        });
        // Each stretch shows the one picture of the colour.
        const auto& behind = RunOf(*sprite, 0).GetHighlightSprites();
        EXPECT_GE(behind.size(), 2u);
        for (const auto& stretch : behind)
            EXPECT_EQ(stretch->GetSurface(), behind[0]->GetSurface());
        sprite->Release();
        return peak;
    };
    const std::int64_t oneColour = cost(false);
    const std::int64_t cycling = cost(true);
    EXPECT_LT(cycling - oneColour, std::int64_t(100) << 20) << oneColour << " bytes for one colour";
}

// The picture of a colour is as large as its largest stretch now: a text
// laid out again smaller, or with its highlight narrower, lets the larger
// picture go, and one whose highlights are cleared keeps none.
TEST_F(TextSpriteLayout, AHighlightsPictureFollowsTheSizeItShowsNow)
{
    CTextSprite* sprite = new CTextSprite;
    sprite->SetFontSize(32);
    sprite->SetText(std::string(100, 'W'));
    sprite->AddHighlight(0, 100, 250, 230, 90);
    Layout(*sprite);
    const auto picture = [&] { return RunOf(*sprite, 0).GetHighlightSprites().at(0)->GetSurface(); };
    ISurface* wide = picture();
    const int cell = RunOf(*sprite, 0).GetGlyphs()[0]->GetWidth();
    EXPECT_EQ(wide->GetWidth(), partsengine::kHighlightStretchWidth / cell * cell);
    EXPECT_EQ(wide->GetHeight(), RunOf(*sprite, 0).GetHeight());
    wide->AddRef();
    // Laid out again as it was: the same picture.
    sprite->SetFontColor(10, 20, 30);
    Layout(*sprite);
    EXPECT_EQ(picture(), wide);
    // Two characters: a picture of their cells only, the wide one let go.
    sprite->ClearHighlights();
    sprite->AddHighlight(3, 2, 250, 230, 90);
    Layout(*sprite);
    const auto& glyphs = RunOf(*sprite, 0).GetGlyphs();
    EXPECT_EQ(picture()->GetWidth(), glyphs[3]->GetWidth() + glyphs[4]->GetWidth());
    EXPECT_EQ(wide->Release(), 0);
    sprite->ClearHighlights();
    Layout(*sprite);
    EXPECT_TRUE(RunOf(*sprite, 0).GetHighlightSprites().empty());
    sprite->Release();
}

} // namespace

/*
 * Checks text parts on a frame that has a text-surface manager: their content, highlights, fonts,
 * layout and gradual display. Script calls change a state's text sprite, and the tests compare the
 * getters' answers with the sprite's runs, highlight list and font property. Layout objects serve
 * as evidence too, as an unchanged run address shows that no new layout took place. Highlights are
 * counted from projected sprite positions, so a frame has to run before they are read.
 */
#include "graphics/ririduri/Sprite.h"
#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/text/TextSprite.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

using partsscripttest::PartsScriptTest;
using partsscripttest::Result;

// The parts frame with the text-surface manager on the system's faces.
class PlainPartText : public PartsScriptTest {
protected:
    // Text needs this option before the frame is built; the fixture asks for the options through
    // this hook.
    void Configure(testsupport::CPartsFrameFixture::SOptions& options) override { options.text = true; }

    partsengine::CGUIPartsView& View(int number) { return *Engine().GetMainScene().GetStack().GetPartsView(number); }
    partsengine::CTextSprite& Text(int number, int state)
    {
        auto* sprite = View(number).GetLLParts().GetSprite(state);
        // A wrong type is reported, but the cast still follows, so a call must have made this
        // state a text first.
        EXPECT_EQ(sprite->GetType(), 19);
        return *static_cast<partsengine::CTextSprite*>(sprite);
    }
    // The characters drawn highlighted after a frame: those whose glyph's
    // left edge lies on a highlight sprite.
    std::size_t ShownHighlights(int number, int state)
    {
        m_frame->Update(16);
        std::size_t count = 0;
        for (const auto& run : Text(number, state).GetRuns())
            for (const auto& glyph : run->GetGlyphs()) {
                // Corner 0 gives a sprite's left edge and corner 1 its right. The range leaves out
                // the right edge, so a glyph that begins where a highlight ends is not counted.
                // Each glyph counts once even if several highlights lie behind it, and hidden ones
                // are skipped.
                const float left = glyph->GetSprite()->projected[0].x;
                count += std::any_of(run->GetHighlightSprites().begin(), run->GetHighlightSprites().end(),
                                     [&](const auto& behind) {
                                         const ririduri::CSprite* s = behind->GetSprite();
                                         return s->shown && left >= s->projected[0].x && left < s->projected[1].x;
                                     });
            }
        return count;
    }

};

TEST_F(PlainPartText, TheSameTextIsNotLaidOutAgainAndLinesGoFromTheTop)
{
    ASSERT_EQ(Call(646, {I(3), S("one\ntwo\nthree"), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(73, {I(3), I(1)}), Result::Int(19));
    // A new layout would replace the runs, so the first run's address tells whether one happened.
    const auto* firstRun = Text(3, 1).GetRuns().front().get();
    Text(3, 1).ClearChanged();
    EXPECT_EQ(Call(646, {I(3), S("one\ntwo\nthree"), I(1)}), Result::Bool(true));
    EXPECT_EQ(Text(3, 1).GetRuns().front().get(), firstRun) << "the runs stay";
    EXPECT_FALSE(Text(3, 1).IsChanged());

    // The first line goes together with its line feed, so the text left begins directly with
    // "two".
    EXPECT_EQ(Call(649, {I(3), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(647, {I(3), I(1)}), Result::Text("two\nthree"));
    // Text is appended as it is; the line feed has to be part of the added string to start a new
    // line.
    EXPECT_EQ(Call(648, {I(3), S("\nfour"), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(647, {I(3), I(1)}), Result::Text("two\nthree\nfour"));
    EXPECT_EQ(Call(646, {I(3), S("single"), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(649, {I(3), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(647, {I(3), I(1)}), Result::Text("single")) << "no line feed: nothing goes";

    // A part number of 0 or an unknown state is refused, and the part's existing text is
    // untouched, as the last check shows.
    EXPECT_EQ(Call(646, {I(0), S("x"), I(1)}), Result::Bool(false));
    EXPECT_EQ(Call(646, {I(3), S("x"), I(4)}), Result::Bool(false)) << "state 4";
    EXPECT_EQ(Call(647, {I(3), I(-1)}), Result::Text(""));
    EXPECT_EQ(Call(647, {I(3), I(1)}), Result::Text("single"));
}

TEST_F(PlainPartText, AGetterOnACGStateAnswersTheTextDefaultsAndKeepsATextSprite)
{
    ASSERT_EQ(Call(633, {I(4), S("bg"), I(0), I(2)}), Result::Bool(true));
    struct SDefault {
        unsigned function;
        Result answer;
    };
    for (const SDefault& row : {SDefault{660, Result::Int(7)}, SDefault{647, Result::Text("")},
                                SDefault{662, Result::Bool(false)}, SDefault{658, Result::Int(0)},
                                SDefault{664, Result::Bool(true)}}) {
        // The CG is set anew for every row, because the getter of the row before has already
        // turned the state into a text.
        ASSERT_EQ(Call(633, {I(4), S("bg"), I(0), I(2)}), Result::Bool(true));
        EXPECT_EQ(Call(row.function, {I(4), I(2)}), row.answer) << row.function;
        // Reading is not passive here: the getter replaces the CG sprite with a fresh text sprite,
        // whose defaults it answers.
        EXPECT_EQ(Call(73, {I(4), I(2)}), Result::Int(19)) << row.function;
    }
    EXPECT_EQ(Call(635, {I(4), I(2)}), Result::Text("")) << "the CG went with its sprite";
}

TEST_F(PlainPartText, HighlightsReplaceOrAddAndValuesBeyondTheTextDrawNone)
{
    ASSERT_EQ(Call(646, {I(5), S("abcdef"), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(652, {I(5), I(0), I(2), I(255), I(0), I(0), I(1)}), Result::Void());
    EXPECT_EQ(Call(652, {I(5), I(1), I(3), I(0), I(255), I(0), I(1)}), Result::Void());
    // 652 replaces the list, so the second call leaves a single highlight. It starts at 1 with a
    // count of 3 and its end is inclusive: 1 + 3 - 1 = 3.
    ASSERT_EQ(Text(5, 1).GetHighlights().size(), 1u);
    EXPECT_EQ(Text(5, 1).GetHighlights()[0].end, 3);
    EXPECT_EQ(ShownHighlights(5, 1), 3u);
    Call(654, {I(5), I(1)});
    // 653 adds to the list. One character from 0 and two from 4 make the three highlighted ones
    // counted below.
    Call(653, {I(5), I(0), I(1), I(0), I(0), I(255), I(1)});
    Call(653, {I(5), I(4), I(2), I(0), I(0), I(255), I(1)});
    EXPECT_EQ(Text(5, 1).GetHighlights().size(), 2u);
    EXPECT_EQ(ShownHighlights(5, 1), 3u);

    // Starts and counts come from scripts as they are.
    for (const auto& [start, count] : {std::pair{INT_MAX, INT_MAX}, std::pair{2, -5}, std::pair{INT_MIN, INT_MIN},
                                       std::pair{0, 0}}) {
        // Start plus count would overflow an int in the first and third pairs, so the range must
        // not be worked out by plain int addition. Negative and zero counts cover no character.
        Call(652, {I(5), I(start), I(count), I(1), I(2), I(3), I(1)});
        EXPECT_EQ(ShownHighlights(5, 1), 0u) << start << ", " << count;
    }
    Call(653, {I(5), I(INT_MAX), I(INT_MAX), I(1), I(2), I(3), I(1)});
    // The last 652 left its empty highlight in the list, and 653 added another. Ranges that draw
    // nothing are still stored.
    EXPECT_EQ(Text(5, 1).GetHighlights().size(), 2u) << "the values are kept as given";
}

TEST_F(PlainPartText, FontsAreClampedAndReadBackThroughTenReferences)
{
    ASSERT_EQ(Call(665, {I(6), I(1), I(24), I(10), I(20), I(30), F(1.5f), I(40), I(50), I(60), F(2.0f), I(1)}),
              Result::Bool(true));
    // The ten values come back in the order given, the integers as floats too.
    EXPECT_EQ(FontThrough(666, 6, 1), (std::vector<float>{1, 24, 10, 20, 30, 1.5f, 40, 50, 60, 2.0f}));

    // Each of these six setters changes its own slots of the ten and leaves the others, so the
    // single read below checks them all. Colours are clamped one by one: 300, -5, 128 becomes 255,
    // 0, 128.
    EXPECT_EQ(Call(669, {I(6), I(300), I(-5), I(128), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(671, {I(6), I(-1), I(256), I(7), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(667, {I(6), I(2), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(668, {I(6), I(18), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(670, {I(6), F(0.5f), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(672, {I(6), F(3.0f), I(1)}), Result::Bool(true));
    EXPECT_EQ(FontThrough(666, 6, 1), (std::vector<float>{2, 18, 255, 0, 128, 0.5f, 0, 255, 7, 3.0f}));
    const textsurface::CTextSurfaceProperty property = View(6).GetFontProperty(1);
    // Scripts give three colour components and no alpha; both colours must stay opaque or the text
    // would fade.
    EXPECT_EQ(property.color.a, 255);
    EXPECT_EQ(property.edgeColor.a, 255);

    // The ruby's font, and one reference that does not resolve.
    Call(677, {I(6), I(3), I(12), I(400), I(1), I(2), F(0.25f), I(3), I(4), I(-9), F(1.0f), I(1)});
    EXPECT_EQ(FontThrough(678, 6, 1), (std::vector<float>{3, 12, 255, 1, 2, 0.25f, 3, 4, 0, 1.0f}));
    // The bad reference stands late in the list, so writing them one at a time would show as
    // changed values before it. All ten have to resolve before the first is written.
    for (const int dangling : {6, 9})
        EXPECT_EQ(FontThrough(678, 6, 1, dangling), std::vector<float>(10, -1.0f))
            << "none of the ten is written when reference " << dangling << " does not resolve";
    EXPECT_EQ(Call(680, {I(6), I(1)}), Result::Int(0));
    // The same function pair is then read with an invalid state, which answers 0 and not the 5
    // stored for state 1.
    Call(679, {I(6), I(5), I(1)});
    EXPECT_EQ(Call(680, {I(6), I(5)}), Result::Int(0)) << "state 5 reads nothing";
    EXPECT_EQ(Call(680, {I(6), I(1)}), Result::Int(5));
}

TEST_F(PlainPartText, LayoutSettingsAndTheCharacterDisplay)
{
    ASSERT_EQ(Call(646, {I(7), S("abc"), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(650, {I(7), I(1), I(2), I(30), I(40), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(650, {I(7), I(1), I(2), I(-3), I(40), I(1)}), Result::Bool(true)) << "refused, still true";
    // The negative width makes the whole call ineffective, although its answer does not tell.
    EXPECT_EQ(IntsThrough(651, {I(7)}, 4, {I(1)}), (std::vector<int>{1, 2, 30, 40}));

    struct SPair {
        unsigned set, get;
        tarnvm::CHLLArg value;
        Result answer;
    };
    for (const SPair& row : {SPair{655, 656, B(true), Result::Bool(true)}, SPair{657, 658, I(50), Result::Int(50)},
                             SPair{659, 660, I(5), Result::Int(5)}, SPair{661, 662, B(true), Result::Bool(true)},
                             SPair{673, 675, I(3), Result::Int(3)}, SPair{674, 676, I(4), Result::Int(4)}}) {
        // The 50 set through 657 stays in force after this loop and paces the text shown below.
        Call(row.set, {I(7), row.value, I(1)});
        EXPECT_EQ(Call(row.get, {I(7), I(1)}), row.answer) << row.set;
    }

    // Fifty milliseconds a character: the text shows whole only once
    // finished.
    Call(646, {I(7), S("abcdef"), I(1)});
    // Six characters at 50 milliseconds need about 300, and this frame brings 16, so the text
    // cannot be whole yet.
    m_frame->Update(16);
    EXPECT_EQ(Call(664, {I(7), I(1)}), Result::Bool(false));
    // Finishing skips the remaining wait, and the state reads as complete without a further frame.
    Call(663, {I(7), I(1)});
    EXPECT_EQ(Call(664, {I(7), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(664, {I(0), I(1)}), Result::Bool(false));
}

} // namespace

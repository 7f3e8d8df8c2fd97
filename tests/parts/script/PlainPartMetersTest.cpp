/*
 * Drives gauge and numeral parts through numbered script calls, then checks what the calls read
 * back and what the sprites hold or draw. A test first gives a state its content with a setting
 * call, since that call decides which kind of sprite the state has, and then reads through the
 * matching getters. The fixture's helpers go behind the calls to the sprite itself, for facts no
 * getter gives, such as a bar's drawn width or a glyph's surface. Drawn results need a frame
 * update first.
 */
#include "graphics/ririduri/Sprite.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/GaugeSprite.h"
#include "parts/sprites/NumeralSprite.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using partsscripttest::PartsScriptTest;
using partsscripttest::Result;

class PlainPartMeters : public PartsScriptTest {
protected:
    // The view is dereferenced without a test, so the lookup must yield one for the number.
    partsengine::CSprite* Sprite(int number, int state)
    {
        return Engine().GetMainScene().GetStack().GetPartsView(number)->GetLLParts().GetSprite(state);
    }
    // The type check reports a mismatch but does not stop, and the cast follows either way. A call
    // must have made the state a numeral before this is used.
    partsengine::CNumeralSprite& Numeral(int number, int state)
    {
        EXPECT_EQ(Sprite(number, state)->GetType(), 22);
        return *static_cast<partsengine::CNumeralSprite*>(Sprite(number, state));
    }
    // The width of the bar the gauge of state 1 shows after a frame; 0
    // when it is hidden.
    int ShownBarWidth(int number)
    {
        // The sprite is read after a frame has run, so that it reflects the last script call.
        m_frame->Update(16);
        auto* gauge = static_cast<partsengine::CGaugeSprite*>(Sprite(number, 1));
        const ririduri::CSprite* shown = gauge->GetSpriteSurface().GetSprite();
        if (!shown || !shown->shown)
            return 0;
        // The bar is cut by its texture coordinates, so corner 3 less corner 0 gives the shown
        // width in pixels; rounding absorbs float error.
        return int(std::lround(shown->texCoords[3].u - shown->texCoords[0].u));
    }
};

TEST_F(PlainPartMeters, GaugesKeepTheirFractionAndAreaAsGiven)
{
    // Both gauge kinds have their functions in the same order, so one body tests both by offset:
    // first + 3 is 684 for one and 693 for the other.
    for (const int first : {681, 690}) {
        const int kind = first == 681 ? 20 : 21;
        ASSERT_EQ(Call(first, {I(3), S("bg"), I(1)}), Result::Bool(true));
        EXPECT_EQ(Call(73, {I(3), I(1)}), Result::Int(kind));
        EXPECT_EQ(Call(first + 1, {I(3), I(1)}), Result::Text("bg"));
        // The failed load logs; the capture keeps that out of the test's output, and its text is
        // dropped.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Call(first, {I(3), S("nothing"), I(1)}), Result::Bool(false));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Call(first + 1, {I(3), I(1)}), Result::Text("bg")) << "the name stays";

        // The second round finds 100 again although the first left 50 in the same part and state:
        // a gauge of the other kind starts with its own defaults.
        EXPECT_EQ(Call(first + 3, {I(3), I(1)}), Result::Float(100.0f));
        EXPECT_EQ(Call(first + 2, {I(3), F(50.0f), F(200.0f), I(1)}), Result::Bool(true));
        EXPECT_EQ(Call(first + 3, {I(3), I(1)}), Result::Float(50.0f));
        EXPECT_EQ(Call(first + 4, {I(3), I(1)}), Result::Float(200.0f));
        Call(first + 5, {I(3), B(true), I(1)});
        EXPECT_EQ(Call(first + 6, {I(3), I(1)}), Result::Bool(true));

        EXPECT_EQ(Call(first + 7, {I(3), I(-1), I(-2), I(30), I(-4), I(1)}), Result::Bool(true));
        EXPECT_EQ(IntsThrough(first + 8, {I(3)}, 4, {I(1)}), (std::vector<int>{-1, -2, 30, -4}))
            << "negative values are kept";
        // Part 0 and state -1 are refused, with 0 from the getter and false from the setter.
        EXPECT_EQ(Call(first + 3, {I(0), I(1)}), Result::Float(0.0f));
        EXPECT_EQ(Call(first + 2, {I(3), F(1.0f), F(1.0f), I(-1)}), Result::Bool(false));
    }
    // The CG's area refuses what the gauge's keeps.
    Call(637, {I(3), I(1), I(1), I(1), I(1), I(1)});
    // Refused as a whole: the four ones set just before stay, and even the valid 30 is not taken
    // over.
    Call(637, {I(3), I(-1), I(-2), I(30), I(-4), I(1)});
    EXPECT_EQ(IntsThrough(638, {I(3)}, 4, {I(1)}), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(PlainPartMeters, AFractionThatIsNotANumberHidesOrShowsTheWholeBar)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(Call(681, {I(4), S("bg"), I(1)}), Result::Bool(true));
    struct SCase {
        float numerator, denominator;
        int width;
    };
    // The whole bar is 100 wide, so 50 / 100 shows 50. A numerator that is NaN or negative hides
    // the bar; a denominator that is NaN or zero shows it whole.
    for (const SCase& c : {SCase{50.0f, 100.0f, 50}, SCase{nan, 100.0f, 0}, SCase{50.0f, nan, 100},
                           SCase{50.0f, 0.0f, 100}, SCase{-5.0f, 100.0f, 0}}) {
        ASSERT_EQ(Call(683, {I(4), F(c.numerator), F(c.denominator), I(1)}), Result::Bool(true));
        EXPECT_EQ(ShownBarWidth(4), c.width) << c.numerator << " / " << c.denominator;
    }
    Call(683, {I(4), F(nan), F(100.0f), I(1)});
    // NaN is unequal to itself, so the answer cannot be compared with an expected Result. The
    // float's bits are copied out of the value and tested instead.
    const Result read = Call(684, {I(4), I(1)});
    EXPECT_EQ(read.type, 11);
    float value = 0.0f;
    std::memcpy(&value, &read.value, sizeof value);
    EXPECT_TRUE(std::isnan(value)) << "read back as given";
}

TEST_F(PlainPartMeters, NumeralsRebuildSwitchTypesAndKeepTheirSettings)
{
    // Twelve widths of "bg": the cells of digits 0 to 9, minus and comma.
    std::vector<tarnvm::CHLLArg> linked{I(5), S("bg")};
    for (int i = 0; i < 12; ++i)
        linked.push_back(I(i + 1));
    linked.push_back(I(1));
    ASSERT_EQ(Call(701, linked), Result::Bool(true));
    EXPECT_EQ(Call(718, {I(5), I(1)}), Result::Int(1));
    EXPECT_EQ(IntsThrough(702, {I(5)}, 12, {I(1)}), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(Call(707, {I(5), I(42), I(1)}), Result::Bool(true));
    ASSERT_EQ(Numeral(5, 1).GetGlyphCount(), 2);
    // Digit d has the cell width d + 1, so the 4 of 42 gives 5 and the 2 gives 3.
    EXPECT_EQ(Numeral(5, 1).GetGlyph(0).GetWidth(), 5);
    EXPECT_EQ(Numeral(5, 1).GetGlyph(1).GetWidth(), 3);
    // Cleared so that a change seen afterwards can come from nothing but the repeated call.
    Numeral(5, 1).ClearChanged();
    EXPECT_EQ(Call(707, {I(5), I(42), I(1)}), Result::Bool(true));
    EXPECT_TRUE(Numeral(5, 1).IsChanged()) << "the value shown is rebuilt too";
    EXPECT_EQ(Call(708, {I(5), I(1)}), Result::Int(42));

    // Display types: out-of-range ones are ignored.
    for (const auto& [type, expected] : {std::pair{3, 1}, std::pair{-1, 1}, std::pair{2, 2}, std::pair{1, 1}}) {
        // The state starts at type 1, so 3 and -1 must leave it there. The last row returns it to
        // 1, which makes the 2 expected after the next font call that call's own doing.
        Call(717, {I(5), I(type), I(1)});
        EXPECT_EQ(Call(718, {I(5), I(1)}), Result::Int(expected)) << type;
    }
    // Setting the font switches to type 2. The colour 300 reads back as 255 and -1 as 0.
    Call(703, {I(5), I(0), I(20), I(300), I(0), I(-1), F(1.0f), I(1), I(2), I(3), F(0.0f), I(1)});
    EXPECT_EQ(Call(718, {I(5), I(1)}), Result::Int(2));
    EXPECT_EQ(FontThrough(704, 5, 1), (std::vector<float>{0, 20, 255, 0, 0, 1.0f, 1, 2, 3, 0.0f}));
    // No CG is named "n0" to "n11": each glyph built is logged and left
    // empty.
    testing::internal::CaptureStderr();
    ASSERT_EQ(Call(699, {I(5), S("n%d"), I(1)}), Result::Bool(true));
    Call(703, {I(5), I(0), I(20), I(300), I(0), I(-1), F(1.0f), I(1), I(2), I(3), F(0.0f), I(1)});
    EXPECT_EQ(Call(718, {I(5), I(1)}), Result::Int(2));
    // The name is already "n%d" here, yet the call must do its work again: the font call in
    // between had moved the state to type 2.
    ASSERT_EQ(Call(699, {I(5), S("n%d"), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(718, {I(5), I(1)}), Result::Int(0)) << "the same name goes back to type 0";

    struct SPair {
        unsigned set, get;
        tarnvm::CHLLArg value;
        Result answer;
    };
    // Each row sets a value and reads it through the getter one number higher. A negative value
    // given to 713 becomes 0, while 4 is kept.
    for (const SPair& row : {SPair{705, 706, B(true), Result::Bool(true)}, SPair{709, 710, B(true), Result::Bool(true)},
                             SPair{711, 712, I(3), Result::Int(3)}, SPair{713, 714, I(-3), Result::Int(0)},
                             SPair{713, 714, I(4), Result::Int(4)}, SPair{719, 720, B(false), Result::Bool(false)}}) {
        Call(row.set, {I(5), row.value, I(1)});
        EXPECT_EQ(Call(row.get, {I(5), I(1)}), row.answer) << row.set;
    }
    EXPECT_EQ(Call(715, {I(5), I(-1), I(0), I(10), I(10), I(1)}), Result::Bool(true));
    EXPECT_EQ(IntsThrough(716, {I(5)}, 4, {I(1)}), (std::vector<int>{-1, 0, 10, 10}));
    EXPECT_EQ(Call(700, {I(5), I(1)}), Result::Text("n%d"));
    testing::internal::GetCapturedStderr();

    // A state of another kind reads the fresh numeral's widths.
    ASSERT_EQ(Call(633, {I(5), S("bg"), I(0), I(2)}), Result::Bool(true));
    // Asking a CG state for widths answers twelve zeros. With state 7 the references still hold
    // the -9 they had before the call.
    EXPECT_EQ(IntsThrough(702, {I(5)}, 12, {I(2)}), std::vector<int>(12, 0));
    EXPECT_EQ(IntsThrough(702, {I(5)}, 12, {I(7)}), std::vector<int>(12, -9)) << "state 7 writes nothing";
}

// A pattern without exactly one integer conversion cannot name a CG: the
// call still answers true and no glyph is drawn.
TEST_F(PlainPartMeters, ABadPatternDrawsNoGlyph)
{
    // In printf terms these are no integer conversion, two of them, one that writes through a
    // pointer, and one that takes its width from a further argument. A formatter given a single
    // integer would use arguments that are not there.
    for (const char* pattern : {"%s", "n%d%d", "%n", "%*d"}) {
        ASSERT_EQ(Call(699, {I(6), S(pattern), I(1)}), Result::Bool(true)) << pattern;
        // A negative number with four different digits asks for the minus as well as several digit
        // glyphs.
        Call(707, {I(6), I(-1234), I(1)});
        auto& numeral = Numeral(6, 1);
        for (int i = 0; i < numeral.GetGlyphCount(); ++i)
            EXPECT_EQ(numeral.GetGlyph(i).GetSurface(), nullptr) << pattern;
    }
}

} // namespace

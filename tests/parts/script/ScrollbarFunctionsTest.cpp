/*
 * Calls the script's scroll bar functions by number and compares their answers, and the state in
 * the bar's model, with fixed expectations. Each test names the vertical function and Row shifts
 * the number to the orientation under test, so one body covers both sets. Part 5 carries the bar
 * under test, made by the first call that names it. Expected positions run from 0 to total minus
 * visible, and the rate is normally the position's share of that range.
 */
#include "parts/widgets/scrollbar/GUIScrollbarView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>

namespace {

using partsengine::CGUIScrollbarModel;
using partsengine::CGUIScrollbarView;
using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

// Each test runs over both orientations: the vertical rows 263-301 and the
// horizontal ones 39 numbers on.
class ScrollbarFunctions : public WidgetScriptTest, public ::testing::WithParamInterface<unsigned> {
protected:
    // The function of this orientation that does what vertical `row` does.
    unsigned Row(unsigned vertical) const { return vertical - 263 + GetParam(); }
    bool Vertical() const { return GetParam() == 263; }
    // Needs a scroll bar already made on the part by an earlier call, as the view is used at once.
    CGUIScrollbarModel& Model(int number) { return ViewOf<CGUIScrollbarView>(number)->GetModel(); }
    // Position and rate.
    std::pair<int, float> Scroll(int number)
    {
        // The result carries the float as raw bits in its value, so the bits are copied out; a
        // cast would turn the bit pattern into an unrelated whole number.
        const Result rate = Call(Row(276), {I(number)});
        float value = 0;
        std::memcpy(&value, &rate.value, sizeof value);
        return {Call(Row(275), {I(number)}).value, value};
    }
    void Amounts(int number, int total, int visible)
    {
        // The amounts go in by two calls, so for a moment the new total stands against the old
        // visible amount and may pull the position in. Set the position after this, as the tests
        // do.
        Call(Row(268), {I(number), I(total)});
        Call(Row(269), {I(number), I(visible)});
    }
};

TEST_P(ScrollbarFunctions, WidthAndHeightBecomeLengthAndThicknessByTheOrientation)
{
    // Scripts give width before height for both: 16 by 200 upright and 200 by 16 lying must each
    // end as length 200 and thickness 16.
    if (Vertical())
        Call(263, {I(5), I(16), I(200)});
    else
        Call(302, {I(5), I(200), I(16)});
    ASSERT_NE(ViewOf<CGUIScrollbarView>(5), nullptr);
    EXPECT_EQ(ViewOf<CGUIScrollbarView>(5)->IsVertical(), Vertical());
    EXPECT_EQ(Model(5).length, 200);
    EXPECT_EQ(Model(5).width, 16);
}

TEST_P(ScrollbarFunctions, PositionAndRateStayWithinTheRange)
{
    // A fresh bar: total 100, visible 1.
    Call(Row(270), {I(5), I(50)});
    // The range is 100 - 1 = 99, so position 50 gives 50/99 and not 50/100.
    EXPECT_EQ(Scroll(5), std::pair(50, 50.0f / 99.0f));

    Amounts(5, 100, 20);
    EXPECT_EQ(Call(Row(273), {I(5)}), Result::Int(100));
    EXPECT_EQ(Call(Row(274), {I(5)}), Result::Int(20));
    // With 100 and 20 the range is 80: position 500 is cut to 80, rate 0.5 gives 40, and a NaN
    // rate ends at 80 with rate 1.
    const struct {
        unsigned row;
        float value;
        std::pair<int, float> expected;
    } rows[] = {
        {270, 500, {80, 1.0f}}, {270, -3, {0, 0.0f}}, {271, 0.5f, {40, 0.5f}},
        {271, 2.0f, {80, 1.0f}}, {271, -1.0f, {0, 0.0f}}, {271, std::numeric_limits<float>::quiet_NaN(), {80, 1.0f}},
    };
    for (const auto& row : rows) {
        // The table keeps positions as floats too; 500 and -3 convert back to int exactly.
        Call(Row(row.row), {I(5), row.row == 270 ? I(int(row.value)) : F(row.value)});
        EXPECT_EQ(Scroll(5), row.expected) << row.row << " with " << row.value;
    }
    // A range of 81.
    Amounts(5, 100, 19);
    // Half of 81 is 40.5, and the expected position drops the fraction.
    Call(Row(271), {I(5), F(0.5f)});
    EXPECT_EQ(Scroll(5).first, 40);

    // A smaller total moves the position back into the range.
    Amounts(5, 100, 20);
    Call(Row(270), {I(5), I(80)});
    // The range shrinks to 50 - 20 = 30, so position 80 comes down to the new end.
    Call(Row(268), {I(5), I(50)});
    EXPECT_EQ(Scroll(5), std::pair(30, 1.0f));
    // No range: position 0, rate 1.
    for (const int total : {20, 3}) {
        // 20 - 20 is zero and 3 - 20 is negative; both count as no range.
        Call(Row(268), {I(5), I(total)});
        Call(Row(270), {I(5), I(7)});
        EXPECT_EQ(Scroll(5), std::pair(0, 1.0f)) << total;
    }
}

// Amounts from scripts are not checked: the range total - visible of any
// two ints, and the position from a rate, stay within ints.
TEST_P(ScrollbarFunctions, ExtremeAmountsOverflowNothing)
{
    // INT_MAX - (-1) and INT_MAX - INT_MIN do not fit an int and are capped at INT_MAX; INT_MIN -
    // INT_MAX counts as 0; -5 - (-10) is a plain 5.
    const struct {
        int total, visible;
        int range;
    } rows[] = {{INT_MAX, -1, INT_MAX}, {INT_MAX, INT_MIN, INT_MAX}, {INT_MIN, INT_MAX, 0}, {-5, -10, 5}};
    for (const auto& row : rows) {
        Amounts(5, row.total, row.visible);
        Call(Row(270), {I(5), I(INT_MAX)});
        EXPECT_EQ(Scroll(5), std::pair(row.range, 1.0f)) << row.total << ", " << row.visible;
        Call(Row(271), {I(5), F(1.0f)});
        EXPECT_EQ(Scroll(5), std::pair(row.range, 1.0f)) << row.total << ", " << row.visible;
        Call(Row(271), {I(5), F(0.5f)});
        const auto [position, rate] = Scroll(5);
        // Only the bounds are checked, since the exact half of INT_MAX depends on how the
        // arithmetic rounds.
        EXPECT_GE(position, 0);
        EXPECT_LE(position, row.range);
        EXPECT_EQ(rate, 0.5f) << "the rate as given, even without a range";
        Call(Row(270), {I(5), I(INT_MIN)});
        EXPECT_EQ(Scroll(5), std::pair(0, row.range ? 0.0f : 1.0f));
    }
}

// Part 9 is a bar 120 long both ways.
TEST_P(ScrollbarFunctions, ALinkedPartsLengthIsTheAmountWhileItExists)
{
    // Made by the vertical function in both runs; with equal sides, its length is 120 along either
    // axis.
    Call(263, {I(9), I(120), I(120)});
    Amounts(5, 100, 20);
    Call(Row(298), {I(5), I(9)});
    Call(Row(299), {I(5), I(9)});
    EXPECT_EQ(Call(Row(300), {I(5)}), Result::Int(9));
    EXPECT_EQ(Call(Row(301), {I(5)}), Result::Int(9));
    EXPECT_EQ(Call(Row(273), {I(5)}), Result::Int(120));
    EXPECT_EQ(Call(Row(274), {I(5)}), Result::Int(120));
    EXPECT_EQ(Model(5).total, 100) << "the stored amount stays";
    // A link to a number without a part falls back to the stored total, and asking for the amount
    // must not make that part.
    Call(Row(298), {I(5), I(44)});
    EXPECT_EQ(Call(Row(273), {I(5)}), Result::Int(100)) << "no part 44";
    EXPECT_FALSE(Exists(44));
}

TEST_P(ScrollbarFunctions, TheClickStepNeverMarksTheBarChanged)
{
    // This call makes the bar, and making it may set the mark. Once the mark is cleared, the
    // second call with a different step shows the effect of the setter alone.
    Call(Row(272), {I(5), I(7)});
    Model(5).ClearChanged();
    Call(Row(272), {I(5), I(9)});
    EXPECT_FALSE(Model(5).IsChanged());
    EXPECT_EQ(Call(Row(277), {I(5)}), Result::Int(9));
}

TEST_P(ScrollbarFunctions, EachSetterIsReadBackByItsGetter)
{
    // Each text setter is followed directly by its getter. A name built from the setter's number
    // would reveal two pairs sharing one field.
    for (unsigned setter = 278; setter <= 296; setter += 2) {
        const std::string name = "name " + std::to_string(setter);
        Call(Row(setter), {I(5), S(name)});
        EXPECT_EQ(Call(Row(setter + 1), {I(5)}), Result::Text(name)) << Row(setter + 1);
    }
    // Here both setters come before both getters, so 264 pairs with 266 and 265 with 267.
    Call(Row(264), {I(5), I(11)});
    Call(Row(265), {I(5), I(13)});
    EXPECT_EQ(Call(Row(266), {I(5)}), Result::Int(11));
    EXPECT_EQ(Call(Row(267), {I(5)}), Result::Int(13));
}

TEST_P(ScrollbarFunctions, AFunctionOfTheOtherOrientationMakesAFreshBar)
{
    Call(Row(268), {I(5), I(40)});
    // 312 is 273 + 39, the total's getter for the other orientation. It answers the default 100
    // and not the stored 40, because the bar was replaced.
    const unsigned other = Vertical() ? 312 : 273;
    EXPECT_EQ(Call(other, {I(5)}), Result::Int(100));
    EXPECT_EQ(ViewOf<CGUIScrollbarView>(5)->IsVertical(), !Vertical());
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, ScrollbarFunctions, ::testing::Values(263u, 302u),
                         [](const auto& info) { return info.param == 263 ? "Vertical" : "Horizontal"; });

} // namespace

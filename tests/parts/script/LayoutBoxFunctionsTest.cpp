/*
 * Checks the layout box functions by setting type, alignment, wrapping and the four side values
 * from script and reading them back. The alignment is the one value that may read differently from
 * what was given, as it depends on the box's type and wrapping. The other tests also follow the
 * model's changed mark, which should be set by a real change and left alone when the same values
 * are set again.
 */
#include "parts/widgets/layoutbox/GUILayoutBoxView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

namespace {

using partsengine::CGUILayoutBoxView;
using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

class LayoutBoxFunctions : public WidgetScriptTest {
protected:
    // Stored, then the changed mark cleared so a test sees what sets it.
    bool TakeChanged(int number)
    {
        auto& model = ViewOf<CGUILayoutBoxView>(number)->GetModel();
        const bool changed = model.IsChanged();
        model.SetChanged(false);
        return changed;
    }
};

TEST_F(LayoutBoxFunctions, TheAlignmentReadIsTheOneTheBoxArrangesBy)
{
    // Alignments count 1 to 9 along the rows of a 3 x 3 grid. One that the box can't use reads as
    // 1, not as the nearest usable one: a column's 6 gives 1 and not 3. Without wrapping a column
    // loses 4, 5 and 6, and a row loses 2, 5 and 8.
    const struct {
        int type, alignment;
        bool wrap;
        int read;
    } rows[] = {
        // A column is never centred vertically; wrapping keeps the corners.
        {1, 5, false, 1}, {1, 4, false, 1}, {1, 6, false, 1}, {1, 2, false, 2}, {1, 8, false, 8},
        {1, 2, true, 1},  {1, 8, true, 1},  {1, 3, true, 3},  {1, 9, true, 9},
        // A row is never centred horizontally.
        {2, 4, false, 4}, {2, 4, true, 1}, {2, 6, true, 1}, {2, 5, false, 1}, {2, 2, false, 1},
        {2, 8, false, 1}, {2, 7, true, 7},
        // A free box keeps what is stored.
        {0, 5, false, 5}, {0, 2, true, 2},
    };
    int number = 10;
    for (const auto& row : rows) {
        ++number;
        Call(473, {I(number), I(row.type)});
        Call(480, {I(number), I(row.alignment)});
        Call(475, {I(number), B(row.wrap), F(120)});
        // Read after all three setters, since type, alignment and wrapping each have a say in the
        // answer.
        EXPECT_EQ(Call(481, {I(number)}), Result::Int(row.read))
            << "type " << row.type << ", alignment " << row.alignment << ", wrap " << row.wrap;
    }
    EXPECT_EQ(Call(481, {I(0)}), Result::Int(1)) << "no box";
    EXPECT_FALSE(Exists(0));
}

TEST_F(LayoutBoxFunctions, WrappingStoresBothValuesWhenEitherDiffers)
{
    // The call makes the box, and TakeChanged then drops the mark it starts with, so the first
    // step can show that passing the defaults sets none.
    Call(474, {I(5)});
    TakeChanged(5);
    // Each step is compared with the one before: the second changes only the flag, the third only
    // the size, and the fifth repeats the fourth. The size 10 is stored even though wrapping is
    // off.
    const struct {
        bool allowed;
        float size;
        bool changes;
    } steps[] = {
        {false, 200, false}, // the defaults
        {true, 200, true},
        {true, 64.5f, true},
        {false, 10, true},
        {false, 10, false},
    };
    for (const auto& step : steps) {
        Call(475, {I(5), B(step.allowed), F(step.size)});
        EXPECT_EQ(Call(476, {I(5)}), Result::Bool(step.allowed));
        EXPECT_EQ(Call(477, {I(5)}), Result::Float(step.size));
        EXPECT_EQ(TakeChanged(5), step.changes) << step.allowed << " " << step.size;
    }
}

TEST_F(LayoutBoxFunctions, TheOtherSettingsReadBackAndMarkOnlyChanges)
{
    Call(473, {I(5), I(2)});
    Call(478, {I(5), B(true)});
    // Four different values in the order top, bottom, left, right, so that readers mixed up
    // between sides would show.
    Call(482, {I(5), I(1), I(2), I(3), I(4)});
    EXPECT_EQ(Call(474, {I(5)}), Result::Int(2));
    EXPECT_EQ(Call(479, {I(5)}), Result::Bool(true));
    EXPECT_EQ(Call(483, {I(5)}), Result::Int(1)) << "top";
    EXPECT_EQ(Call(484, {I(5)}), Result::Int(2)) << "bottom";
    EXPECT_EQ(Call(485, {I(5)}), Result::Int(3)) << "left";
    EXPECT_EQ(Call(486, {I(5)}), Result::Int(4)) << "right";
    TakeChanged(5);
    Call(473, {I(5), I(2)});
    Call(478, {I(5), B(true)});
    // The alignment was not set before; no mark here means a new box already stores 1.
    Call(480, {I(5), I(1)});
    Call(482, {I(5), I(1), I(2), I(3), I(4)});
    EXPECT_FALSE(TakeChanged(5));
    // Only the right side differs, 4 to 5, which must be enough to set the mark.
    Call(482, {I(5), I(1), I(2), I(3), I(5)});
    EXPECT_TRUE(TakeChanged(5));
}

} // namespace

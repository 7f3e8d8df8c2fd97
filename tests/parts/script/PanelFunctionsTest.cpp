/*
 * Calls the panel's script functions by number and checks what they store, partly through the
 * script getters and partly in the panel's model. A setter on a number not used before in a test
 * gives it a panel, so no test needs setup of its own. The changed mark on the model is cleared
 * once by hand, so that the calls after it show which of them set it again.
 */
#include "parts/widgets/panel/GUIPanelView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using partsengine::CGUIPanelModel;
using partsengine::CGUIPanelView;
using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

class PanelFunctions : public WidgetScriptTest {
protected:
    // The view is used without a null check, so a panel setter must have run on the number first.
    CGUIPanelModel& Model(int number) { return ViewOf<CGUIPanelView>(number)->GetModel(); }
};

TEST_F(PanelFunctions, AFadeBelowOneIsStoredAsNone)
{
    const struct {
        int given, stored;
    } rows[] = {{-5, 0}, {0, 0}, {1, 1}, {12, 12}, {INT_MIN, 0}, {INT_MAX, INT_MAX}};
    for (const auto& row : rows) {
        for (unsigned side = 0; side < 4; ++side) {
            // Setters 575 to 578 and getters 579 to 582 keep the same side order: side 2 is set by
            // 577 and read by 581.
            Call(575 + side, {I(5), I(row.given)});
            EXPECT_EQ(Call(579 + side, {I(5)}), Result::Int(row.stored)) << "side " << side << ": " << row.given;
        }
    }
    // The rows follow the sides in order: top, bottom, left, right.
    for (unsigned side = 0; side < 4; ++side)
        Call(575 + side, {I(6), I(10 + int(side))});
    EXPECT_EQ(Model(6).GetAlphaGradation(CGUIPanelModel::kTop), 10);
    EXPECT_EQ(Model(6).GetAlphaGradation(CGUIPanelModel::kBottom), 11);
    EXPECT_EQ(Model(6).GetAlphaGradation(CGUIPanelModel::kLeft), 12);
    EXPECT_EQ(Model(6).GetAlphaGradation(CGUIPanelModel::kRight), 13);
}

TEST_F(PanelFunctions, SizeAndColourAreStoredAndMarkedOnlyWhenTheyDiffer)
{
    Call(569, {I(5), I(50), I(40)});
    Call(570, {I(5), I(255), I(1), I(2), I(128)});
    EXPECT_EQ(Model(5).GetWidth(), 50);
    EXPECT_EQ(Model(5).GetHeight(), 40);
    const int channels[] = {255, 1, 2, 128};
    for (unsigned channel = 0; channel < 4; ++channel)
        EXPECT_EQ(Call(571 + channel, {I(5)}), Result::Int(channels[channel])) << channel;
    // From here the calls repeat stored values, and the fade of 0 equals the one never set, so the
    // mark must stay clear until alpha goes from 128 to 127.
    Model(5).SetChanged(false);
    Call(569, {I(5), I(50), I(40)});
    Call(570, {I(5), I(255), I(1), I(2), I(128)});
    Call(575, {I(5), I(0)});
    EXPECT_FALSE(Model(5).IsChanged());
    Call(570, {I(5), I(255), I(1), I(2), I(127)});
    EXPECT_TRUE(Model(5).IsChanged());
    // The step of 5 at 574 jumps to 579, past the fade setters 575 to 578.
    for (unsigned getter = 571; getter <= 582; getter += getter == 574 ? 5 : 1)
        EXPECT_EQ(Call(getter, {I(0)}), Result::Int(0)) << "no panel: " << getter;
}

// One picture is at most 8192 x 8192 in area: a size beyond it leaves the
// panel as it was (the call answers nothing).
TEST_F(PanelFunctions, ASizeBeyondOnePicturesAreaIsNotTaken)
{
    Call(569, {I(5), I(50), I(40)});
    // The refused sizes come first because they expect the 50 x 40 set above, which the accepted
    // size replaces. 8193 x 8193 is 67,125,249, just over the limit of 67,108,864.
    const struct {
        int width, height;
        bool taken;
    } rows[] = {{16384, 16384, false}, {8193, 8193, false}, {8192, 8192, true}};
    for (const auto& row : rows) {
        Call(569, {I(5), I(row.width), I(row.height)});
        EXPECT_EQ(Model(5).GetWidth(), row.taken ? row.width : 50) << row.width << " x " << row.height;
        EXPECT_EQ(Model(5).GetHeight(), row.taken ? row.height : 40) << row.width << " x " << row.height;
    }
}

} // namespace

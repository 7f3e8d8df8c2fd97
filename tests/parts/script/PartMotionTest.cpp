#include "parts/core/GUIComponent.h"
#include "parts/core/GUIScene.h"
#include "parts/core/PartsMotion.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using partsengine::CGUIModel;
using partsscripttest::Result;

// "walk": frames 10 to 39, row i at x 10 i, y 100 - i, alpha 200 and the
// scale growing from 1 by 0.1 a row; "still": one row at frame 0.
class PartMotion : public partsscripttest::PartsScriptTest {
protected:
    void Configure(testsupport::CPartsFrameFixture::SOptions& options) override
    {
        std::string ex = "Ｅ＿パーツモーション\n* walk (int Frame, float PosX, float PosY, float ScaleX, int Alpha)\n{\n";
        for (int i = 0; i < 30; ++i)
            ex += std::to_string(10 + i) + ", " + std::to_string(10 * i) + ", " + std::to_string(100 - i) + ", " +
                  std::to_string(1.0 + 0.1 * i) + ", 200;\n";
        ex += "}\n* still (int Frame, float PosX)\n{\n0, 7;\n}\n";
        options.mainEX = ex;
    }

    const CGUIModel& Model(int number) { return Engine().GetMainScene().GetComponent(number)->GetModel(); }
};

TEST_F(PartMotion, StartAndEndFramesComeFromTheMotionsRows)
{
    EXPECT_EQ(Call(201, {S("walk")}), Result::Int(10));
    EXPECT_EQ(Call(202, {S("walk")}), Result::Int(40));
    EXPECT_EQ(Call(201, {S("still")}), Result::Int(0));
    EXPECT_EQ(Call(202, {S("still")}), Result::Int(1));
    EXPECT_EQ(Call(201, {S("run")}), Result::Int(0));
    EXPECT_EQ(Call(202, {S("run")}), Result::Int(0));
}

// The frame is the time over the frame length; before the first frame, at
// no frame rate and past the end the motion holds its ends, and between
// two rows it blends them.
TEST_F(PartMotion, APartTakesTheMotionAtTheTimeAsTheEnginesSamplerGivesIt)
{
    const struct {
        int time;
        int fps;
        float x;
    } cases[] = {
        {1550, 30, 290.0f}, // frame 46.5, past the last row
        {1000, 15, 50.0f},  // frame 15, row 5
        {1550, 15, 132.5f}, // frame 23.25, between rows 13 and 14
        {300, 30, 0.0f},    // frame 9, before the first
        {1550, 0, 0.0f},
        {1550, -5, 0.0f},
    };
    const partsengine::CPartsMotionData& walk = Engine().GetMotions().at("walk");
    int number = 20;
    for (const auto& c : cases) {
        CGUIModel expected = Model(number);
        walk.Apply(c.time, static_cast<float>(c.fps), &expected);
        Call(200, {I(number), S("walk"), I(c.time), I(c.fps)});
        const CGUIModel& model = Model(number);
        EXPECT_NEAR(model.x, c.x, 1e-3) << c.time << " ms at " << c.fps;
        EXPECT_EQ(model.x, expected.x) << c.time << " ms at " << c.fps;
        EXPECT_EQ(model.y, expected.y);
        EXPECT_EQ(model.scaleX, expected.scaleX);
        EXPECT_EQ(model.alpha, 200);
        ++number;
    }
    EXPECT_NEAR(Model(22).y, 86.75f, 1e-3);
    EXPECT_NEAR(Model(22).scaleX, 2.325f, 1e-3);
}

TEST_F(PartMotion, AnUnknownMotionLeavesThePartAndNumbersBelowOneMakeNothing)
{
    Call(76, {I(5), F(3.0f), F(4.0f)});
    Call(200, {I(5), S("run"), I(100), I(30)});
    EXPECT_EQ(Model(5).x, 3.0f);
    EXPECT_EQ(Model(5).alpha, 255);
    Call(200, {I(0), S("walk"), I(100), I(30)});
    EXPECT_FALSE(Exists(0));
}

} // namespace

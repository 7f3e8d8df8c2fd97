#include "data/exfile/EXReaderCreators.h"
#include "parts/core/GUIModel.h"
#include "parts/core/PartsMotion.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using partsengine::CGUIModel;
using partsengine::CPartsMotionMap;

class PartsMotion : public ::testing::Test {
protected:
    void SetUp() override { ::testing::internal::CaptureStderr(); }
    void TearDown() override
    {
        ::testing::internal::GetCapturedStderr();
        if (m_reader)
            m_reader->Release();
    }

    // Loads EX text (UTF-8) as the main data and reads its motions.
    bool LoadText(const std::string& utf8)
    {
        const std::string text = platform::Utf8ToCp932(utf8);
        m_reader = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()),
                                          static_cast<int>(text.size()));
        EXPECT_NE(m_reader, nullptr);
        return partsengine::LoadPartsMotions(m_reader, motions);
    }

    // The developer log since the last call (the terminal gets UTF-8).
    std::string Log()
    {
        const std::string log = ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        return log;
    }

    // Lets the next LoadText start from nothing.
    void ResetData()
    {
        if (m_reader)
            m_reader->Release();
        m_reader = nullptr;
        motions.clear();
    }

    CPartsMotionMap motions;

private:
    IEXReader* m_reader = nullptr;
};

// A motion tree of one table named "m" with these columns and rows.
std::string Tree(const std::string& columns, const std::string& rows)
{
    return "Ｅ＿パーツモーション\n* m (" + columns + ")\n{\n" + rows + "}\n";
}

TEST_F(PartsMotion, FramesMayStartLaterAndEarlierTimesGiveTheFirstKeyframe)
{
    ASSERT_TRUE(LoadText(Tree("int Frame, float PosX, int Alpha, int OriginType",
                              "10, 5.0, 300, 2;\n11, 15.0, -20, 7;\n12, 25.5, 100, 3;\n")));
    const partsengine::CPartsMotionData& motion = motions.at("m");
    EXPECT_EQ(motion.GetFirstFrame(), 10);
    ASSERT_EQ(motion.GetFrames().size(), 3u);

    CGUIModel model;
    model.SetZ(9);
    motion.Apply(0, 30.0f, &model);
    EXPECT_EQ(model.x, 5.0f);
    EXPECT_EQ(model.alpha, 255);  // 300 applies as 255
    EXPECT_EQ(model.originMode, 2);
    EXPECT_EQ(model.GetZ(), 9);         // not a motion's property
    EXPECT_EQ(model.scaleX, 1.0f); // the column's default
    // Frame 11 exactly: the keyframe unchanged.
    motion.Apply(1100, 10.0f, &model);
    EXPECT_EQ(model.x, 15.0f);
    EXPECT_EQ(model.alpha, 0);
    EXPECT_EQ(model.originMode, 7);
    // Past the end: the last keyframe.
    motion.Apply(100000, 10.0f, &model);
    EXPECT_EQ(model.x, 25.5f);
}

TEST_F(PartsMotion, TimeBetweenKeyframesBlendsThem)
{
    std::string rows;
    for (int frame = 0; frame < 48; ++frame)
        rows += std::to_string(frame) + ", " + std::to_string(frame * 10) + ".0, " + std::to_string(frame * 3) +
                ", " + std::to_string(frame) + ";\n";
    ASSERT_TRUE(LoadText(Tree("int Frame, float ScaleX, int MulColorR, int ReverseTB", rows)));
    CGUIModel model;
    // 1550 ms at 30 frames per second is frame 46.5.
    motions.at("m").Apply(1550, 30.0f, &model);
    EXPECT_NEAR(model.scaleX, 465.0f, 0.01f);
    EXPECT_EQ(model.multiplyColor.r, 139);  // int(138 + 3 x 0.5), truncated
    EXPECT_TRUE(model.verticalFlip);         // modes come from the earlier keyframe
}

TEST_F(PartsMotion, FrameNumbersMustRiseByOneFromZeroOrAbove)
{
    EXPECT_FALSE(LoadText(Tree("int Frame", "0;\n1;\n3;\n")));
    EXPECT_EQ(Log(), "【パーツモーション】フレーム指定が不正です。フレームは１ずつ増やしてください。\n"
                     "【パーツモーション】読み込みに失敗しました m\n");
    ResetData();
    EXPECT_FALSE(LoadText(Tree("int Frame", "-1;\n0;\n")));
    EXPECT_EQ(Log(), "【パーツモーション】０フレーム以下の指定データがあります\n"
                     "【パーツモーション】読み込みに失敗しました m\n");
    ResetData();
    // Without a frame column every row lacks its frame.
    EXPECT_FALSE(LoadText(Tree("float PosX", "1.0;\n")));
    EXPECT_NE(Log().find("０フレーム以下"), std::string::npos);
    ResetData();
    EXPECT_TRUE(LoadText(Tree("int Frame", "0;\n1;\n")));
    EXPECT_EQ(Log(), "");
}

TEST_F(PartsMotion, AFailedMotionStopsTheLoadAndKeepsTheOnesBefore)
{
    EXPECT_FALSE(LoadText("Ｅ＿パーツモーション\n* a (int Frame, float PosY)\n{\n0, 1.0;\n}\n"
                          "* b (int Frame)\n{\n5;\n7;\n}\n* c (int Frame)\n{\n0;\n}\n"));
    EXPECT_EQ(motions.size(), 1u);
    EXPECT_EQ(motions.count("a"), 1u);
}

TEST_F(PartsMotion, MissingDataAndEmptyMotions)
{
    EXPECT_FALSE(partsengine::LoadPartsMotions(nullptr, motions));
    // Without the tree there is nothing to read, and that is fine.
    EXPECT_TRUE(LoadText("other = 1\n"));
    EXPECT_TRUE(motions.empty());
    ResetData();
    // A child that is no table reads as a motion without keyframes, and
    // applying one changes nothing.
    ASSERT_TRUE(LoadText("Ｅ＿パーツモーション\n* m = 5\n"));
    ASSERT_TRUE(motions.at("m").GetFrames().empty());
    CGUIModel model;
    model.x = 3.0f;
    motions.at("m").Apply(500, 30.0f, &model);
    EXPECT_EQ(model.x, 3.0f);
    motions.at("m").Apply(500, 30.0f, nullptr);
}

TEST_F(PartsMotion, FramePositionsThatAreNoFrameHoldAtTheEnds)
{
    ASSERT_TRUE(LoadText(Tree("int Frame, float PosX", "0, 1.0;\n1, 2.0;\n2, 3.0;\n")));
    const partsengine::CPartsMotionData& motion = motions.at("m");
    struct SCase {
        int time;
        float fps;
        float x;
    };
    const SCase cases[] = {
        {1000, 0.0f, 1.0f},        // no frames per second: no time passes
        {1000, -30.0f, 1.0f},
        {-50, 30.0f, 1.0f},        // before the first frame: not extrapolated
        {INT_MAX, 1e9f, 3.0f},     // a position beyond the int range
        {INT_MIN, 1e9f, 1.0f},
        {50, 10.0f, 1.5f},
    };
    for (const SCase& c : cases) {
        CGUIModel model;
        motion.Apply(c.time, c.fps, &model);
        EXPECT_FLOAT_EQ(model.x, c.x) << c.time << " at " << c.fps;
    }
}

TEST(PartsMotionFrames, BlendsTruncateAndTakeTheirModesFromTheFirst)
{
    partsengine::SPartsMotionFrame a;
    partsengine::SPartsMotionFrame b;
    a.areaWidth = 10;
    b.areaWidth = 13;
    a.addColorG = 0;
    b.addColorG = -9;
    a.drawFilterType = 1;
    b.drawFilterType = 2;
    b.textureFilterType = 0;
    a.angleZ = 0.0f;
    b.angleZ = 90.0f;
    partsengine::SPartsMotionFrame out;
    partsengine::InterpolateMotionFrames(out, a, 0.5f, b);
    EXPECT_EQ(out.areaWidth, 11);
    EXPECT_EQ(out.addColorG, -4);  // towards zero
    EXPECT_EQ(out.drawFilterType, 1);
    EXPECT_EQ(out.textureFilterType, 1);
    EXPECT_EQ(out.angleZ, 45.0f);

    CGUIModel model;
    out.mulColorB = 400;
    out.addColorR = -3;
    out.reverseLR = 5;
    partsengine::ApplyMotionFrame(out, model);
    EXPECT_EQ(model.multiplyColor.b, 255);
    EXPECT_EQ(model.addColor.r, 0);
    EXPECT_TRUE(model.horizontalFlip);
    EXPECT_EQ(model.displayArea.width, 11);
    EXPECT_EQ(model.rotationZ, 45.0f);
}

} // namespace

/*
 * Checks the script functions that place, colour, clip and hit-test a part, calling them by number
 * and reading back through getters, references or the engine's main scene. Many tests run a table
 * of rows, and where a row makes a part it gets a part number of its own, so that nothing left by
 * an earlier row can answer for it. Tests that need a picture load one with 633, whose last
 * argument is the state it goes to. Where the view is asked for corners or hits, function 12 runs
 * after the settings and before the question.
 */
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIScene.h"
#include "parts/core/GUIView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

namespace {

using partsscripttest::PartsScriptTest;
using partsscripttest::Result;

// Getters of a number below 1 answer their row's no-part value and create
// nothing; the same getters of a free number make a plain part and answer
// its defaults.
TEST_F(PartsScriptTest, GettersAnswerTheirNoPartValueBelowOneAndTheDefaultOfANewPart)
{
    const struct {
        unsigned function;
        Result noPart;
        Result fresh;
    } rows[] = {
        {67, Result::Bool(false), Result::Bool(true)},       {71, Result::Bool(false), Result::Bool(true)},
        {78, Result::Float(0.0f), Result::Float(0.0f)},      {80, Result::Int(0), Result::Int(0)},
        {93, Result::Bool(false), Result::Bool(false)},      {95, Result::Int(1), Result::Int(1)},
        {100, Result::Bool(false), Result::Bool(true)},      {102, Result::Bool(false), Result::Bool(true)},
        {108, Result::Int(0), Result::Int(255)},             {114, Result::Int(0), Result::Int(255)},
        {116, Result::Int(0), Result::Int(255)},             {121, Result::Float(0.0f), Result::Float(1.0f)},
        {146, Result::Int(-1), Result::Int(0)},              {148, Result::Int(0), Result::Int(0)},
        {158, Result::Int(1), Result::Int(1)},               {160, Result::Int(0), Result::Int(0)},
    };
    // A getter makes the part it is asked about, so each row needs a number not used yet; a shared
    // one would be fresh only for the first row.
    int number = 5;
    for (const auto& row : rows) {
        EXPECT_EQ(Call(row.function, {I(0)}), row.noPart) << row.function;
        EXPECT_EQ(Call(row.function, {I(-3)}), row.noPart) << row.function;
        ASSERT_FALSE(Exists(number));
        EXPECT_EQ(Call(row.function, {I(number)}), row.fresh) << row.function;
        EXPECT_TRUE(Exists(number)) << row.function;
        ++number;
    }
    EXPECT_FALSE(Exists(0));
    EXPECT_EQ(Call(73, {I(0), I(1)}), Result::Int(-1));
    EXPECT_EQ(Call(73, {I(40), I(1)}), Result::Int(17)) << "a free number becomes a plain part showing CGs";
}

TEST_F(PartsScriptTest, SettersStoreWhatTheirRowsSay)
{
    // Colour and alpha values are clamped to 0 to 255, so 109 with -1, 128, 999 reads back as 0,
    // 128, 255. The origin mode set by 94 is stored unchecked: 42 comes back as 42.
    const struct {
        unsigned setter;
        std::vector<float> values; // after the part; ints where the row takes ints
        unsigned getter;
        Result expected;
    } rows[] = {
        {107, {300}, 108, Result::Int(255)},
        {107, {-5}, 108, Result::Int(0)},
        {109, {-1, 128, 999}, 110, Result::Int(0)},
        {109, {-1, 128, 999}, 111, Result::Int(128)},
        {109, {-1, 128, 999}, 112, Result::Int(255)},
        {113, {7, 300, -2}, 115, Result::Int(255)},
        {113, {7, 300, -2}, 116, Result::Int(0)},
        {94, {42}, 95, Result::Int(42)},
        {77, {-12}, 80, Result::Int(-12)},
        {117, {9}, 118, Result::Int(9)},
        {140, {1, 2, 3, 4}, 143, Result::Int(3)},
        {140, {1, 2, 3, 4}, 144, Result::Int(4)},
    };
    int number = 10;
    for (const auto& row : rows) {
        std::vector<tarnvm::CHLLArg> arguments{I(number)};
        // The table holds floats, but these setters take ints, so each value is turned back before
        // the call. The values are small whole numbers, which a float holds exactly.
        for (const float value : row.values)
            arguments.push_back(I(static_cast<int>(value)));
        EXPECT_EQ(Call(row.setter, arguments), Result::Void()) << row.setter;
        EXPECT_EQ(Call(row.getter, {I(number)}), row.expected) << row.setter << " read by " << row.getter;
        ++number;
    }
    // Floats as they are; positions too when the part reads them as rates.
    Engine().GetMainScene().GetComponent(50)->EditModel().positionsAreRates = true;
    Call(76, {I(50), F(0.25f), F(1.5f)});
    EXPECT_EQ(Call(78, {I(50)}), Result::Float(0.25f));
    EXPECT_EQ(Call(79, {I(50)}), Result::Float(1.5f));
    Call(125, {I(50), F(-33.5f)});
    EXPECT_EQ(Call(128, {I(50)}), Result::Float(-33.5f));
    Call(65, {I(50), I(1234)});
    EXPECT_EQ(Engine().GetMainScene().GetPartUserValue(50), 1234);
    // Setters below 1 do nothing and create nothing.
    for (const unsigned setter : {65u, 76u, 99u, 107u, 131u, 145u})
        EXPECT_EQ(Call(setter, {I(0), I(1), I(1), I(1), I(1)}), Result::Void()) << setter;
    EXPECT_FALSE(Exists(0));
}

TEST_F(PartsScriptTest, TheClipAreaSwitchesOnOnlyWhenItsRectangleChanges)
{
    // Storing a new rectangle also turns clipping on, with no call to 129.
    Call(131, {I(3), I(1), I(2), I(30), I(40)});
    EXPECT_EQ(Call(130, {I(3)}), Result::Bool(true));
    // Turning clipping off keeps the rectangle. The repeated 131 therefore finds no difference and
    // does not turn it on again, while a height of 41 in place of 40 does.
    Call(129, {I(3), B(false)});
    Call(131, {I(3), I(1), I(2), I(30), I(40)});
    EXPECT_EQ(Call(130, {I(3)}), Result::Bool(false)) << "the same rectangle leaves it off";
    Call(131, {I(3), I(1), I(2), I(30), I(41)});
    EXPECT_EQ(Call(130, {I(3)}), Result::Bool(true));
    EXPECT_EQ(Call(135, {I(3)}), Result::Int(41));
}

TEST_F(PartsScriptTest, TheSceneCountsEachPartsUseOfAnAlphaClipperOnce)
{
    // A reference to the scene's own counts, so each check below sees the effect of the calls
    // before it.
    const partsengine::CAlphaClipperManager& clippers =
        Engine().GetMainScene().GetStack().GetList().GetAlphaClippers();
    // The second call names the clipper that part 3 already uses, so the count stays at 1.
    Call(145, {I(3), I(7)});
    Call(145, {I(3), I(7)});
    EXPECT_EQ(clippers.GetCount(7), 1);
    Call(145, {I(4), I(7)});
    EXPECT_EQ(clippers.GetCount(7), 2);
    // Clipper 0 stands for none: part 3 lets go of 7, and the count drops from 2 to 1.
    Call(145, {I(3), I(0)});
    EXPECT_EQ(clippers.GetCount(7), 1);
    EXPECT_EQ(Call(146, {I(3)}), Result::Int(0));
    // Changing from one clipper to another releases the old one and counts the new one, so 7 falls
    // to 0 as 8 rises to 1.
    Call(145, {I(4), I(8)});
    EXPECT_EQ(clippers.GetCount(7), 0);
    EXPECT_EQ(clippers.GetCount(8), 1);
}

// A parts-state image may hold any use count: using and letting go of a
// clipper whose stored count is at either end wraps round, not overflows.
TEST(AlphaClipperManager, StoredCountsAtTheEndsWrapRound)
{
    fileimage::CFileImageMaker maker;
    // The image starts with the number of entries, followed by a clipper number and its use count
    // for each. The 3 must match the pairs written below.
    maker.WriteInt32(3);
    for (const auto& [number, count] : {std::pair{7, INT_MIN}, std::pair{8, INT_MAX}, std::pair{9, 2}}) {
        maker.WriteInt32(number);
        maker.WriteInt32(count);
    }
    // The reader is given pointers into the maker's buffer, so the maker has to live until the
    // load is done.
    fileimage::CFileImageAnalyser reader(maker.GetData(), maker.GetData() + maker.GetSize());
    partsengine::CAlphaClipperManager clippers;
    ASSERT_TRUE(clippers.Load(reader));
    // One below INT_MIN becomes INT_MAX and one above INT_MAX becomes INT_MIN. Plain signed
    // arithmetic would be undefined there, so the counting must not rely on it. Clipper 9 is the
    // ordinary case, 2 down to 1.
    clippers.ReleaseUse(7);
    clippers.AddUse(8);
    clippers.ReleaseUse(9);
    EXPECT_EQ(clippers.GetCount(7), INT_MAX);
    EXPECT_EQ(clippers.GetCount(8), INT_MIN);
    EXPECT_EQ(clippers.GetCount(9), 1);
}

// Clippers are part numbers the script may point at each other; a part
// whose clippers lead back to itself is missed, not tested forever.
TEST_F(PartsScriptTest, ClippersThatClipEachOtherMissTheHitTest)
{
    // The three parts share one picture and one position, so the point 20, 20 lies inside each of
    // them and a miss can come only from the clippers.
    for (const int number : {3, 4, 5}) {
        ASSERT_EQ(Call(633, {I(number), S("bg"), I(0), I(1)}), Result::Bool(true));
        Call(76, {I(number), F(10.0f), F(10.0f)});
    }
    // Part 3 is clipped by 4 and 4 by 5, which has no clipper, so the chain ends there.
    Call(145, {I(3), I(4)});
    Call(145, {I(4), I(5)});
    Call(12, {I(0), I(0), B(false), F(1.0f), F(1.0f)});
    partsengine::CGUIView* view = Engine().GetMainScene().GetComponent(3)->GetView();
    EXPECT_TRUE(view->HitTest(20, 20, 1)) << "a chain that ends hits";
    // This closes the ring 3, 4, 5 and back to 3. Function 12 runs again so that the view is asked
    // with the new clipper in place.
    Call(145, {I(5), I(3)});
    Call(12, {I(0), I(0), B(false), F(1.0f), F(1.0f)});
    EXPECT_FALSE(view->HitTest(20, 20, 1));
    EXPECT_FALSE(Engine().GetMainScene().GetComponent(4)->GetView()->HitTest(20, 20, 1));
    // The ring is left standing: the engine's end releases it.
}

// The part's rectangle for the state's size (a 100 x 50 CG) lies where the
// origin mode puts it around the part's position, in view pixels.
TEST_F(PartsScriptTest, OriginModesPlaceTheRectangleAroundThePosition)
{
    ASSERT_EQ(Call(633, {I(3), S("bg"), I(0), I(1)}), Result::Bool(true));
    Call(76, {I(3), F(200.0f), F(100.0f)});
    // Left and top are offsets from the position 200, 100. Mode 5 centres the picture, so its left
    // edge is 200 - 50 = 150 and its top 100 - 25 = 75; mode 9 puts the bottom right corner on the
    // position. Modes 0 and 12 place it as mode 1 does.
    const struct {
        int mode;
        float left, top;
    } modes[] = {{1, 0, 0}, {5, -50, -25}, {9, -100, -50}, {0, 0, 0}, {12, 0, 0}};
    for (const auto& m : modes) {
        Call(94, {I(3), I(m.mode)});
        Call(12, {I(0), I(0), B(false), F(1.0f), F(1.0f)});
        // Function 86 writes eight floats through references. They start at -1, which no row
        // expects, so one left unwritten is noticed.
        std::vector<std::int32_t> corners;
        std::vector<tarnvm::CHLLArg> arguments{I(3)};
        for (int i = 0; i < 8; ++i) {
            corners.push_back(m_caller.NewFloat(-1.0f));
            arguments.push_back(m_caller.RefFloat(corners.back()));
        }
        arguments.push_back(I(1));
        Call(86, arguments);
        // The corners come as x, y pairs in the order top left, top right, bottom left, bottom
        // right.
        const float expected[8] = {200 + m.left, 100 + m.top, 300 + m.left, 100 + m.top,
                                   200 + m.left, 150 + m.top, 300 + m.left, 150 + m.top};
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(m_caller.FloatOf(corners[std::size_t(i)]), expected[i], 1e-3) << "mode " << m.mode << " " << i;
        // 88 and 89 must give exactly the x and y of the top left corner that 86 wrote, in mode 9
        // 100 and 50.
        EXPECT_EQ(Call(88, {I(3), I(1)}), Result::Float(m_caller.FloatOf(corners[0])));
        EXPECT_EQ(Call(89, {I(3), I(1)}), Result::Float(m_caller.FloatOf(corners[1])));
    }
    const std::int32_t width = m_caller.NewInt(-1);
    const std::int32_t height = m_caller.NewInt(-1);
    Call(96, {I(3), m_caller.RefInt(width), m_caller.RefInt(height), I(1)});
    EXPECT_EQ(m_caller.IntOf(width), 100);
    EXPECT_EQ(m_caller.IntOf(height), 50);
    EXPECT_EQ(Call(97, {I(3), I(2)}), Result::Int(0)) << "an empty state has no size";
}

TEST_F(PartsScriptTest, AnEmptyStateFallsBackUnlessTheLookIsHeld)
{
    ASSERT_EQ(Call(633, {I(3), S("bg"), I(0), I(1)}), Result::Bool(true));
    // State 3 is asked for but empty, so the search goes down past the empty state 2 to state 1.
    Call(90, {I(3), I(3)});
    EXPECT_EQ(Call(91, {I(3)}), Result::Int(1)) << "neither 3 nor 2 has a picture";
    // With a picture in state 2, the same request for 3 now stops there.
    ASSERT_EQ(Call(633, {I(3), S("small"), I(0), I(2)}), Result::Bool(true));
    Call(90, {I(3), I(3)});
    EXPECT_EQ(Call(91, {I(3)}), Result::Int(2));
    Call(92, {I(3), B(true)});
    EXPECT_EQ(Call(93, {I(3)}), Result::Bool(true));
    // State 1 has a picture and could be shown, so only the hold keeps the part at state 2.
    Call(90, {I(3), I(1)});
    EXPECT_EQ(Call(91, {I(3)}), Result::Int(2)) << "a held look changes nothing";
}

TEST_F(PartsScriptTest, StatesOutsideTheFourTouchNothing)
{
    // State 4 is already outside, as are the negative ones. The expected results are the ones a
    // call gives when it has nothing to answer from.
    const struct {
        unsigned function;
        std::vector<tarnvm::CHLLArg> after; // the arguments after the part
        Result expected;
    } rows[] = {
        {73, {I(4)}, Result::Int(-1)},       {88, {I(-1)}, Result::Float(0.0f)}, {90, {I(7)}, Result::Void()},
        {97, {I(4)}, Result::Int(0)},        {636, {I(4)}, Result::Int(0)},      {788, {I(-2)}, Result::Bool(false)},
        {637, {I(0), I(0), I(5), I(5), I(4)}, Result::Bool(false)},
        {72, {I(17), I(4)}, Result::Void()},
    };
    // All rows share part 9, which works only while no call makes it. Checking after each call
    // ties a failure to the row that caused it.
    for (const auto& row : rows) {
        std::vector<tarnvm::CHLLArg> arguments{I(9)};
        arguments.insert(arguments.end(), row.after.begin(), row.after.end());
        EXPECT_EQ(Call(row.function, arguments), row.expected) << row.function;
        EXPECT_FALSE(Exists(9)) << row.function;
    }
    // The picture name is one that loads elsewhere in these tests, so the state alone makes 633
    // answer false, and no part may be left behind.
    EXPECT_EQ(Call(633, {I(9), S("bg"), I(0), I(4)}), Result::Bool(false));
    EXPECT_FALSE(Exists(9));
}

} // namespace

// The engine utilities of the library: the busy test, a part's hit test,
// the system scene's reset and settings, the engine's own numbers and the
// rectangle a part draws.
#include "parts/core/GUIComponentList.h"
#include "parts/core/ViewCreators.h"
#include "tests/parts/core/TestWidget.h"
#include "tests/parts/script/PartsScriptFixture.h"
#include "tests/parts/sprites/construction/ConstructionFixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using partsscripttest::PartsScriptTest;
using partsscripttest::Result;
using EngineUtilities = PartsScriptTest;

TEST_F(EngineUtilities, TheEngineIsBusyWhileWorkIsPending)
{
    EXPECT_EQ(Call(789), Result::Bool(false));
    std::atomic<bool> started{false}, go{false};
    constructiontest::HoldWorker(Engine().GetConstructionSurfaceMaker(), started, go);
    EXPECT_EQ(Call(789), Result::Bool(true));
    go = true;
    Engine().GetConstructionSurfaceMaker().GetWorker().WaitAll();
    EXPECT_EQ(Call(789), Result::Bool(false));
}

// Numbers of the engine's own allocator: the lowest free from 1, apart from
// the scene's part numbers; releasing a number not held changes nothing.
TEST_F(EngineUtilities, EngineNumbersAreTheLowestFreeFromOne)
{
    EXPECT_EQ(Call(795), Result::Int(1));
    EXPECT_EQ(Call(795), Result::Int(2));
    EXPECT_EQ(Call(796, {I(1)}), Result::Void());
    EXPECT_EQ(Call(795), Result::Int(1)) << "the released lower number is the lowest free again";
    for (int unheld : {0, -5, 50, 999999999})
        Call(796, {I(unheld)});
    EXPECT_EQ(Call(795), Result::Int(3));
    EXPECT_FALSE(Exists(1));
    EXPECT_FALSE(Exists(3));
}

// The extent of the drawn corners, in view pixels, each truncated toward
// zero; zeros where nothing is drawn, and no part is made for a number
// without one.
TEST_F(EngineUtilities, TheDrawnRectangleOfAPartIsTruncatedTowardZero)
{
    ASSERT_EQ(Call(633, {I(3), S("bg"), I(0), I(1)}), Result::Bool(true));
    Call(76, {I(3), F(200.0f), F(100.0f)});
    ASSERT_EQ(Call(633, {I(4), S("bg"), I(0), I(1)}), Result::Bool(true));
    Call(76, {I(4), F(-40.0f), F(-20.0f)});
    Call(119, {I(4), F(0.333f)});
    Call(120, {I(4), F(0.333f)});
    Call(12, {I(0), I(0), B(false), F(1.0f), F(1.0f)});
    const struct {
        int part, state;
        std::array<int, 4> rect; // top, bottom, left, right
    } cases[] = {
        {3, 1, {100, 150, 200, 300}},
        {4, 1, {-20, -3, -40, -6}}, // corners at y -3.35 and x -6.7
        {3, 2, {0, 0, 0, 0}},       // an empty state draws nothing
        {3, 7, {0, 0, 0, 0}},
        {9, 1, {0, 0, 0, 0}},
        {0, 1, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> out;
        std::vector<tarnvm::CHLLArg> arguments{I(c.part)};
        for (int i = 0; i < 4; ++i) {
            out.push_back(m_caller.NewInt(-9));
            arguments.push_back(m_caller.RefInt(out.back()));
        }
        arguments.push_back(I(c.state));
        EXPECT_EQ(Call(803, arguments), Result::Void());
        const std::array<int, 4> rect = {m_caller.IntOf(out[0]), m_caller.IntOf(out[1]), m_caller.IntOf(out[2]),
                                         m_caller.IntOf(out[3])};
        EXPECT_EQ(rect, c.rect) << "part " << c.part << " state " << c.state;
    }
    EXPECT_FALSE(Exists(9));
}

partstest::CTestWidget* g_widget = nullptr;

// The hit test asks the part's own view in the state given, and a widget
// stays the widget it was.
TEST_F(EngineUtilities, AHitTestAsksThePartsOwnViewAndKeepsItsKind)
{
    ASSERT_EQ(Call(633, {I(3), S("bg"), I(0), I(1)}), Result::Bool(true));
    Call(76, {I(3), F(200.0f), F(100.0f)});
    Call(12, {I(0), I(0), B(false), F(1.0f), F(1.0f)});
    const struct {
        int part, x, y, state;
        bool hit;
    } cases[] = {
        {3, 250, 120, 1, true},  {3, 200, 100, 1, true},   {3, 199, 120, 1, false},
        {3, 250, 151, 1, false}, {3, 250, 120, 4, false},  {3, 250, 120, -1, false},
        {0, 250, 120, 1, false}, {20, 250, 120, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call(791, {I(c.part), I(c.x), I(c.y), I(c.state)}), Result::Bool(c.hit))
            << c.part << " at (" << c.x << ", " << c.y << ") state " << c.state;
    EXPECT_TRUE(Exists(20)) << "a free number is made a part";

    partsengine::RegisterViewCreator(5, [](const partsengine::CLLPartsFactory*, partsengine::CGUIComponentList*,
                                           partsengine::CGUIComponent*) -> partsengine::CGUIView* {
        return g_widget = new partstest::CTestWidget(5);
    });
    partsengine::CGUIComponent* part = Engine().GetMainScene().GetComponent(6);
    part->SetType(5, 1);
    partsengine::RegisterViewCreator(5, nullptr);
    ASSERT_NE(g_widget, nullptr);
    g_widget->hitLeft = 10;
    g_widget->hitTop = 10;
    g_widget->hitRight = 20;
    g_widget->hitBottom = 20;
    EXPECT_EQ(Call(791, {I(6), I(15), I(15), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(791, {I(6), I(25), I(15), I(1)}), Result::Bool(false));
    EXPECT_EQ(g_widget->hitTests, 2);
    EXPECT_EQ(part->GetViewKind(), 5);
    EXPECT_EQ(part->GetView(), g_widget);
    g_widget = nullptr;
}

// 794 shows or hides a part of the system scene only; 793 colours no plain
// part and makes none; 792 puts an empty system scene in place of the old
// one and leaves the main scene alone.
TEST_F(EngineUtilities, TheSystemScenesPartsAreShownAndTheSceneIsReset)
{
    partsengine::CGUIComponent* system = Engine().GetSystemScene().GetComponent(30);
    ASSERT_NE(system, nullptr);
    Call(794, {I(30), B(false)});
    EXPECT_FALSE(system->GetModel().shown);
    Call(794, {I(30), B(true)});
    EXPECT_TRUE(system->GetModel().shown);
    for (int number : {31, 0, -1})
        EXPECT_EQ(Call(794, {I(number), B(false)}), Result::Void());
    EXPECT_EQ(Call(793, {I(30), I(255), I(0), I(0), I(7)}), Result::Void());
    EXPECT_EQ(Engine().FindSystemScenePart(31), nullptr);
    EXPECT_FALSE(Exists(30));
    EXPECT_FALSE(Exists(31));

    Call(65, {I(3), I(41)});
    EXPECT_EQ(Call(792), Result::Void());
    EXPECT_EQ(Engine().FindSystemScenePart(30), nullptr);
    EXPECT_NE(Engine().GetSystemScene().GetStack().GetBaseController(), nullptr);
    EXPECT_EQ(Engine().GetMainScene().GetPartUserValue(3), 41) << "the main scene keeps its parts";
    Call(12, {I(16), I(16), B(false), F(1.0f), F(1.0f)});
    EXPECT_NE(Engine().GetSystemScene().GetComponent(30), nullptr);
}

} // namespace

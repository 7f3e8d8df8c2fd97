// Layers: inserting, removing and moving controllers, the engine's view of
// them, blocked access to layer parts and the remembered focus.
#include "parts/core/GUIController.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "tests/parts/core/PartsStackFixture.h"
#include "tests/support/TempFolder.h"

#include <filesystem>

#include <vector>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIControllerStack;

class PartsLayers : public partstest::PartsStackTest {
protected:
    // Stacks controllers until there are count of them, with roots 100,
    // 200, ... and auxiliary parts one above.
    void StackLayers(int count)
    {
        for (int i = Stack().GetControllerCount(); i < count; ++i)
            Stack().InsertController(100 * (i + 1) + 1, 100 * (i + 1), 1000);
    }
    std::vector<int> Roots()
    {
        std::vector<int> roots;
        for (int i = 0; i < Stack().GetControllerCount(); ++i)
            roots.push_back(Stack().GetController(i)->GetRootNumber());
        return roots;
    }
    int CurrentRoot() { return Stack().GetCurrentLayerNumber(); }
};

TEST_F(PartsLayers, InsertionsGoAboveTheCurrentLayerAndBecomeCurrent)
{
    StackLayers(5);
    ASSERT_EQ(Roots(), (std::vector<int>{100, 200, 300, 400, 500}));
    EXPECT_EQ(CurrentRoot(), 500);
    // Current at index 2, then -1 inserts at 3.
    Stack().MoveController(500, 2);
    EXPECT_EQ(Roots(), (std::vector<int>{100, 200, 500, 300, 400}));
    Stack().InsertController(601, 600, -1);
    EXPECT_EQ(Roots(), (std::vector<int>{100, 200, 500, 600, 300, 400}));
    EXPECT_EQ(CurrentRoot(), 600);
    Stack().InsertControllerAbove(701, 700, 100);
    EXPECT_EQ(Roots(), (std::vector<int>{100, 700, 200, 500, 600, 300, 400}));
    EXPECT_EQ(CurrentRoot(), 700);
    // New parts hang under the current layer's root.
    EXPECT_EQ(Part(5)->GetModel().parentNumber, 700);
    EXPECT_TRUE(Part(700)->IsLayerRoot());
}

TEST_F(PartsLayers, RemovalsAndMovesFollowTheirIndexRules)
{
    StackLayers(3);
    Part(7)->EditModel().userValue = 70;
    Part(8)->EditModel().userValue = 80;
    ASSERT_TRUE(Part(7)->GetTreeUnit().InsertChild(0, 8));
    std::vector<int> values{1, 2};
    // The current layer (index 2) with its parts' user values.
    Stack().RemoveControllerAt(values, -1);
    EXPECT_EQ(values, (std::vector<int>{70, 80}));
    EXPECT_EQ(Roots(), (std::vector<int>{100, 200}));
    EXPECT_EQ(List().FindComponent(7), nullptr);
    EXPECT_EQ(List().FindComponent(300), nullptr);
    EXPECT_EQ(CurrentRoot(), 200);

    // Removing the current one at index 0 makes the new index 0 current.
    Stack().MoveController(200, 0);
    ASSERT_EQ(Roots(), (std::vector<int>{200, 100}));
    Stack().RemoveController(values, 200);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(Roots(), std::vector<int>{100});
    EXPECT_EQ(CurrentRoot(), 100);
    // The last one stays.
    Stack().RemoveControllerAt(values, 0);
    EXPECT_EQ(Roots(), std::vector<int>{100});

    // Moving from index 1 to position 3 lands at 2; to 1 does nothing; an
    // unknown root does nothing.
    StackLayers(4);
    ASSERT_EQ(Roots(), (std::vector<int>{100, 200, 300, 400}));
    Stack().MoveController(200, 3);
    EXPECT_EQ(Roots(), (std::vector<int>{100, 300, 200, 400}));
    Stack().MoveController(300, 1);
    Stack().MoveController(999, 0);
    EXPECT_EQ(Roots(), (std::vector<int>{100, 300, 200, 400}));
    Stack().MoveController(400, -5);
    EXPECT_EQ(Roots(), (std::vector<int>{400, 100, 300, 200}));
}

TEST_F(PartsLayers, LayerPartsAreBlockedWithTheLogLine)
{
    Part(1);
    const int root = Stack().GetController(0)->GetRootNumber();
    bool blocked = false;
    const std::string log = Logged([&] { blocked = Stack().IsAccessBlocked(root); });
    EXPECT_TRUE(blocked);
    EXPECT_EQ(log, "パーツアクセスをブロックしました【" + std::to_string(root) +
                       "】\n  このパーツはシステムでロックしています\n");
    EXPECT_EQ(Logged([&] { blocked = Stack().IsAccessBlocked(1); }), "");
    EXPECT_FALSE(blocked);
    // A number without a part is not blocked, and no part is made.
    EXPECT_FALSE(Stack().IsAccessBlocked(424242));
    EXPECT_EQ(List().FindComponent(424242), nullptr);
}

TEST_F(PartsLayers, ADeletedPartIsForgottenAsTheFocusedPart)
{
    CGUIComponent* part = Part(1);
    partsengine::CGUIController* layer = Stack().GetController(0);
    part->GetView()->SetFocused(true);
    Stack().Update(16, 16, false, 1, 1);
    ASSERT_EQ(layer->GetFocusedPart(), part);
    EXPECT_EQ(Stack().GetFocusedPartNumber(), 1);
    // The view no longer says so, but the layer still remembers the part.
    part->GetView()->SetFocused(false);
    List().DeleteComponent(1);
    EXPECT_EQ(layer->GetFocusedPart(), nullptr);
    Stack().Update(16, 16, false, 1, 1);
    EXPECT_EQ(Stack().GetFocusedPartNumber(), 0);
}

TEST_F(PartsLayers, TheEngineAnswersControllerNumbersOfTheMainScene)
{
    partsengine::CGUIEngine engine;
    EXPECT_EQ(engine.GetControllerNumber(0), -1);
    EXPECT_EQ(engine.GetControllerNumber(99), -1);
    CGUIControllerStack& stack = engine.GetMainScene().GetStack();
    for (int i = 1; i <= 3; ++i)
        stack.InsertController(100 * i + 1, 100 * i, i - 1);
    EXPECT_EQ(engine.GetControllerNumber(99), 300);
    EXPECT_EQ(engine.GetControllerNumber(0), 100);
    stack.MoveController(300, 1);
    EXPECT_EQ(engine.GetControllerNumber(-1), 300);
    EXPECT_EQ(engine.IndexOfController(300), 1);
    EXPECT_EQ(engine.IndexOfController(5), -1);
    // Lookups of missing parts answer without making any.
    EXPECT_EQ(engine.GetMainScene().GetPartUserValue(42), -1);
    EXPECT_FALSE(engine.GetMainScene().PartExists(42));
    engine.SetPartUserValue(42, 9);
    EXPECT_EQ(engine.GetMainScene().GetPartUserValue(42), 9);
    int box[4] = {1, 1, 1, 1};
    engine.GetPartBoundingRect(43, box[0], box[1], box[2], box[3], 1);
    EXPECT_EQ(box[0] | box[1] | box[2] | box[3], 0);
    EXPECT_FALSE(engine.GetMainScene().PartExists(43));
    // Without a window there is no screen to shrink: nothing is written.
    testsupport::CTempFolder folder;
    const std::string name = folder.Engine() + "\\thumb.qnt";
    EXPECT_FALSE(engine.GetMainScene().CaptureThumbnail(name, 0));
    EXPECT_FALSE(std::filesystem::exists(folder.HostPath("thumb.qnt")));
}

} // namespace

// Part numbers, pages and the parts' trees inside one scene's layers.
#include "parts/core/GUIController.h"
#include "parts/core/KeptChildren.h"
#include "parts/core/MakeGUIComponent.h"
#include "parts/core/PartsList.h"
#include "tests/parts/core/PartsStackFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIComponentList;
using partsengine::CPartsList;

using PartsTree = partstest::PartsStackTest;

TEST_F(PartsTree, NumbersLiveInPagesOfTenThousandAndBadNumbersMakeNothing)
{
    const std::size_t pages = List().GetPageCount();
    EXPECT_EQ(Part(0), nullptr);
    EXPECT_EQ(Part(-5), nullptr);
    EXPECT_EQ(List().GetPageCount(), pages);

    CGUIComponent* last = Part(9999);
    CGUIComponent* first = Part(10000);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(List().FindPage(9999)->GetBaseNumber(), 0);
    EXPECT_EQ(List().FindPage(10000)->GetBaseNumber(), 10000);
    EXPECT_NE(List().FindPage(9999), List().FindPage(10000));

    // The same number is the same part until it is deleted; then a fresh
    // plain part takes it.
    EXPECT_EQ(Part(9999), last);
    last->EditModel().userValue = 7;
    ASSERT_TRUE(List().DeleteComponent(9999));
    EXPECT_FALSE(List().DeleteComponent(9999));
    EXPECT_EQ(List().FindComponent(9999), nullptr);
    CGUIComponent* again = Part(9999);
    EXPECT_EQ(again->GetModel().userValue, -1);
    EXPECT_EQ(again->GetViewKind(), 16);
    EXPECT_EQ(again->GetKind(1), 17);
}

TEST_F(PartsTree, TheListsOwnNumbersAreNeverHandedOutWhileTheirPartLives)
{
    // A fresh stack: the base layer took the first two of its own numbers.
    const int taken = CGUIComponentList::kFirstOwnNumber + 5;
    ASSERT_NE(Part(taken), nullptr);
    std::vector<int> handed;
    for (int i = 0; i < 6; ++i)
        handed.push_back(List().GetNumberAllocator().Allocate());
    EXPECT_EQ(std::count(handed.begin(), handed.end(), taken), 0);
    List().DeleteComponent(taken);
    EXPECT_EQ(List().GetNumberAllocator().Allocate(), taken);
}

TEST_F(PartsTree, AFreshStackHasItsBaseLayerAndTheFirstPartMakesAStackedOne)
{
    partsengine::CGUIController* base = Stack().GetBaseController();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetRootNumber(), 1000010000);
    EXPECT_EQ(base->GetAuxiliaryPart()->GetNumber(), 1000010001);
    EXPECT_TRUE(base->GetRoot()->IsSystemPart());
    EXPECT_TRUE(base->GetRoot()->IsLayerRoot());
    EXPECT_EQ(Stack().GetControllerCount(), 0);

    CGUIComponent* part = Part(1);
    ASSERT_EQ(Stack().GetControllerCount(), 1);
    partsengine::CGUIController* layer = Stack().GetController(0);
    EXPECT_EQ(layer->GetRootNumber(), 1000010002);
    EXPECT_EQ(layer->GetAuxiliaryPart()->GetNumber(), 1000010003);
    EXPECT_EQ(part->GetModel().parentNumber, 1000010002);
    EXPECT_EQ(layer->GetRoot()->GetModel().GetChildNumbers(), std::vector<int>{1});
    // The layer parts hang nowhere.
    EXPECT_EQ(layer->GetAuxiliaryPart()->GetModel().parentNumber, 0);
}

TEST_F(PartsTree, CyclesAndLayerRootsAreRefusedAndChangeNothing)
{
    Part(1);
    Part(3);
    ASSERT_TRUE(Part(1)->GetTreeUnit().InsertChild(99, 3));
    const struct {
        int parent;
        int child;
        const char* message;
    } cases[] = {
        {5, 5, "子 5 -> 5 親"},
        {3, 1, "子 1 -> 3 -> 1 親"},
    };
    for (const auto& c : cases) {
        Part(c.parent);
        const int oldParent = Part(c.child)->GetModel().parentNumber;
        bool added = true;
        const std::string log = Logged([&] { added = Part(c.parent)->GetTreeUnit().AddChild(c.child); });
        EXPECT_FALSE(added) << c.message;
        EXPECT_NE(log.find("パーツの親子関係に循環が発生しました。\n" + std::string(c.message)), std::string::npos)
            << log;
        EXPECT_EQ(Part(c.child)->GetModel().parentNumber, oldParent);
    }
    // A loop longer than the steps kept in place is found all the same.
    std::string path = "子 20";
    for (int n = 20; n < 60; ++n)
        ASSERT_TRUE(Part(n)->GetTreeUnit().InsertChild(0, n + 1));
    for (int n = 60; n >= 20; --n)
        path += " -> " + std::to_string(n);
    bool closed = true;
    const std::string loop = Logged([&] { closed = Part(60)->GetTreeUnit().AddChild(20); });
    EXPECT_FALSE(closed);
    EXPECT_NE(loop.find(path + " 親"), std::string::npos) << loop;
    // A layer root is never a child, and nothing is said about it.
    const int root = Stack().GetBaseController()->GetRootNumber();
    bool added = true;
    EXPECT_EQ(Logged([&] { added = Part(1)->GetTreeUnit().AddChild(root); }), "");
    EXPECT_FALSE(added);
    // Number 0 is refused with the invalid-number text.
    EXPECT_NE(Logged([&] { added = Part(1)->GetTreeUnit().AddChild(0); }).find("無効なパーツ番号【 0 】です"),
              std::string::npos);
    EXPECT_FALSE(added);
}

int DepthOf(const CGUIComponent* part)
{
    int depth = 0;
    for (const CGUIComponent* p = part->GetParent(); p; p = p->GetParent())
        ++depth;
    return depth;
}

TEST_F(PartsTree, LinksInAChainStopAtTheDeepestLevel)
{
    constexpr int kMax = partsengine::CGUIComponentTreeUnit::kMaxTreeDepth;
    // Chains a few links past the bound: every link beyond it is refused.
    constexpr int kChain = kMax + 10;
    // Top down: each part takes the next one as its child. New parts hang
    // under the layer root (depth 1), so the chain stops at part kMax.
    const std::string log = Logged([&] {
        for (int n = 1; n < kChain; ++n)
            Part(n)->GetTreeUnit().InsertChild(0, n + 1);
        // Bottom up: each part takes the chain built so far.
        for (int n = 2 * kChain; n > kChain + 1; --n)
            Part(n - 1)->GetTreeUnit().InsertChild(0, n);
    });
    // "パーツの親子関係が深すぎます（256 階層まで）"
    EXPECT_NE(log.find("パーツの親子関係が深すぎます（" + std::to_string(kMax) + " 階層まで）\n子 " +
                       std::to_string(kMax + 1) + " 親 " + std::to_string(kMax)),
              std::string::npos);
    EXPECT_EQ(DepthOf(Part(kMax)), kMax);
    EXPECT_EQ(DepthOf(Part(kMax + 1)), 1);
    int deepest = 0;
    for (int n = 1; n <= 2 * kChain; ++n)
        deepest = std::max(deepest, DepthOf(Part(n)));
    EXPECT_EQ(deepest, kMax);
    // The walks of a frame and of a layer's end go down every level.
    Stack().Update(16, 16, false, 1, 1);
    std::vector<int> values;
    Stack().GetTopController()->GetRoot()->CollectUserValues(values);
    EXPECT_EQ(values.size(), std::size_t(2 * kChain));
}

TEST_F(PartsTree, InsertPositionsBelowOneGoFirstAndTheCountAppends)
{
    CGUIComponent* parent = Part(10);
    for (int n : {11, 12})
        ASSERT_TRUE(parent->GetTreeUnit().InsertChild(99, n));
    const struct {
        int position;
        int number;
        std::vector<int> children;
    } cases[] = {
        {0, 13, {13, 11, 12}},
        {-3, 14, {14, 13, 11, 12}},
        {4, 15, {14, 13, 11, 12, 15}},
        // A child inserted again moves.
        {1, 12, {14, 12, 13, 11, 15}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(parent->GetTreeUnit().InsertChild(c.position, c.number));
        EXPECT_EQ(parent->GetModel().GetChildNumbers(), c.children) << c.position;
        EXPECT_EQ(Part(c.number)->GetModel().parentNumber, 10);
    }
}

// The children a walk keeps are the list's parts for the numbers as they
// are after every write to the numbers, between two refreshes as well as
// across them.
TEST_F(PartsTree, KeptChildrenFollowEveryWriteOfTheChildNumbers)
{
    CGUIComponent* parent = Part(10);
    for (int n : {11, 12, 13, 14, 15})
        ASSERT_NE(Part(n), nullptr);
    for (int n : {11, 12, 13})
        ASSERT_TRUE(parent->GetTreeUnit().InsertChild(99, n));
    partsengine::CGUIModel assigned = parent->GetModel();
    assigned.EditChildNumbers() = {15, 12};
    const std::vector<std::int32_t>& numbers = parent->GetModel().GetChildNumbers();
    const struct {
        const char* write;
        std::function<void()> apply;
    } writes[] = {
        {"none", [] {}},
        {"append", [&] { parent->EditModel().AppendChildNumber(14); }},
        {"remove", [&] { parent->EditModel().RemoveChildNumber(11); }},
        {"move", [&] { parent->EditModel().MoveChildNumber(14, 0); }},
        {"edit in place", [&] { parent->EditModel().EditChildNumbers()[1] = 15; }},
        {"model assigned", [&] { parent->EditModel() = assigned; }},
    };
    partsengine::CKeptChildren kept;
    const auto expectListParts = [&](const char* write) {
        for (std::size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(kept.At(List(), numbers, i), List().FindComponent(numbers[i])) << write << " " << i;
    };
    for (const auto& w : writes) {
        kept.Refresh(List(), numbers);
        expectListParts(w.write);
        w.apply();
        expectListParts(w.write);
    }
    kept.Refresh(List(), numbers);
    expectListParts("last");
}

TEST_F(PartsTree, ADeletedPartsChildrenGoToTheLayerRootInOrder)
{
    CGUIComponent* parent = Part(1);
    Part(2);
    for (int n : {5, 3, 4})
        ASSERT_TRUE(parent->GetTreeUnit().InsertChild(99, n));
    CGUIComponent* root = Stack().GetController(0)->GetRoot();
    EXPECT_EQ(root->GetModel().GetChildNumbers(), (std::vector<int>{1, 2}));
    ASSERT_TRUE(List().DeleteComponent(1));
    EXPECT_EQ(root->GetModel().GetChildNumbers(), (std::vector<int>{2, 5, 3, 4}));
    for (int n : {5, 3, 4})
        EXPECT_EQ(Part(n)->GetModel().parentNumber, root->GetNumber());

    // Taken from an ordinary parent a child goes to the root's end; from
    // the root nothing happens.
    ASSERT_TRUE(Part(5)->GetTreeUnit().InsertChild(0, 2));
    Part(5)->GetTreeUnit().RemoveChild(2);
    EXPECT_EQ(root->GetModel().GetChildNumbers(), (std::vector<int>{5, 3, 4, 2}));
    root->GetTreeUnit().RemoveChild(3);
    EXPECT_EQ(root->GetModel().GetChildNumbers(), (std::vector<int>{5, 3, 4, 2}));
}

// Records the order in which a list lets go of its parts.
class CDeletions : public partsengine::IMakeGUIComponent {
public:
    void OnComponentCreated(CGUIComponent*) override {}
    void OnComponentDeleted(CGUIComponent* part) override { numbers.push_back(part->GetNumber()); }
    std::vector<int> numbers;
};

TEST_F(PartsTree, ClearDeletesOrdinaryPartsBeforeLayerParts)
{
    CGUIComponentList list(nullptr, &factory);
    CDeletions deletions;
    list.SetControllerStack(&deletions);
    // 150 and 250 are alone in their blocks of the page, which go with them.
    for (int n : {1, 2, 250, 20000, 150, 3})
        list.GetComponent(n);
    list.GetComponent(2)->SetSystemPart(true);
    list.Clear();
    EXPECT_EQ(deletions.numbers, (std::vector<int>{1, 3, 150, 250, 20000, 2}));
    EXPECT_EQ(list.GetPageCount(), 0u);
    list.SetControllerStack(nullptr);
}

TEST_F(PartsTree, AClearedListLeavesWhatDeletingItsPartsOneByOneWould)
{
    // In both cases 1 holds 2 and 3 and the layer root holds 1 and 4. The
    // layer root keeps its place in the layer and loses every child; a part
    // that outlives the list was handed to the root when its parent went.
    const struct {
        const char* name;
        std::function<void()> before;
        std::function<void(const CGUIComponent& root, CGUIComponent& held)> check;
    } cases[] = {
        {"held by the list alone", [] {},
         [](const CGUIComponent& root, CGUIComponent&) { EXPECT_TRUE(root.GetModel().GetChildNumbers().empty()); }},
        {"a part held elsewhere",
         [this] {
             ASSERT_TRUE(Part(3)->GetTreeUnit().InsertChild(0, 5));
             Part(3)->AddRef();
         },
         [](const CGUIComponent& root, CGUIComponent& held) {
             EXPECT_TRUE(root.GetModel().GetChildNumbers().empty());
             EXPECT_EQ(held.GetModel().parentNumber, root.GetNumber());
             EXPECT_TRUE(held.GetModel().GetChildNumbers().empty());
             held.Release();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_stack.reset();
        m_stack.emplace(&messages, &factory);
        for (int number : {1, 4})
            Part(number);
        for (int number : {2, 3})
            ASSERT_TRUE(Part(1)->GetTreeUnit().InsertChild(99, number));
        CGUIComponent* root = Stack().GetController(0)->GetRoot();
        ASSERT_EQ(root->GetModel().GetChildNumbers(), (std::vector<int>{1, 4}));
        c.before();
        CGUIComponent* held = List().FindComponent(3);
        List().Clear();
        c.check(*root, *held);
    }
}

TEST_F(PartsTree, ZOfAPartWithAMissingParentIsItsOwn)
{
    CGUIComponent* parent = Part(1);
    CGUIComponent* child = Part(2);
    parent->EditModel().SetZ(100);
    child->EditModel().SetZ(5);
    ASSERT_TRUE(parent->GetTreeUnit().InsertChild(0, 2));
    EXPECT_EQ(child->GetAbsoluteZ(), 105);
    child->EditModel().parentNumber = 77;
    EXPECT_EQ(child->GetAbsoluteZ(), 5);
    EXPECT_EQ(child->FindLayerRoot(), nullptr);
}

} // namespace

/*
 * Links parts into a tree through numbered library calls and reads the links back through the same
 * library, so a parent's child list and a child's parent are both checked. The fixture wraps the
 * getters, while the tests call the setters and compare. Links last from call to call within a
 * test, so many steps start from the tree the step before left and cannot be reordered.
 */
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIScene.h"
#include "parts/core/PartsTexts.h"
#include "foundation/usernotice/UserNotice.h"
#include "tests/parts/script/PartsScriptFixture.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"
#include "vm/hllbinder/HLLBinder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using partsscripttest::PartsScriptTest;
using partsscripttest::Result;

class PartTree : public PartsScriptTest {
protected:
    // Takes the count from 170, then asks 172 for each index from 0, so the list keeps the
    // library's own order and a count of 0 gives an empty list.
    std::vector<int> Children(int part)
    {
        std::vector<int> children;
        const int count = Call(170, {I(part)}).value;
        for (int i = 0; i < count; ++i)
            children.push_back(Call(172, {I(part), I(i)}).value);
        return children;
    }
    int Parent(int part) { return Call(164, {I(part)}).value; }
    int LayerRoot() { return Call(6).value; }
};

TEST_F(PartTree, ChildrenAreAddedMovedInsertedAndRemoved)
{
    for (const int child : {2, 3, 4})
        Call(167, {I(1), I(child)});
    EXPECT_EQ(Children(1), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(Parent(3), 1);
    EXPECT_EQ(Call(165, {I(1), I(3)}), Result::Bool(true));
    EXPECT_EQ(Call(165, {I(1), I(9)}), Result::Bool(false));
    EXPECT_EQ(Call(171, {I(1), I(4)}), Result::Int(2));
    EXPECT_EQ(Call(171, {I(1), I(9)}), Result::Int(-1));
    // With three children the indices run from 0 to 2, so -1 and 3 lie just outside, and both
    // answer 0.
    for (const int index : {-1, 3})
        EXPECT_EQ(Call(172, {I(1), I(index)}), Result::Int(0)) << index;

    Call(167, {I(1), I(2)});
    EXPECT_EQ(Children(1), (std::vector<int>{3, 4, 2})) << "an existing child moves to the end";

    // Positions below 1 put the child first, positions past the end last.
    const struct {
        int position;
        int child;
        std::vector<int> after;
    } inserts[] = {
        {0, 5, {5, 3, 4, 2}},
        {100, 6, {5, 3, 4, 2, 6}},
        {-3, 2, {2, 5, 3, 4, 6}},
        {2, 6, {2, 5, 6, 3, 4}},
    };
    // Each row starts from the list the row before left. An existing child is moved, not doubled:
    // the last row takes 6 from the end of {2, 5, 3, 4, 6} and puts it at index 2, giving {2, 5,
    // 6, 3, 4}.
    for (const auto& insert : inserts) {
        Call(168, {I(1), I(insert.position), I(insert.child)});
        EXPECT_EQ(Children(1), insert.after) << insert.position << " " << insert.child;
    }

    // A child that leaves goes to the layer's root.
    Call(169, {I(1), I(5)});
    EXPECT_EQ(Parent(5), LayerRoot());
    EXPECT_EQ(Children(1), (std::vector<int>{2, 6, 3, 4}));
    Call(169, {I(1), I(77)});
    EXPECT_FALSE(Exists(77)) << "removing a number that is no child makes nothing";
    Call(163, {I(3), I(0)});
    EXPECT_EQ(Parent(3), LayerRoot());
    Call(163, {I(3), I(-2)});
    EXPECT_EQ(Parent(3), LayerRoot()) << "a parent below 0 does nothing";
    Call(163, {I(3), I(4)});
    EXPECT_EQ(Parent(3), 4) << "a parent above 0 adds the part as its child";
    EXPECT_EQ(Children(4), (std::vector<int>{3}));
    Call(166, {I(1)});
    EXPECT_EQ(Children(1), std::vector<int>{});
    for (const int child : {2, 6, 4})
        EXPECT_EQ(Parent(child), LayerRoot()) << child;
    EXPECT_EQ(Parent(3), 4) << "a grandchild stays with its parent";
}

TEST_F(PartTree, APartNeverBecomesAChildOfItsOwnDescendantOrOfAnything)
{
    // Builds the chain 1, 2, 3. Each of the three calls after it would close a loop, by adding, by
    // setting a parent or by inserting, and has to leave the chain unchanged.
    Call(167, {I(1), I(2)});
    Call(167, {I(2), I(3)});
    Call(167, {I(3), I(1)});
    Call(163, {I(1), I(3)});
    Call(168, {I(2), I(0), I(1)});
    EXPECT_EQ(Children(1), (std::vector<int>{2}));
    EXPECT_EQ(Children(2), (std::vector<int>{3}));
    EXPECT_EQ(Children(3), std::vector<int>{});
    EXPECT_EQ(Parent(1), LayerRoot());

    // A layer's root is nobody's child.
    const int root = LayerRoot();
    Call(167, {I(1), I(root)});
    EXPECT_EQ(Parent(root), 0);
    EXPECT_EQ(Children(1), (std::vector<int>{2}));
}

TEST_F(PartTree, NumbersBelowOneAnswerTheNoPartValuesAndASystemPartKeepsItsParent)
{
    const struct {
        unsigned function;
        Result expected;
    } rows[] = {
        {164, Result::Int(0)}, {165, Result::Bool(false)}, {170, Result::Int(0)},
        {171, Result::Int(0)}, {172, Result::Int(0)},
    };
    // The second 0 is more than 164 and 170 need, but lets one call serve the five rows. Part 0
    // answers 0 to 171, unlike the -1 a real parent gives for a number that is no child.
    for (const auto& row : rows)
        EXPECT_EQ(Call(row.function, {I(0), I(0)}), row.expected) << row.function;
    for (const unsigned setter : {163u, 166u, 167u, 168u, 169u})
        Call(setter, {I(0), I(4), I(5)});
    EXPECT_FALSE(Exists(4));
    EXPECT_FALSE(Exists(5));

    Call(167, {I(1), I(2)});
    // The flag needs an existing component, which the call above provides. While it is set, asking
    // for the layer's root as parent leaves 2 under 1 and logs its number.
    Engine().GetMainScene().GetComponent(2)->SetSystemPart(true);
    testing::internal::CaptureStderr();
    Call(163, {I(2), I(0)});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Parent(2), 1);
    EXPECT_NE(log.find("【2】"), std::string::npos) << log;
    Engine().GetMainScene().GetComponent(2)->SetSystemPart(false);
}

// The script's error box names the number; nothing is linked or made.
TEST_F(PartTree, AChildNumberBelowOneIsShownInTheMachinesErrorBox)
{
    ASSERT_TRUE(partsengine::RegisterHLLLibrary());
    testsupport::SScriptProgram program;
    program.code = R"(main:
        PUSH 5 PUSH 0 CALLHLL "PartsEngine" "AddPartsChild" void
        CALLHLL "system" "Peek" void
    )";
    program.libraries = R"("system", "PartsEngine")";
    // The frame writes notices to the log; the machine's box is wanted here.
    usernotice::SetNoBoxes(false);
    {
        testsupport::CScriptMachine machine(testsupport::ScriptProgram(program));
        ASSERT_TRUE(machine.Initialize());
        machine.VM().RunUntilMessagePump();
        // "無効なパーツ番号【 0 】です\n"
        const std::vector<std::string> expected{"\x96\xB3\x8C\xF8\x82\xC8\x83p\x81[\x83"
                                                "c\x94\xD4\x8D\x86\x81y 0 \x81z\x82\xC5\x82\xB7\n"};
        // The expected bytes are Shift-JIS. The literal is split before the letter c because a hex
        // escape takes in all hex digits that follow it, and c is one.
        EXPECT_EQ(machine.Reports(), expected);
    }
    // The box setting and the registration outlast the machine, so both are put back by hand once
    // its scope has ended.
    usernotice::SetNoBoxes(true);
    hllbinder::RegisterHLLLibrary("PartsEngine", nullptr);
    EXPECT_EQ(Call(170, {I(5)}), Result::Int(0));
    Call(168, {I(6), I(0), I(-3)});
    EXPECT_EQ(Call(170, {I(6)}), Result::Int(0));
    EXPECT_FALSE(Exists(0));
}

} // namespace

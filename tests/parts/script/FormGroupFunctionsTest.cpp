/*
 * Checks the script functions that keep a form group: table lists holding vertical lists holding
 * form numbers, plus four snap flags per table list. Build fills part 5 through the adding
 * functions and Read copies the whole structure back through the counting and reading ones, so a
 * test can compare nested lists before and after a single call. Snaps reads the flags through
 * script references whose earlier value is chosen by the test.
 */
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

// Part 5 is the group; its forms are plain numbers, as the script keeps
// them.
class FormGroupFunctions : public WidgetScriptTest {
protected:
    using Lists = std::vector<std::vector<std::vector<int>>>;

    // Every table list's vertical lists, read through the library.
    Lists Read()
    {
        // Outer sizes come from the counts 620 and 622, so an empty list appears in the result as
        // an empty vector and is not lost from the comparison.
        Lists lists(std::size_t(Call(620, {I(5)}).value));
        for (int t = 0; t < int(lists.size()); ++t) {
            lists[std::size_t(t)].resize(std::size_t(Call(622, {I(5), I(t)}).value));
            for (int v = 0; v < int(lists[std::size_t(t)].size()); ++v)
                for (int f = 0; f < Call(623, {I(5), I(t), I(v)}).value; ++f)
                    lists[std::size_t(t)][std::size_t(v)].push_back(Call(624, {I(5), I(t), I(v), I(f)}).value);
        }
        return lists;
    }
    // Builds the group from scratch: table lists of vertical lists.
    void Build(const Lists& lists)
    {
        // Works from the top down, because an index has to name an existing list before anything
        // can be added to it. The group must be empty, as the indexes count from 0, and a form may
        // stand in the lists once only, since adding it again moves it.
        for (int t = 0; t < int(lists.size()); ++t) {
            Call(625, {I(5)});
            for (int v = 0; v < int(lists[std::size_t(t)].size()); ++v) {
                Call(627, {I(5), I(t)});
                for (const int form : lists[std::size_t(t)][std::size_t(v)])
                    Call(628, {I(5), I(t), I(v), I(form)});
            }
        }
    }
    // The four flags through references holding `before`.
    std::array<bool, 4> Snaps(int part, int tableList, bool before)
    {
        // The starting value tells a written flag from an untouched one: with true before, four
        // false mean the call wrote them and four true mean it wrote nothing. The variable handles
        // are kept apart from the arguments, which are moved into the call.
        std::vector<std::int32_t> variables;
        std::vector<tarnvm::CHLLArg> arguments{I(part), I(tableList)};
        for (int i = 0; i < 4; ++i) {
            variables.push_back(m_caller.NewBool(before));
            arguments.push_back(m_caller.RefBool(variables.back()));
        }
        Call(621, std::move(arguments));
        std::array<bool, 4> snaps{};
        for (std::size_t i = 0; i < 4; ++i)
            snaps[i] = m_caller.IntOf(variables[i]) != 0;
        return snaps;
    }
};

TEST_F(FormGroupFunctions, AddingAFormMovesItOutOfWhereItWas)
{
    // A bad table list index stops the call before anything moves. Otherwise the form is taken
    // out, lists left empty are dropped, and then the indexes are applied to what remains. With
    // {20}, {22} and form 20 sent to vertical list 0, the first list vanishes, {22} becomes list 0
    // and the result is {22, 20}.
    const struct {
        const char* what;
        Lists before;
        int tableList, verticalList, form;
        Lists after;
    } rows[] = {
        {"between vertical lists", {{{20, 21}, {22}}}, 0, 1, 20, {{{21}, {22, 20}}}},
        {"an emptied vertical list goes", {{{20}, {22}}}, 0, 0, 20, {{{22, 20}}}},
        // The vertical list index, too, names what stands after the removal.
        {"and the index with it", {{{20}, {22}}}, 0, 1, 20, {{{22}}}},
        {"between table lists", {{{20}, {21}}, {{22}}}, 1, 0, 21, {{{20}}, {{22, 21}}}},
        {"a bad vertical list leaves the form in none", {{{20, 21}}}, 0, 3, 21, {{{20}}}},
        {"a bad table list changes nothing", {{{20, 21}}}, 1, 0, 21, {{{20, 21}}}},
        // The form's table list goes with it: the index is read again.
        {"the index now past the end adds nothing", {{{20}}, {{21}}}, 1, 0, 20, {{{21}}}},
        {"the index now names the next table list", {{{20}}, {{21}}}, 0, 0, 20, {{{21, 20}}}},
    };
    for (const auto& row : rows) {
        // Releases the last row's group, as Build adds to whatever is there. The assert after it
        // makes sure the row starts from the layout it states.
        Call(0, {I(5)});
        Build(row.before);
        ASSERT_EQ(Read(), row.before) << row.what;
        Call(628, {I(5), I(row.tableList), I(row.verticalList), I(row.form)});
        EXPECT_EQ(Read(), row.after) << row.what;
    }
}

TEST_F(FormGroupFunctions, SnapsKeepBottomOverTopAndRightOverLeft)
{
    Build({{{20}}, {{21}}});
    // The flags run top, bottom, left, right. When both of a pair are given, the second one stays:
    // four true store as false, true, false, true. A flag given without its opposite is stored as
    // it is.
    const struct {
        bool given[4];
        std::array<bool, 4> stored;
    } rows[] = {
        {{true, true, true, true}, {false, true, false, true}},
        {{true, false, true, false}, {true, false, true, false}},
        {{false, false, false, true}, {false, false, false, true}},
    };
    for (const auto& row : rows) {
        Call(626, {I(5), I(1), B(row.given[0]), B(row.given[1]), B(row.given[2]), B(row.given[3])});
        EXPECT_EQ(Snaps(5, 1, false), row.stored);
    }
    EXPECT_EQ(Snaps(5, 0, true), (std::array<bool, 4>{})) << "table list 0 keeps its own";
    for (const int bad : {-1, 2})
        EXPECT_EQ(Snaps(5, bad, true), (std::array<bool, 4>{})) << "a bad index writes four false";
    EXPECT_EQ(Snaps(0, 0, true), (std::array<bool, 4>{true, true, true, true})) << "no group writes nothing";
    // Index 2 is one past the two table lists; the setter must not add a list to hold the flags.
    Call(626, {I(5), I(2), B(true), B(true), B(true), B(true)});
    EXPECT_EQ(Read(), (Lists{{{20}}, {{21}}}));
}

TEST_F(FormGroupFunctions, BadIndexesReadAsNothing)
{
    Build({{{20, 21}}});
    Call(627, {I(5), I(1)});
    EXPECT_EQ(Read(), (Lists{{{20, 21}}})) << "no vertical list for a bad table list";
    // With one vertical list of forms 20 and 21, a valid index would give 1, 2, 20 or 21, so 0 can
    // only come from the bad index. Each row for part 5 breaks one index, such as form 2 of two;
    // the rows for part 0 have no group at all.
    for (const auto& [function, arguments] : std::vector<std::pair<unsigned, std::vector<int>>>{
             {622, {5, 1}}, {622, {5, -1}}, {623, {5, 0, 1}}, {623, {5, 1, 0}}, {624, {5, 0, 0, 2}},
             {624, {5, 0, 0, -1}}, {624, {5, 0, 1, 0}}, {620, {0}}, {624, {0, 0, 0, 0}}}) {
        std::vector<tarnvm::CHLLArg> values;
        for (const int value : arguments)
            values.push_back(I(value));
        EXPECT_EQ(Call(function, std::move(values)), Result::Int(0)) << function;
    }
}

} // namespace

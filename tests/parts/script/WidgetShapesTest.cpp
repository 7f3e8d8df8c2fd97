/*
 * Checks rules that the widget script functions share across families: a call for another kind
 * replaces the widget, part 0 only yields defaults, unusable references stop a font getter before
 * it does anything, and storing an equal value leaves the changed mark alone. The tests walk over
 * tables of function numbers, and for part 0 over the engine's own function table, building the
 * arguments from each row's signature. The helpers count parts, take the changed mark and collect
 * what a getter wrote through its references.
 */
#include "parts/script/PartsEngineTable.h"
#include "parts/widgets/button/GUIButtonView.h"
#include "parts/widgets/checkbox/GUICheckBoxView.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>


namespace {

using partsengine::CGUIButtonView;
using partsengine::CGUICheckBoxView;
using partsengine::CGUIScrollbarView;
using partsengine::EPartsResult;
using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

class WidgetShapes : public WidgetScriptTest {
protected:
    int PartCount()
    {
        int count = 0;
        Engine().GetMainScene().ForEachComponent([&](partsengine::CGUIComponent*) { ++count; });
        return count;
    }

    // The changed mark of the widget on the part, cleared.
    bool TakeMark(int number)
    {
        // The part must already exist with a widget on it, since the component is used without
        // asking whether it was found.
        partsengine::CGUIView* view = Engine().GetMainScene().GetComponent(number)->GetView();
        // Reading and clearing in one step lets the next call report only what happened since. The
        // lambda is generic because the models are reached through three different view classes.
        const auto take = [](auto& model) {
            const bool changed = model.IsChanged();
            model.ClearChanged();
            return changed;
        };
        if (auto* button = dynamic_cast<CGUIButtonView*>(view))
            return take(button->GetModel());
        if (auto* box = dynamic_cast<CGUICheckBoxView*>(view))
            return take(box->GetModel());
        if (auto* bar = dynamic_cast<CGUIScrollbarView*>(view))
            return take(bar->GetModel());
        // A widget of another class fails the test here, so a new family in the setter table also
        // needs a branch above.
        ADD_FAILURE() << "no widget on " << number;
        return false;
    }

    // A font getter's ten references, the one at `plain` a plain int
    // instead; what the variables hold afterwards (all set to -1 first).
    std::vector<float> FontWithAPlainValue(unsigned function, int part, int plain)
    {
        std::vector<std::int32_t> variables;
        std::vector<tarnvm::CHLLArg> arguments{I(part)};
        for (int i = 0; i < 10; ++i) {
            // Positions 5 and 9 are floats and the other eight are ints, so each variable needs a
            // matching type and a matching kind of reference.
            const bool weight = i == 5 || i == 9;
            // A variable is made even for the position that gets a plain int, so the result has
            // ten entries and that one simply stays at -1.
            variables.push_back(weight ? m_caller.NewFloat(-1.0f) : m_caller.NewInt(-1));
            if (i == plain)
                arguments.push_back(I(3));
            else
                arguments.push_back(weight ? m_caller.RefFloat(variables.back()) : m_caller.RefInt(variables.back()));
        }
        Call(function, std::move(arguments));
        std::vector<float> values;
        for (int i = 0; i < 10; ++i)
            values.push_back(i == 5 || i == 9 ? m_caller.FloatOf(variables[std::size_t(i)])
                                              : float(m_caller.IntOf(variables[std::size_t(i)])));
        return values;
    }
};

TEST_F(WidgetShapes, AGetterOfAnotherFamilyConvertsThePartToItsKindWithDefaults)
{
    // The button is given a text and a picture name first, so that the empty answers further down
    // prove a loss and not just a default.
    Call(220, {I(5), S("OK")});
    Call(216, {I(5), S("b")});
    ASSERT_EQ(Call(221, {I(5)}), Result::Text("OK"));
    // Even a getter converts: 254 belongs to the check box, so asking it discards the button view
    // and makes a check box in its place.
    EXPECT_EQ(Call(254, {I(5)}), Result::Text("")) << "a check box now, with a default text";
    EXPECT_NE(ViewOf<CGUICheckBoxView>(5), nullptr);
    EXPECT_EQ(Call(234, {I(5)}), Result::Bool(false));
    // Back to a button: the text and the pictures were lost with the first
    // view.
    EXPECT_EQ(Call(221, {I(5)}), Result::Text(""));
    EXPECT_EQ(Call(217, {I(5)}), Result::Text(""));
    // Scroll bars of the two orientations are two kinds.
    Call(270, {I(6), I(50)});
    // 314 is 275 + 39, the horizontal getter for the position. It answers 0 and not the 50 given
    // to the vertical bar.
    EXPECT_EQ(Call(314, {I(6)}), Result::Int(0)) << "converted to a fresh horizontal bar";
    ASSERT_NE(ViewOf<CGUIScrollbarView>(6), nullptr);
    EXPECT_FALSE(ViewOf<CGUIScrollbarView>(6)->IsVertical());
    EXPECT_EQ(ViewOf<CGUIScrollbarView>(6)->GetModel().length, 256);
}

// Every row of the families on part 0: its type's default (390's is -1),
// no reference written, no part made.
TEST_F(WidgetShapes, OnPartZeroEveryRowAnswersItsDefaultAndMakesNothing)
{
    const int parts = PartCount();
    // The three ranges include both ends, and the function number is also the index into the
    // table.
    for (const auto& [first, last] : {std::pair{207, 472}, std::pair{487, 492}, std::pair{531, 568}}) {
        for (int number = first; number <= last; ++number) {
            const partsengine::SPartsFunction& row = partsengine::kPartsFunctions[number];
            std::vector<tarnvm::CHLLArg> arguments;
            std::vector<std::int32_t> ints, floats;
            for (const char* kind = row.arguments; *kind; ++kind) {
                switch (*kind) {
                // The variable starts at -9, which none of the expected defaults equals, so a
                // default written through the reference would be noticed.
                case 'I': ints.push_back(m_caller.NewInt(-9)); arguments.push_back(m_caller.RefInt(ints.back())); break;
                case 'F':
                    floats.push_back(m_caller.NewFloat(-9.0f));
                    arguments.push_back(m_caller.RefFloat(floats.back()));
                    break;
                case 's': arguments.push_back(S("x")); break;
                case 'f': arguments.push_back(F(0.5f)); break;
                case 'b': arguments.push_back(B(true)); break;
                // The first argument is the part number, which has to be 0 here; later ints get 3,
                // so they differ from it.
                default: arguments.push_back(I(arguments.empty() ? 0 : 3)); break;
                }
            }
            Result expected = Result::Void();
            switch (row.result) {
            // Function 390 is the one int getter in these ranges whose default is not 0.
            case EPartsResult::Int: expected = Result::Int(number == 390 ? -1 : 0); break;
            case EPartsResult::Float: expected = Result::Float(0.0f); break;
            case EPartsResult::String: expected = Result::Text(""); break;
            case EPartsResult::Bool: expected = Result::Bool(false); break;
            case EPartsResult::Void: break;
            }
            EXPECT_EQ(Call(unsigned(number), std::move(arguments)), expected) << row.name;
            for (const std::int32_t variable : ints)
                EXPECT_EQ(m_caller.IntOf(variable), -9) << row.name;
            for (const std::int32_t variable : floats)
                EXPECT_EQ(m_caller.FloatOf(variable), -9.0f) << row.name;
        }
    }
    // Compared after all the rows, so a part made by one of the calls would show up here.
    EXPECT_EQ(PartCount(), parts);
}

TEST_F(WidgetShapes, TheTextPropertyClampsItsColoursAndIsReadInTheScriptsOrder)
{
    for (const auto& [setter, getter] :
         {std::pair{214u, 215u}, std::pair{239u, 240u}, std::pair{342u, 343u}, std::pair{392u, 393u},
          std::pair{406u, 407u}, std::pair{426u, 427u}, std::pair{434u, 435u}, std::pair{532u, 533u}}) {
        // Both values outside 0 to 255 sit in the first colour: 300 is cut to 255 and -5 is raised
        // to 0. The other numbers differ from each other, so a getter that wrote them in another
        // order would fail.
        Call(setter, {I(5), I(1), I(20), I(300), I(-5), I(40), F(1.5f), I(7), I(8), I(9), F(2.5f)});
        EXPECT_EQ(FontThrough(getter, 5, 0), (std::vector<float>{1, 20, 255, 0, 40, 1.5f, 7, 8, 9, 2.5f})) << getter;
    }
}

TEST_F(WidgetShapes, AFontGetterWithOneUnusableReferenceWritesNothingAndMakesNoPart)
{
    // Matches the -1 that the variables are filled with before the call.
    const std::vector<float> untouched(10, -1.0f);
    for (const unsigned getter : {215u, 240u, 343u, 393u, 407u, 427u, 435u, 533u}) {
        // The first and last int before the first float, and both floats, are spoiled in turn.
        // Even a bad tenth reference must leave the nine good ones unwritten, so they are all
        // checked before the first write.
        for (const int bad : {0, 4, 5, 9}) {
            EXPECT_EQ(FontWithAPlainValue(getter, 7, bad), untouched) << getter << " plain at " << bad;
            EXPECT_EQ(FontThrough(getter, 7, 0, bad), untouched) << getter << " dangling at " << bad;
        }
        // The references are also checked before the part is looked up for writing, since a
        // refused call must leave no part 7 behind.
        EXPECT_FALSE(Exists(7));
    }
    // All ten good: the part is made and its defaults read.
    EXPECT_EQ(FontThrough(240, 7, 0), (std::vector<float>{0, 16, 255, 255, 255, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(Exists(7));
}

// A setter given what the model holds leaves its changed mark; a new value
// sets it.
TEST_F(WidgetShapes, ASetterGivenTheStoredValueLeavesTheChangedMark)
{
    struct SCase {
        unsigned setter;
        std::vector<tarnvm::CHLLArg> same;
        std::vector<tarnvm::CHLLArg> other;
    };
    // Where a setter takes several numbers, the new value differs in just one of them, as 200,
    // 200, 201 for 210, so a comparison that skipped that number would fail.
    const SCase cases[] = {
        {210, {I(200), I(200), I(200)}, {I(200), I(200), I(201)}},
        {207, {I(200), I(30)}, {I(200), I(31)}},
        {216, {S("")}, {S("b")}},
        {235, {I(200), I(200), I(200)}, {I(1), I(200), I(200)}},
        {228, {I(16), I(16)}, {I(17), I(16)}},
        {263, {I(24), I(256)}, {I(24), I(255)}},
        {302, {I(256), I(24)}, {I(255), I(24)}},
        {264, {I(24)}, {I(25)}},
        {268, {I(100)}, {I(90)}},
        {270, {I(0)}, {I(3)}},
        {298, {I(0)}, {I(4)}},
        {317, {S("")}, {S("bar")}},
    };
    int number = 20;
    for (const SCase& c : cases) {
        ++number;
        std::vector<tarnvm::CHLLArg> same{I(number)};
        same.insert(same.end(), c.same.begin(), c.same.end());
        // The first call makes the part and stores the value. Taking the mark then clears whatever
        // that set, so the repeated call is judged alone.
        Call(c.setter, same);
        TakeMark(number);
        Call(c.setter, same);
        EXPECT_FALSE(TakeMark(number)) << c.setter << " with the stored value";
        std::vector<tarnvm::CHLLArg> other{I(number)};
        other.insert(other.end(), c.other.begin(), c.other.end());
        // The same setter with a new value proves that the missing mark above came from the
        // comparison and not from a setter that never marks.
        Call(c.setter, other);
        EXPECT_TRUE(TakeMark(number)) << c.setter << " with a new value";
    }
}

} // namespace

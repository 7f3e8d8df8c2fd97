/*
 * Drives the script's spin box functions by number and checks the limits on the value, the text
 * that its child text box shows, and the plain settings. Numbers are read back through the getter
 * that follows each setter, while sizes and texts are read from the view itself. The child's text
 * follows the value only when the frame is updated, so tests that look at it call Update first.
 */
#include "parts/widgets/button/GUIButtonView.h"
#include "parts/widgets/spinbox/GUISpinBoxView.h"
#include "parts/widgets/textbox/GUITextBoxView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using partsengine::CGUISpinBoxView;
using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class SpinBoxFunctions : public WidgetScriptTest {
protected:
    float FloatOf(unsigned getter, int number)
    {
        // The float's bits travel in the integer-like value, so they are copied and not converted.
        const Result result = Call(getter, {I(number)});
        float value = 0;
        std::memcpy(&value, &result.value, sizeof value);
        return value;
    }
    float Value(int number) { return FloatOf(537, number); }
    // This is the text stored in the child's model, which can differ from the text in its edit
    // until the edit takes it over.
    std::string Shown(int number) { return ViewOf<CGUISpinBoxView>(number)->GetTextBox()->GetModel().GetText(); }
};

// Bounds 0 to 10 around a value of 5, then one setter each.
TEST_F(SpinBoxFunctions, TheValueStaysBetweenTheBoundsAsTheyMove)
{
    // When the bounds cross, the minimum wins: with minimum 0 and maximum -4 the value 5 becomes
    // 0, yet the maximum still reads back as -4.
    const struct {
        const char* what;
        unsigned setter;
        float given, value, bound;
    } rows[] = {
        {"a value above the maximum", 536, 12, 10, 10},
        {"a value below the minimum", 536, -3, 0, 0},
        {"a minimum above the value raises it", 542, 7, 7, 7},
        {"a maximum below the value lowers it", 540, 2, 2, 2},
        {"a maximum below the minimum leaves the minimum", 540, -4, 0, -4},
        {"the default is not limited", 538, 99, 5, 5},
    };
    // Every row gets a part of its own, so bounds moved by one row cannot limit the next.
    int number = 10;
    for (const auto& row : rows) {
        ++number;
        // Both bounds are set before the value, so that 5 is judged against 0 to 10 and not
        // against the defaults.
        Call(542, {I(number), F(0)});
        Call(540, {I(number), F(10)});
        Call(536, {I(number), F(5)});
        Call(row.setter, {I(number), F(row.given)});
        EXPECT_EQ(Value(number), row.value) << row.what;
        // Only the value's own getter answers the limited number; bounds and the default read back
        // as the script gave them, even 99 with a maximum of 10.
        EXPECT_EQ(FloatOf(row.setter + 1, number), row.setter == 536 ? row.value : row.given) << row.what;
    }
}

// A NaN from the script changes nothing that the box keeps.
TEST_F(SpinBoxFunctions, ANaNChangesNothing)
{
    // The five kept numbers all differ, so a value landing in the wrong field would show.
    Call(542, {I(5), F(-1)});
    Call(540, {I(5), F(9)});
    Call(536, {I(5), F(2.5f)});
    Call(538, {I(5), F(1)});
    Call(544, {I(5), F(0.5f)});
    for (const unsigned setter : {536u, 538u, 540u, 542u, 544u}) {
        Call(setter, {I(5), F(kNaN)});
        // NaN is unequal to everything, itself included, so a stored NaN would fail these
        // comparisons.
        EXPECT_EQ(Value(5), 2.5f) << setter;
        EXPECT_EQ(FloatOf(539, 5), 1.0f) << setter;
        EXPECT_EQ(FloatOf(541, 5), 9.0f) << setter;
        EXPECT_EQ(FloatOf(543, 5), -1.0f) << setter;
        EXPECT_EQ(FloatOf(545, 5), 0.5f) << setter;
    }
}

TEST_F(SpinBoxFunctions, TheTextChildShowsTheValueWithItsDecimals)
{
    Call(546, {I(5), I(2)});
    Call(536, {I(5), F(1.5f)});
    m_frame->Update(16);
    EXPECT_EQ(Shown(5), "1.50");
    // Any count is kept; the text is written with at most 1,000 decimals
    // and the box goes on updating.
    Call(546, {I(5), I(INT_MAX)});
    // The getter answers the full count although the written text is capped, so the cap belongs to
    // the formatting and not to the stored setting.
    EXPECT_EQ(Call(547, {I(5)}), Result::Int(INT_MAX));
    for (int i = 0; i < 3; ++i)
        m_frame->Update(16);
    // Replacing the first of 1,000 zeros by 5 gives 1.5 followed by 999 zeros.
    EXPECT_EQ(Shown(5), "1." + std::string(1000, '0').replace(0, 1, "5"));
}

TEST_F(SpinBoxFunctions, ColoursAndTheOtherSettingsReadBack)
{
    // Each colour takes four numbers: a setter and one getter a channel, as 548 with 549, 550 and
    // 551. The values -1 and 300 show that channels are not limited to 0 to 255 here.
    for (unsigned setter = 548; setter <= 560; setter += 4) {
        Call(setter, {I(5), I(int(setter)), I(-1), I(300)});
        EXPECT_EQ(Call(setter + 1, {I(5)}), Result::Int(int(setter))) << setter;
        EXPECT_EQ(Call(setter + 2, {I(5)}), Result::Int(-1)) << setter;
        EXPECT_EQ(Call(setter + 3, {I(5)}), Result::Int(300)) << setter;
    }
    Call(534, {I(5), B(true)});
    EXPECT_EQ(Call(535, {I(5)}), Result::Bool(true));
    Call(564, {I(5), S("sp")});
    EXPECT_EQ(Call(565, {I(5)}), Result::Text("sp"));
    Call(566, {I(5), I(4)});
    EXPECT_EQ(Call(567, {I(5)}), Result::Int(4));
    Call(531, {I(5), I(90), I(24)});
    EXPECT_EQ(ViewOf<CGUISpinBoxView>(5)->GetModel().GetWidth(), 90);
    EXPECT_EQ(ViewOf<CGUISpinBoxView>(5)->GetModel().GetHeight(), 24);
}

// A text field child of another kind becomes a text box again; a text
// stored in it and not yet taken by the edit replaces the edit at once.
TEST_F(SpinBoxFunctions, ResettingTheInputMakesTheChildATextBoxAgain)
{
    Call(536, {I(5), F(3)});
    m_frame->Update(16);
    CGUISpinBoxView* box = ViewOf<CGUISpinBoxView>(5);
    // Turning the child into a button leaves the spin box without a text box, so GetTextBox
    // answers null until function 568 restores it.
    box->GetTextBoxPart()->SetType(partsengine::CGUIButtonView::kKind, 1);
    ASSERT_EQ(box->GetTextBox(), nullptr);
    Call(568, {I(5)});
    ASSERT_NE(box->GetTextBox(), nullptr);
    // The edit now holds text typed by hand while the model stores another. The second reset must
    // bring "3" into the edit without an Update in between.
    box->GetTextBox()->InsertText("12");
    box->GetTextBox()->GetModel().SetText("3");
    Call(568, {I(5)});
    EXPECT_EQ(box->GetTextBox()->GetText(), "3");
}

} // namespace

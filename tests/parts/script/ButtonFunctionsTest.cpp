/*
 * Calls the button functions by number through the fixture and checks what they store, either with
 * the matching getter or directly in the model behind the button view. Each test keeps to one part
 * number, which becomes a button at the first call that names it. Later calls build on the state
 * left by earlier ones, so their order matters.
 */
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/button/GUIButtonView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

namespace {

using partsengine::CGUIButtonModel;
using partsengine::CGUIButtonView;
using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

using ButtonFunctions = WidgetScriptTest;

TEST_F(ButtonFunctions, AFreeNumberBecomesAnEnabledButtonWhoseValuesReadBackAsGiven)
{
    EXPECT_EQ(Call(209, {I(5)}), Result::Bool(true));
    // This stops the test when number 5 has no button view, because the size checks below
    // dereference the view.
    ASSERT_NE(ViewOf<CGUIButtonView>(5), nullptr);
    Call(208, {I(5), B(false)});
    EXPECT_EQ(Call(209, {I(5)}), Result::Bool(false));
    // Only the font clamps colours.
    Call(210, {I(5), I(300), I(-1), I(20)});
    EXPECT_EQ(Call(211, {I(5)}), Result::Int(300));
    EXPECT_EQ(Call(212, {I(5)}), Result::Int(-1));
    EXPECT_EQ(Call(213, {I(5)}), Result::Int(20));
    // The size is read from the model, and the height of -4 shows that a negative size is stored
    // without a limit.
    Call(207, {I(5), I(120), I(-4)});
    EXPECT_EQ(ViewOf<CGUIButtonView>(5)->GetModel().GetWidth(), 120);
    EXPECT_EQ(ViewOf<CGUIButtonView>(5)->GetModel().GetHeight(), -4);
    const struct {
        unsigned setter, getter;
        int value;
    } ints[] = {{222, 223, 9}, {224, 225, -3}, {226, 227, 7}};
    for (const auto& row : ints) {
        Call(row.setter, {I(5), I(row.value)});
        EXPECT_EQ(Call(row.getter, {I(5)}), Result::Int(row.value)) << row.getter;
    }
    Call(220, {I(5), S("two\nlines")});
    EXPECT_EQ(Call(221, {I(5)}), Result::Text("two\nlines"));
}

// CG (216) and Flat (218) names: the four state pictures follow the name,
// the getter answers the name itself.
TEST_F(ButtonFunctions, APictureNameDerivesTheFourStatePictureNames)
{
    // Neither lambda captures anything, so both convert to the plain function pointer in the table
    // and one loop can cover both name families.
    const auto cg = [](const CGUIButtonModel& m, CGUIButtonModel::EPicture p) { return m.GetCGPictureName(p); };
    const auto flat = [](const CGUIButtonModel& m, CGUIButtonModel::EPicture p) { return m.GetFlatPictureName(p); };
    const struct {
        unsigned setter, getter;
        std::string (*picture)(const CGUIButtonModel&, CGUIButtonModel::EPicture);
    } rows[] = {{216, 217, cg}, {218, 219, flat}};
    for (const auto& row : rows) {
        Call(row.setter, {I(6), S("N")});
        EXPECT_EQ(Call(row.getter, {I(6)}), Result::Text("N"));
        const CGUIButtonModel& model = ViewOf<CGUIButtonView>(6)->GetModel();
        EXPECT_EQ(row.picture(model, CGUIButtonModel::kNormal), std::string("N") + partsengine::kSuffixNormal);
        EXPECT_EQ(row.picture(model, CGUIButtonModel::kOnCursor), std::string("N") + partsengine::kSuffixOnCursor);
        EXPECT_EQ(row.picture(model, CGUIButtonModel::kDown), std::string("N") + partsengine::kSuffixDown);
        EXPECT_EQ(row.picture(model, CGUIButtonModel::kDisabled), std::string("N") + partsengine::kSuffixDisabled);
        // An empty name must give four empty picture names. Appending the suffix regardless would
        // leave a bare suffix, which names a picture.
        Call(row.setter, {I(6), S("")});
        EXPECT_EQ(Call(row.getter, {I(6)}), Result::Text(""));
        for (const auto picture : {CGUIButtonModel::kNormal, CGUIButtonModel::kOnCursor, CGUIButtonModel::kDown,
                                   CGUIButtonModel::kDisabled})
            EXPECT_EQ(row.picture(model, picture), "") << row.setter << " picture " << picture;
    }
}

} // namespace

/*
 * Checks the script functions of the one-line and multi-line text boxes: how a character limit
 * cuts text, when the model's changed mark is set, and which getter answers which setter. The
 * parameterised tests name the one-line function, and Row moves the number to the kind under test;
 * the helpers pick the matching view class. The remaining tests cover what only the multi-line box
 * has here, such as its scroll bars, the picture names derived from one name, and padding.
 */
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/multitextbox/GUIMultiTextBoxView.h"
#include "parts/widgets/textbox/GUITextBoxView.h"
#include "parts/widgets/textedit/TextEditKeys.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using partsengine::CGUIMultiTextBoxModel;
using partsengine::CGUIMultiTextBoxView;
using partsengine::CGUITextBoxView;
using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

// "あい", two two-byte characters, and "纊", whose lead byte is 0xFA.
const std::string kAi = "\x82\xa0\x82\xa2";
// The second byte, 0x5C, is also the ASCII backslash, so a limit that counted bytes or looked at
// them singly would split this character.
const std::string kFa = "\xfa\x5c";

// Each test runs over both text box kinds: the one-line rows 341-369 and
// the multi-line ones 92 numbers on, where they number alike.
class TextFieldFunctions : public WidgetScriptTest, public ::testing::WithParamInterface<unsigned> {
protected:
    // For the multi-line box 346 becomes 346 - 341 + 433 = 438. This holds only for the rows that
    // both kinds number alike.
    unsigned Row(unsigned oneLine) const { return oneLine - 341 + GetParam(); }
    bool OneLine() const { return GetParam() == 341; }
    std::string Text(int number) { return Call(Row(347), {I(number)}).text; }
    bool Changed(int number)
    {
        // The two views are separate classes with separate models, so the cast has to follow the
        // parameter. The part must already hold a box of that kind.
        if (OneLine())
            return ViewOf<CGUITextBoxView>(number)->GetModel().IsChanged();
        return ViewOf<CGUIMultiTextBoxView>(number)->GetModel().IsChanged();
    }
    void ClearChanged(int number)
    {
        if (OneLine())
            ViewOf<CGUITextBoxView>(number)->GetModel().ClearChanged();
        else
            ViewOf<CGUIMultiTextBoxView>(number)->GetModel().ClearChanged();
    }
};

// The limit counts characters of code page 932, a two-byte character as
// one, and a lead byte that ends the text as one of its own; whether the
// text or the limit comes first, the text is cut alike.
TEST_P(TextFieldFunctions, TheLimitKeepsWholeCharacters)
{
    // Limit 3 on two two-byte characters and "abc" keeps five bytes: both characters and the "a".
    // A lone 0x82 at the end counts as one, so "ab" plus that byte loses it at limit 2 and keeps
    // it at limit 3. A limit of 0 or below keeps nothing.
    const struct {
        int limit;
        std::string text, kept;
    } rows[] = {
        {3, kAi + "abc", kAi + "a"},
        {1, kFa + "a", kFa},
        {2, "\xe0\x40\xfc\x40", "\xe0\x40\xfc\x40"},
        {2, "ab\x82", "ab"},
        {3, "ab\x82", "ab\x82"},
        {1, "\x82", "\x82"},
        {10, kAi + "abc", kAi + "abc"},
        {0, "abc", ""},
        {-4, "abc", ""},
    };
    int number = 10;
    for (const auto& row : rows) {
        // Each order of the two calls gets a fresh part, so the cut comes once from setting the
        // text and once from setting the limit.
        ++number;
        Call(Row(348), {I(number), I(row.limit)});
        Call(Row(346), {I(number), S(row.text)});
        EXPECT_EQ(Text(number), row.kept) << "limit " << row.limit << " first, then " << row.text;
        // The limit reads back as given, so -4 stays -4 although it cuts like 0.
        EXPECT_EQ(Call(Row(349), {I(number)}), Result::Int(row.limit));
        ++number;
        Call(Row(346), {I(number), S(row.text)});
        Call(Row(348), {I(number), I(row.limit)});
        EXPECT_EQ(Text(number), row.kept) << row.text << " first, then limit " << row.limit;
    }
}

TEST_P(TextFieldFunctions, AnEmptiedTextStaysEmptyAndARaisedLimitBringsNothingBack)
{
    Call(Row(346), {I(5), S("hello")});
    Call(Row(348), {I(5), I(0)});
    EXPECT_EQ(Text(5), "");
    // The limit of 0 still stands, so a new text is cut to nothing as well; zero does not mean
    // unlimited.
    Call(Row(346), {I(5), S("again")});
    EXPECT_EQ(Text(5), "");
    EXPECT_EQ(Call(Row(349), {I(5)}), Result::Int(0));

    Call(Row(348), {I(6), I(3)});
    // Only "hel" is stored; the rest is dropped for good, which is why raising the limit to 50
    // later cannot bring "lo" back.
    Call(Row(346), {I(6), S("hello")});
    ClearChanged(6);
    Call(Row(348), {I(6), I(50)});
    EXPECT_EQ(Text(6), "hel");
    EXPECT_TRUE(Changed(6)) << "the limit itself changed";
    ClearChanged(6);
    // The mark depends on a comparison with the stored, already cut text: "hel" equals it, so
    // nothing is marked.
    Call(Row(346), {I(6), S("hel")});
    EXPECT_FALSE(Changed(6)) << "the stored text again";
}

// Colours are stored as given, one getter a channel; the rest read back.
TEST_P(TextFieldFunctions, EachSetterIsReadBackByItsGetters)
{
    // Colours come in fours, a setter and then its three getters. The channels -1 and 300 lie
    // outside 0 to 255 and must come back unlimited.
    for (unsigned setter = 350; setter <= 362; setter += 4) {
        const int r = int(setter), g = -1, b = 300;
        Call(Row(setter), {I(5), I(r), I(g), I(b)});
        EXPECT_EQ(Call(Row(setter + 1), {I(5)}), Result::Int(r)) << Row(setter);
        EXPECT_EQ(Call(Row(setter + 2), {I(5)}), Result::Int(g)) << Row(setter);
        EXPECT_EQ(Call(Row(setter + 3), {I(5)}), Result::Int(b)) << Row(setter);
    }
    // Read before anything sets it, so this also pins the default and makes the box.
    EXPECT_EQ(Call(Row(345), {I(5)}), Result::Bool(false));
    Call(Row(344), {I(5), B(true)});
    EXPECT_EQ(Call(Row(345), {I(5)}), Result::Bool(true));
    Call(Row(341), {I(5), I(120), I(-3)});
    // Called on the spot, so the size can be a constant although the view class depends on the
    // parameter. The height of -3 is stored without being raised to 0.
    const auto size = [&] {
        if (OneLine())
            return std::pair(ViewOf<CGUITextBoxView>(5)->GetModel().GetWidth(),
                             ViewOf<CGUITextBoxView>(5)->GetModel().GetHeight());
        return std::pair(ViewOf<CGUIMultiTextBoxView>(5)->GetModel().GetWidth(),
                         ViewOf<CGUIMultiTextBoxView>(5)->GetModel().GetHeight());
    }();
    EXPECT_EQ(size, std::pair(120, -3));
    // The rows after the colours number apart.
    const unsigned cg = OneLine() ? 366 : 462, spacing = OneLine() ? 368 : 464;
    Call(cg, {I(5), S("box")});
    EXPECT_EQ(Call(cg + 1, {I(5)}), Result::Text("box"));
    Call(spacing, {I(5), I(-2)});
    EXPECT_EQ(Call(spacing + 1, {I(5)}), Result::Int(-2));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, TextFieldFunctions, ::testing::Values(341u, 433u),
                         [](const auto& info) { return info.param == 341 ? "OneLine" : "MultiLine"; });

using MultiTextBoxFunctions = WidgetScriptTest;

TEST_F(MultiTextBoxFunctions, AHiddenVerticalBarIsHiddenAtTheNextUpdate)
{
    Call(433, {I(5), I(200), I(100)});
    // The bars' shown state is brought up to date by Update, so the starting state is only checked
    // after one.
    m_frame->Update(16);
    CGUIMultiTextBoxView* box = ViewOf<CGUIMultiTextBoxView>(5);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->GetVerticalBar()->GetModel().shown);
    Call(458, {I(5), B(false)});
    // The getters answer the new setting at once, while the bar itself follows at the next Update.
    // 458 and 460 belong to the vertical bar, 459 and 461 to the horizontal one.
    EXPECT_EQ(Call(460, {I(5)}), Result::Bool(false));
    EXPECT_EQ(Call(461, {I(5)}), Result::Bool(true));
    m_frame->Update(16);
    EXPECT_FALSE(box->GetVerticalBar()->GetModel().shown);
    EXPECT_TRUE(box->GetHorizontalBar()->GetModel().shown);
    // Both settings are swapped before one Update, which must show one bar and hide the other.
    Call(459, {I(5), B(false)});
    Call(458, {I(5), B(true)});
    m_frame->Update(16);
    EXPECT_TRUE(box->GetVerticalBar()->GetModel().shown);
    EXPECT_FALSE(box->GetHorizontalBar()->GetModel().shown);
}

TEST_F(MultiTextBoxFunctions, TheCGNameDerivesThreePicturesAndAnEmptyOneEmptiesThem)
{
    Call(462, {I(5), S("m")});
    // The reference is kept across the next call, which works because a function of the same kind
    // leaves the view in place.
    const CGUIMultiTextBoxModel& model = ViewOf<CGUIMultiTextBoxView>(5)->GetModel();
    EXPECT_EQ(model.GetBackgroundCGName(), std::string("m") + partsengine::texteditkeys::kSuffixBackground);
    EXPECT_EQ(model.GetVerticalBarCGName(), std::string("m") + partsengine::texteditkeys::kSuffixVerticalBar);
    EXPECT_EQ(model.GetHorizontalBarCGName(), std::string("m") + partsengine::texteditkeys::kSuffixHorizontalBar);
    // An empty name must give three empty names and not the bare suffixes, which would name
    // pictures of their own.
    Call(462, {I(5), S("")});
    EXPECT_EQ(Call(463, {I(5)}), Result::Text(""));
    EXPECT_EQ(model.GetBackgroundCGName(), "");
    EXPECT_EQ(model.GetVerticalBarCGName(), "");
    EXPECT_EQ(model.GetHorizontalBarCGName(), "");
}

TEST_F(MultiTextBoxFunctions, PaddingAndLineSpacingReadBackInTheirOrder)
{
    Call(468, {I(5), I(1), I(2), I(3), I(4)});
    // The paddings are 1 to 4 in argument order, so getter 469 answers 1 and getter 472 answers 4;
    // two swapped sides would show.
    for (unsigned getter = 469; getter <= 472; ++getter)
        EXPECT_EQ(Call(getter, {I(5)}), Result::Int(int(getter) - 468));
    Call(466, {I(5), I(6)});
    EXPECT_EQ(Call(467, {I(5)}), Result::Int(6));
}

} // namespace

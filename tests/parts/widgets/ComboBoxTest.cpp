// The combo box: opening below or above, choosing by click, keys and wheel,
// the chosen text, the deferred list over other parts and out of a
// clipping parent, and its records.
#include "tests/parts/widgets/EXNode.h"
#include "tests/parts/widgets/PartsStateReload.h"
#include "tests/parts/widgets/ScrollbarFixture.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIPartsView.h"
#include "parts/widgets/combobox/GUIComboBoxView.h"
#include "parts/widgets/listbox/GUIListBoxView.h"
#include "platform/TextCodec.h"

#include <climits>

namespace {

using namespace scrollbartest;
using buttontest::kLeft;
using partsengine::CGUIComboBoxModel;
using partsengine::CGUIComboBoxView;
using partsengine::CGUIComponent;
using Bytes = std::vector<std::uint8_t>;

// An unchecked cast: the part must already be of the combo box kind, as MakeCombo() sees to.
CGUIComboBoxView& Combo(CGUIComponent* part)
{
    return *static_cast<CGUIComboBoxView*>(part->GetView());
}

// Shared base for the combo tests. Those that only look at state and messages run without GL; the
// pixel tests derive from it and turn GL on.
class ComboBoxFrame : public CScrollbarFrame {
protected:
    explicit ComboBoxFrame(bool gl = false) : CScrollbarFrame(gl) {}

    // A combo box of the part at (10, y), 120 x 16, with items a to d.
    CGUIComponent* MakeCombo(float y, int number = 10)
    {
        CGUIComponent* part = Scene().GetComponent(number);
        part->SetType(CGUIComboBoxView::kKind, 1);
        part->SetPos(10, y);
        part->EditModel().userValue = 77;
        Combo(part).GetModel().SetSize(120, 16);
        for (const char* item : {"a", "b", "c", "d"})
            Combo(part).AddListItem(item);
        // Runs one step and drops the messages sent so far, creation included, so a test begins
        // with none waiting.
        Step();
        TakeMessages();
        return part;
    }
    // Takes the messages of part 10 and keeps the selections in order. The others are taken out as
    // well, so a test that wants them must read them before calling this.
    std::vector<std::string> Selections()
    {
        std::vector<std::string> selected;
        for (const std::string& m : TakeMessages(10))
            if (m.find(" Selected(") != std::string::npos)
                selected.push_back(m);
        return selected;
    }
};

TEST_F(ComboBoxFrame, AClickOpensTheListBelowOrAboveWhereTheViewEnds)
{
    // List 150 high: from y 113 it ends at 279 inside the 280 view; from
    // 114 it would end on the edge, which does not fit.
    int number = 10;
    for (auto [y, mode] : {std::pair{113, 1}, std::pair{114, 7}}) {
        // Each pass uses a new part number, so no open or closed state carries over from the pass
        // before.
        CGUIComponent* part = MakeCombo(float(y), number++);
        CGUIComboBoxView& combo = Combo(part);
        EXPECT_FALSE(combo.IsListOpen());
        Click(40, y + 8);
        EXPECT_TRUE(combo.IsListOpen()) << y;
        // Opening below goes with origin mode 1 and y 16, the height of the box, so the list
        // starts right under it. Opening above goes with mode 7 and y 0, measured from the top of
        // the box.
        EXPECT_EQ(combo.GetListPart()->GetModel().originMode, mode) << y;
        EXPECT_EQ(int(combo.GetListPart()->GetModel().y), mode == 1 ? 16 : 0) << y;
        // The list must not take over the clip of its parents, or it would be cut off as soon as
        // it hangs out of them; the later tests with a clipping parent depend on this.
        EXPECT_FALSE(combo.GetListPart()->GetClipInheritance());
        Click(40, y + 8);
        EXPECT_FALSE(combo.IsListOpen()) << "a second click closes it";
        // The next box lies just one pixel lower, so this one is hidden to keep it from getting
        // the next click.
        part->EditModel().shown = false;
    }
    // Without items a click opens nothing.
    CGUIComponent* part = MakeCombo(10, number);
    Combo(part).ClearListItems();
    Click(40, 18);
    EXPECT_FALSE(Combo(part).IsListOpen());
}

TEST_F(ComboBoxFrame, KeysMoveTheCursorEnterChoosesEscapeClosesAndTheWheelChoosesOnAClosedBox)
{
    CGUIComponent* part = MakeCombo(10);
    CGUIComboBoxView& combo = Combo(part);
    Click(40, 18);
    ASSERT_TRUE(combo.IsListOpen());
    Key(27);
    EXPECT_FALSE(combo.IsListOpen()) << "Escape";
    // The first Down on a closed box only opens the list. The next two move the cursor from 0 to
    // 2, and Up (38) takes it back to 1.
    Key(40);
    EXPECT_TRUE(combo.IsListOpen()) << "Down opens at the selection";
    Key(40);
    Key(40);
    EXPECT_EQ(combo.GetListBox()->GetCursorIndex(), 2);
    Key(38);
    EXPECT_EQ(combo.GetListBox()->GetCursorIndex(), 1);
    // Drops what came before, so Selections() below reports just the choice made by Enter.
    TakeMessages();
    Key(13);
    EXPECT_FALSE(combo.IsListOpen()) << "Enter chooses and closes";
    EXPECT_EQ(combo.GetModel().GetSelectedIndex(), 1);
    EXPECT_EQ(combo.GetModel().GetText(), "b");
    EXPECT_EQ(Selections(), std::vector<std::string>{"10/77 Selected(1)"});

    // A notch toward the player on the closed box: the next item.
    input.wheelBackward = 1;
    Step();
    // The wheel count is set by hand and has to be put back to 0, or the next step would see the
    // same notch again.
    input.wheelBackward = 0;
    Step();
    EXPECT_EQ(combo.GetModel().GetText(), "c");
    // Nine notches away from the player, starting at item 2, would lead to -7; the choice has to
    // stop at 0.
    input.wheelForward = 9;
    Step();
    input.wheelForward = 0;
    Step();
    EXPECT_EQ(combo.GetModel().GetSelectedIndex(), 0) << "not below the first";

    // The cursor is kept as given: the steps from its ends overflow
    // nothing.
    combo.GetListBox()->SelectWithEvent(INT_MIN);
    // Counting down from INT_MIN would overflow a signed int, which is undefined in C++. After one
    // Down and one Up the cursor must be on a real line again, the first.
    Key(40);
    Key(38);
    EXPECT_EQ(combo.GetListBox()->GetCursorIndex(), 0);
}

TEST_F(ComboBoxFrame, ChoosingSetsTheTextAndMinusFiveChoosesNone)
{
    CGUIComponent* part = MakeCombo(10);
    CGUIComboBoxView& combo = Combo(part);
    // An index past the end is brought down to the last item: with four items 99 becomes 3, and
    // the message carries the corrected 3 rather than the 99.
    combo.SetSelectedIndex(99);
    EXPECT_EQ(combo.GetModel().GetText(), "d");
    EXPECT_EQ(Selections(), std::vector<std::string>{"10/77 Selected(3)"});
    combo.SetSelectedIndex(-5);
    EXPECT_EQ(combo.GetModel().GetSelectedIndex(), -1);
    EXPECT_EQ(combo.GetModel().GetText(), "");
    combo.SetSelectedIndex(0);
    // Item 0 was selected, yet removing the last item moves the selection to its new last
    // neighbour, 2. It does not stay at 0.
    combo.RemoveListItem(3);
    EXPECT_EQ(combo.GetModel().GetSelectedIndex(), 2) << "removing 3 selects 2";
    // The count is read from the list box, so this also shows that the removal on the combo
    // reached its list.
    EXPECT_EQ(combo.GetListBox()->GetModel().GetItemCount(), 3);
}

// A click on the open list where a higher part of the layer lies goes to
// the list, and the list hangs out of its clipping parent.
TEST_F(ComboBoxFrame, TheOpenListIsHitBeforeAHigherPartAndIsNotClippedByItsParent)
{
    CGUIComponent* parent = Scene().GetComponent(40);
    parent->EditModel().clipEnabled = true;
    // The clip ends at y 40. The closed box, from y 10 to 26, fits inside, while the open list
    // starts at 26 and runs far below it.
    parent->EditModel().clip = {0, 0, 200, 40};
    CGUIComponent* part = MakeCombo(10);
    // A child is entered twice, in the tree and in the parent model's list of child numbers; the
    // tests keep the two in step.
    ASSERT_TRUE(parent->GetTreeUnit().AddChild(10));
    parent->EditModel().AppendChildNumber(10);
    CGUIComponent* cover = Scene().GetComponent(50);
    cover->EnsurePartsView()->SetCG("tall", 0, 1);
    cover->SetPos(0, 30);
    // The higher Z puts the cover above the combo, and allowing clicks on it makes it a real rival
    // for the click below.
    cover->EditModel().SetZ(100);
    cover->EditModel().clickAllowed = true;
    Step();
    Click(40, 18);
    ASSERT_TRUE(Combo(part).IsListOpen());
    TakeMessages();
    // Line 2 of the list at y 26 + 2 x 16 + 8, over the cover.
    Click(40, 26 + 40);
    EXPECT_EQ(Combo(part).GetModel().GetText(), "c");
    EXPECT_EQ(Selections(), std::vector<std::string>{"10/77 Selected(2)"});
    EXPECT_EQ(frame.Engine().GetCurrentControllerState(), 0) << "the cover was not clicked";
}

class ComboBoxPixels : public ComboBoxFrame {
protected:
    ComboBoxPixels() : ComboBoxFrame(true) {}
};

// The same arrangement as in the click test, but the cover takes no clicks here because only the
// drawing order and the clip are checked.
TEST_F(ComboBoxPixels, TheOpenListIsDrawnOverAHigherPartOutsideItsParentsClip)
{
    CGUIComponent* parent = Scene().GetComponent(40);
    parent->EditModel().clipEnabled = true;
    parent->EditModel().clip = {0, 0, 200, 40};
    CGUIComponent* part = MakeCombo(10);
    ASSERT_TRUE(parent->GetTreeUnit().AddChild(10));
    parent->EditModel().AppendChildNumber(10);
    CGUIComponent* cover = Scene().GetComponent(50);
    cover->EnsurePartsView()->SetCG("tall", 0, 1);
    cover->SetPos(0, 30);
    cover->EditModel().SetZ(100);
    Step();
    Click(40, 18);
    ASSERT_TRUE(Combo(part).IsListOpen());
    Step();
    testsupport::CTestSurface shot(kFrameWidth, kFrameHeight);
    ASSERT_TRUE(frame.Draw(shot, 0xFF000000));
    buttontest::SaveFramePng(shot, "combobox-open");
    // The list's white frame at (40, 150): below the clip, over the grey
    // cover.
    const std::uint8_t* p = shot.GetPixelAddress(40, 150);
    // The four lines of 16 end at y 26 + 64 = 90, so the point at 150 shows the list itself and no
    // item. Grey here would mean the cover won, black that the clip cut the list.
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{255, 255, 255})) << "see combobox-open.png";
}

TEST(ComboBoxModel, RecordsByVersionAndEXTextReadBack)
{
    CGUIComboBoxModel model;
    model.SetSize(90, 20);
    model.SetText("t");
    model.SetListBoxSize(70);
    // A line height of 0 is raised to 1, and it is the raised value that goes into the record and
    // the text below.
    model.SetListBoxLineHeight(0);
    EXPECT_EQ(model.GetListBoxLineHeight(), 1);
    model.AddListItem("x");
    model.AddListItem("y");
    model.SetSelectedIndex(1);
    fileimage::CFileImageMaker maker;
    model.Save(maker);
    const Bytes record = maker.GetImage();
    CGUIComboBoxModel loaded;
    fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
    ASSERT_TRUE(loaded.Load(40, reader));
    fileimage::CFileImageMaker again;
    loaded.Save(again);
    EXPECT_EQ(again.GetImage(), record);
    // Each prefix shorter than the record must be refused, the empty one included, each time by a
    // new model.
    for (std::size_t cut = 0; cut < record.size(); ++cut) {
        fileimage::CFileImageAnalyser short_(record.data(), record.data() + cut);
        EXPECT_FALSE(CGUIComboBoxModel().Load(40, short_)) << cut;
    }
    // Version 23 ends after the character spacing: the list keeps its
    // settings and items.
    CGUIComboBoxModel old;
    old.SetListBoxSize(33);
    old.AddListItem("kept");
    fileimage::CFileImageAnalyser r23(record.data(), record.data() + record.size());
    // The full version 40 record is read as version 23. Loading stops early, and the bytes left
    // over are not an error.
    ASSERT_TRUE(old.Load(23, r23));
    EXPECT_EQ(old.GetText(), "t");
    EXPECT_EQ(old.GetListBoxSize(), 33);
    EXPECT_EQ(old.GetListItems(), std::vector<std::string>{"kept"});

    std::string text;
    model.WriteEX("*\t", text);
    const std::string utf8 = platform::Cp932ToUtf8(text);
    // A comma and a space follow each item, the last one too, so the closing bracket comes after
    // ", ".
    EXPECT_NE(utf8.find("*\tリストボックスリスト内容 = [\"x\", \"y\", ]\r\n"), std::string::npos) << utf8;
    EXPECT_NE(utf8.find("*\tリストボックスフォントサイズ = 16\r\n"), std::string::npos);
    widgettest::CEXNode node(text);
    CGUIComboBoxModel read;
    read.ReadEX(node.Node());
    std::string back;
    read.WriteEX("*\t", back);
    // Comparing the second text with the first checks all written keys without naming them.
    EXPECT_EQ(back, text);
    std::string empty;
    CGUIComboBoxModel().WriteEX("*\t", empty);
    // A model without items leaves the list key out altogether instead of writing an empty list.
    EXPECT_EQ(platform::Cp932ToUtf8(empty).find("リスト内容"), std::string::npos);
    widgettest::CEXNode none("");
    CGUIComboBoxModel missing;
    missing.ReadEX(none.Node());
    // With no keys at all the size becomes 0 x 0; unlike the check box, there is no default of 16.
    EXPECT_EQ((std::vector<int>{missing.GetWidth(), missing.GetHeight()}), (std::vector<int>{0, 0}));
}

TEST(ComboBoxStateRoundTrip, TheItemsChoiceAndTextComeBackIntoTheList)
{
    Bytes image;
    {
        // The first engine lives only in this block, so the image is all that passes from it to
        // the fresh one.
        testsupport::CPartsFrameFixture frame(ScrollbarOptions(false));
        ASSERT_TRUE(frame.IsStarted());
        CGUIComponent* part = frame.Engine().GetMainScene().GetComponent(10);
        part->SetType(CGUIComboBoxView::kKind, 1);
        for (const char* item : {"one", "two", "three"})
            Combo(part).AddListItem(item);
        Combo(part).SetSelectedIndex(2);
        frame.Update(16);
        // Selecting item 2 has set the text to "three". Replacing it makes text and choice
        // disagree, so a load that worked the text out from the choice again would be noticed.
        Combo(part).GetModel().SetText("typed");
        frame.Update(16);
        image = widgettest::SavePartsState(frame);
    }
    testsupport::CPartsFrameFixture fresh(ScrollbarOptions(false));
    ASSERT_TRUE(fresh.IsStarted());
    ASSERT_TRUE(widgettest::LoadPartsState(fresh, image));
    // The check comes after an update, because that is when the view could bring its list into
    // line and overwrite the text.
    fresh.Update(16);
    CGUIComboBoxView& combo = Combo(fresh.Engine().GetMainScene().GetComponent(10));
    EXPECT_EQ(combo.GetListBox()->GetModel().GetItems(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(combo.GetListBox()->GetModel().GetSelectedIndex(), 2);
    EXPECT_EQ(combo.GetModel().GetText(), "typed") << "the loaded text stands";
    // The update after loading must not have altered anything that is saved: the bytes equal those
    // of the first engine.
    EXPECT_EQ(partsengine::MakePartsStateImage(fresh.Engine(), false), image);
}

} // namespace

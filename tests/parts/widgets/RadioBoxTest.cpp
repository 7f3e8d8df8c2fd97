// The radio-button box over check boxes clicked through the input engine:
// one checked at a time, what the script hears and in which order, and the
// box's list through its record, its EX text and its attach.
#include "tests/parts/widgets/ButtonFixture.h"
#include "tests/parts/widgets/EXNode.h"
#include "tests/parts/widgets/PartsStateReload.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/widgets/checkbox/GUICheckBoxView.h"
#include "parts/widgets/radiobox/GUIRadioButtonBoxView.h"
#include "platform/TextCodec.h"

namespace {

using namespace buttontest;
using widgettest::CEXNode;
using partsengine::CGUICheckBoxView;
using partsengine::CGUIRadioButtonBoxModel;
using partsengine::CGUIRadioButtonBoxView;

CGUICheckBoxView& Box(CGUIComponent* part)
{
    return *static_cast<CGUICheckBoxView*>(part->GetView());
}

// Check boxes A, B and C (parts 11 to 13, 16 x 16, at x 10, 40 and 70) in
// the radio-button box of part 10.
class RadioBox : public CButtonFrame {
protected:
    void SetUp() override
    {
        CButtonFrame::SetUp();
        if (IsSkipped())
            return;
        for (int i = 0; i < 3; ++i) {
            boxes[i] = Scene().GetComponent(11 + i);
            boxes[i]->SetType(CGUICheckBoxView::kKind, 1);
            boxes[i]->SetPos(10.0f + 30.0f * float(i), 20.0f);
            boxes[i]->EditModel().userValue = i;
        }
        radio = Scene().GetComponent(10);
        radio->SetType(CGUIRadioButtonBoxView::kKind, 1);
        radio->EditModel().userValue = 9;
        for (int number : {11, 12, 13})
            View().AddCheckBox(number);
        Step();
        TakeMessages();
    }

    CGUIRadioButtonBoxView& View() { return *static_cast<CGUIRadioButtonBoxView*>(radio->GetView()); }
    void Click(int index)
    {
        input.MoveTo(15 + 30 * index, 25);
        Step();
        input.Hold(kLeft);
        Step();
        input.Release(kLeft);
        Step();
        input.MoveTo(200, 90);
        Step();
    }
    // The Changed and ChangedFlg messages, in order.
    std::vector<std::string> Changes()
    {
        std::vector<std::string> changes;
        for (const std::string& m : TakeMessages())
            if (m.find(" Changed") != std::string::npos)
                changes.push_back(m);
        return changes;
    }
    std::vector<bool> Checked() const
    {
        return {Box(boxes[0]).IsChecked(), Box(boxes[1]).IsChecked(), Box(boxes[2]).IsChecked()};
    }

    CGUIComponent* boxes[3] = {};
    CGUIComponent* radio = nullptr;
};

TEST_F(RadioBox, CheckingBWhileAIsCheckedTellsTheBoxChangeThenAThenB)
{
    Box(boxes[0]).SetCheckState(true);
    EXPECT_EQ(Changes(), (std::vector<std::string>{"10/9 Changed()", "11/0 ChangedFlg(1)"}));
    Click(1);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Changes(), (std::vector<std::string>{"10/9 Changed()", "11/0 ChangedFlg(0)", "12/1 ChangedFlg(1)"}));

    // Clicking the checked B keeps it checked: B tells its state once, the
    // box tells nothing.
    Click(1);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Changes(), std::vector<std::string>{"12/1 ChangedFlg(1)"});
}

TEST_F(RadioBox, ADisabledMemberStaysCheckedAndAnAddedCheckedBoxIsUnchecked)
{
    Box(boxes[0]).SetCheckState(true);
    Box(boxes[0]).GetModel().SetEnabled(false);
    Click(2);
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, true}));
    TakeMessages();

    // A fourth box, checked, joins while others are checked.
    CGUIComponent* d = Scene().GetComponent(14);
    d->SetType(CGUICheckBoxView::kKind, 1);
    Box(d).SetCheckState(true);
    TakeMessages();
    View().AddCheckBox(14);
    EXPECT_FALSE(Box(d).IsChecked());
    EXPECT_EQ(Changes(), std::vector<std::string>{"14/-1 ChangedFlg(0)"});
    EXPECT_EQ(View().GetCheckBoxCount(), 4);

    // Not added: the box itself, a missing part, a part of another kind.
    Scene().GetComponent(15);
    for (int number : {10, 99, 15})
        View().AddCheckBox(number);
    EXPECT_EQ(View().GetCheckBoxCount(), 4);
    // Adding one again moves it to the end; removing lets it go.
    View().AddCheckBox(11);
    EXPECT_EQ((std::vector<int>{View().GetCheckBoxAt(0), View().GetCheckBoxAt(3), View().GetCheckBoxAt(4)}),
              (std::vector<int>{12, 11, 0}));
    View().RemoveCheckBox(13);
    EXPECT_FALSE(View().ContainsCheckBox(13));
    Box(boxes[2]).GetModel().SetEnabled(true);
    Box(boxes[2]).SetCheckState(false);
    EXPECT_FALSE(Box(boxes[2]).IsChecked()) << "no longer kept checked";
    View().ClearCheckBoxes();
    EXPECT_EQ(View().GetCheckBoxCount(), 0);
}

TEST_F(RadioBox, APartGoneFromTheListLeavesTheBoxAtItsNextAttach)
{
    Scene().GetComponent(14)->SetType(CGUICheckBoxView::kKind, 1);
    View().AddCheckBox(14);
    Scene().GetStack().GetList().DeleteComponent(14);
    View().AttachCheckBoxes();
    EXPECT_EQ(View().GetCheckBoxCount(), 3);
    // A box deleted before its check boxes leaves them working alone.
    Scene().GetStack().GetList().DeleteComponent(10);
    Click(0);
    Click(1);
    EXPECT_EQ(Checked(), (std::vector<bool>{true, true, false}));
}

TEST_F(RadioBox, ABoxListingItsOwnNumberStaysABoxAndDropsTheNumber)
{
    // A damaged state lists the box among its own check boxes. Its load
    // ends with the attach, which must not make the box's own part a check
    // box (that would replace the very view attaching).
    View().GetModel().AddCheckBox(10);
    ASSERT_TRUE(LoadPartsImage(frame, widgettest::SavePartsState(frame)));
    radio = Scene().GetComponent(10);
    for (int i = 0; i < 3; ++i)
        boxes[i] = Scene().GetComponent(11 + i);
    ASSERT_EQ(radio->GetViewKind(), CGUIRadioButtonBoxView::kKind);
    EXPECT_EQ(View().GetModel().GetCheckBoxes(), (std::vector<int>{11, 12, 13}));
    Click(1);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false}));

    // Listed once more, before any attach: a check walks the list past the
    // box's own number, and removing that number leaves the box as it is.
    View().GetModel().AddCheckBox(10);
    Click(0);
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false}));
    View().RemoveCheckBox(10);
    ASSERT_EQ(radio->GetViewKind(), CGUIRadioButtonBoxView::kKind);
    EXPECT_EQ(View().GetModel().GetCheckBoxes(), (std::vector<int>{11, 12, 13}));
}

TEST(RadioBoxModel, TheListThroughItsRecordAndItsEXText)
{
    CGUIRadioButtonBoxModel model;
    for (int number : {1001, 1002, 1001, 7})
        model.AddCheckBox(number);
    EXPECT_EQ(model.GetCheckBoxes(), (std::vector<int>{1002, 1001, 7}));
    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(model.Save(maker));
    const std::vector<std::uint8_t> record = maker.GetImage();
    CGUIRadioButtonBoxModel loaded;
    loaded.AddCheckBox(5);
    fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(loaded.GetCheckBoxes(), model.GetCheckBoxes());
    // A cut record keeps the numbers read so far.
    fileimage::CFileImageAnalyser cut(record.data(), record.data() + record.size() - 1);
    EXPECT_FALSE(loaded.Load(cut));
    EXPECT_EQ(loaded.GetCheckBoxes(), (std::vector<int>{1002, 1001}));

    std::string text;
    const auto nameOf = [](int number) { return number == 1001 ? std::string("p") : "q\"" + std::to_string(number); };
    ASSERT_TRUE(model.WriteEX("*\t", text, nameOf));
    EXPECT_EQ(text, platform::Utf8ToCp932("*\tチェックボックスリスト = [\"q\\\"1002\", \"p\", \"q\\\"7\", ]\r\n"));
    CEXNode node(text);
    CGUIRadioButtonBoxModel read;
    ASSERT_TRUE(read.ReadEX(node.Node(), [](const std::string& name) { return name == "p" ? 1001 : 5; }));
    EXPECT_EQ(read.GetCheckBoxes(), (std::vector<int>{1001, 5})) << "each keeps the place of its last entry";
    std::string none;
    CGUIRadioButtonBoxModel empty;
    ASSERT_TRUE(empty.WriteEX("*\t", none, nameOf));
    EXPECT_EQ(none, "");
}

} // namespace

// A text box, a scrolled multi-line text box and a spin box through the
// parts state into a fresh engine: their texts, value and scroll come back,
// the state saved again is the same bytes, and the loaded boxes report no
// change of their own.
#include "tests/parts/widgets/ButtonFixture.h"
#include "tests/parts/widgets/PartsStateReload.h"

#include "parts/core/EventArgs.h"
#include "parts/widgets/multitextbox/GUIMultiTextBoxView.h"
#include "parts/widgets/scrollbar/GUIScrollbarModel.h"
#include "parts/widgets/spinbox/GUISpinBoxView.h"
#include "parts/widgets/textbox/GUITextBoxView.h"

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIMultiTextBoxView;
using partsengine::CGUISpinBoxView;
using partsengine::CGUITextBoxView;
using Bytes = std::vector<std::uint8_t>;

// The cast is unchecked: View must be the class whose kKind the part was given by SetType, or, in
// a loaded frame, the kind the part had when saved.
template <typename View>
View& ViewOf(testsupport::CPartsFrameFixture& frame, int number)
{
    return *static_cast<View*>(frame.Engine().GetMainScene().GetComponent(number)->GetView());
}

// The numbers of the parts that sent Changed or Fixed, the queue emptied.
std::vector<int> TakeTextEvents(testsupport::CPartsFrameFixture& frame)
{
    // One entry per event, so a part that sent both Changed and Fixed is listed twice.
    std::vector<int> senders;
    // The scene hands its queue out as const here, but emptying it needs RemoveFront, hence the
    // cast.
    auto& list = const_cast<partsengine::CGUIMessageList&>(frame.Engine().GetMainScene().GetMessagesConst());
    // The front message is read before it is removed; messages of other types are dropped too, and
    // a null front ends the loop.
    while (const partsengine::CGUIMessage* message = list.GetFront()) {
        if (message->GetType() == partsengine::kEventChanged || message->GetType() == partsengine::kEventFixed)
            senders.push_back(message->GetSenderNumber());
        list.RemoveFront();
    }
    return senders;
}

TEST(TextFieldStateRoundTrip, TheThreeKindsComeBackWholeAndSendNoChanged)
{
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "line " + std::to_string(i) + "\n";
    const std::string name = "\x96\xbc\x91\x4f"; // "名前"
    Bytes image;
    {
        // This frame lives only in the inner block, so it is gone before the fresh one starts and
        // only the image's bytes pass between them.
        testsupport::CPartsFrameFixture frame(buttontest::ButtonOptions(false));
        ASSERT_TRUE(frame.IsStarted());
        partsengine::CGUIScene& scene = frame.Engine().GetMainScene();
        scene.GetComponent(10)->SetType(CGUITextBoxView::kKind, 1);
        scene.GetComponent(11)->SetType(CGUIMultiTextBoxView::kKind, 1);
        scene.GetComponent(11)->SetPos(0, 40);
        scene.GetComponent(12)->SetType(CGUISpinBoxView::kKind, 1);
        scene.GetComponent(12)->SetPos(0, 300);
        ViewOf<CGUITextBoxView>(frame, 10).GetModel().SetText(name);
        ViewOf<CGUITextBoxView>(frame, 10).GetModel().SetMaxChars(8);
        ViewOf<CGUIMultiTextBoxView>(frame, 11).GetModel().SetText(lines);
        CGUISpinBoxView& spin = ViewOf<CGUISpinBoxView>(frame, 12);
        spin.GetModel().SetMaximum(20);
        // 0.25 and 7.5 are exact in binary floating point, so no rounding blurs the comparison
        // after loading.
        spin.GetModel().SetIncrement(0.25f);
        spin.GetModel().SetDecimals(2);
        spin.SetValue(7.5f);
        frame.Update(16);
        // Set after an update has run with the forty lines in place; the next two updates carry
        // the bar's position into the model.
        ViewOf<CGUIMultiTextBoxView>(frame, 11).VerticalBarModel()->SetScrollPosition(48);
        frame.Update(16);
        frame.Update(16);
        // Stops the test if the scroll never reached the model, since the reload would then prove
        // nothing about it.
        ASSERT_EQ(ViewOf<CGUIMultiTextBoxView>(frame, 11).GetModel().GetVerticalScroll(), 48);
        image = widgettest::SavePartsState(frame);
    }
    testsupport::CPartsFrameFixture fresh(buttontest::ButtonOptions(false));
    ASSERT_TRUE(fresh.IsStarted());
    ASSERT_TRUE(widgettest::LoadPartsState(fresh, image));
    // Updates run before the queue is read, so a Changed sent late, by an update and not by the
    // load itself, is caught as well.
    for (int i = 0; i < 3; ++i)
        fresh.Update(16);
    EXPECT_EQ(TakeTextEvents(fresh), std::vector<int>{}) << "loaded text is not typed text";

    CGUITextBoxView& box = ViewOf<CGUITextBoxView>(fresh, 10);
    EXPECT_EQ(box.GetModel().GetText(), name);
    EXPECT_EQ(box.GetModel().GetMaxChars(), 8);
    CGUIMultiTextBoxView& multi = ViewOf<CGUIMultiTextBoxView>(fresh, 11);
    EXPECT_EQ(multi.GetModel().GetText(), lines);
    EXPECT_EQ(multi.VerticalBarModel()->GetScrollPosition(), 48);
    CGUISpinBoxView& spin = ViewOf<CGUISpinBoxView>(fresh, 12);
    EXPECT_FLOAT_EQ(spin.GetModel().GetValue(), 7.5f);
    EXPECT_FLOAT_EQ(spin.GetModel().GetIncrement(), 0.25f);
    // The value 7.5 written with the two decimals set above, in the spin box's own inner text box.
    EXPECT_EQ(spin.GetTextBox()->GetModel().GetText(), "7.50");
    // Taken after the three updates, so neither loading nor updating may alter what is saved.
    EXPECT_EQ(widgettest::SavePartsState(fresh), image);
}

} // namespace

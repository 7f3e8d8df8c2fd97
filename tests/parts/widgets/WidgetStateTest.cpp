// Check boxes in a radio-button box and a message window through the parts
// state into a fresh engine: the same bytes, the same frame, and a group
// that still keeps one box checked, though the box's number comes before
// its check boxes'.
#include "tests/parts/widgets/ButtonFixture.h"

#include "parts/core/PartsStateEnvelope.h"
#include "parts/core/PartsStateImage.h"
#include "parts/widgets/checkbox/GUICheckBoxView.h"
#include "parts/widgets/messagewindow/GUIMessageWindowView.h"
#include "parts/widgets/radiobox/GUIRadioButtonBoxView.h"
#include "tests/support/FakePageMachine.h"
#include "vm/tarnvm/ObjType.h"

namespace {

using namespace buttontest;
using partsengine::CGUICheckBoxView;
using partsengine::CGUIMessageWindowView;
using partsengine::CGUIRadioButtonBoxView;
using Bytes = std::vector<std::uint8_t>;

// The cast is unchecked, so the part must already have been given the check box kind.
CGUICheckBoxView& Box(partsengine::CGUIScene& scene, int number)
{
    return *static_cast<CGUICheckBoxView*>(scene.GetComponent(number)->GetView());
}

// The scene is asked for its messages through a const accessor, so the const is cast away to
// remove them. Called before the save, this makes sure that a created event found after loading
// cannot be one saved with the image.
void EmptyQueue(partsengine::CGUIScene& scene)
{
    auto& queue = const_cast<partsengine::CGUIMessageList&>(scene.GetMessagesConst());
    while (queue.GetFront())
        queue.RemoveFront();
}

TEST(WidgetStateRoundTrip, CheckBoxesTheirRadioBoxAndAMessageWindowComeBackWhole)
{
    // The image and the frame are declared outside the block so that they outlast the first
    // engine, which is gone before the second starts.
    Bytes image;
    Bytes before;
    {
        CPartsFrameFixture frame(ButtonOptions(true));
        // Only the first start may skip. Once it has worked, a context can be made here, so the
        // second start is asserted.
        if (!frame.IsStarted())
            GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
        partsengine::CGUIScene& scene = frame.Engine().GetMainScene();
        // Parts 11, 12 and 13 get the labels A, B and C and stand 24 apart, at heights 10, 34 and
        // 58.
        for (int i = 0; i < 3; ++i) {
            CGUIComponent* part = scene.GetComponent(11 + i);
            part->SetType(CGUICheckBoxView::kKind, 1);
            part->SetPos(10.0f, 10.0f + 24.0f * float(i));
            Box(scene, 11 + i).GetModel().SetText(std::string(1, char('A' + i)));
        }
        // The third box is drawn as a button with a size of its own, so the compared bytes and
        // frame cover that mode as well.
        Box(scene, 13).GetModel().SetButtonMode(true);
        Box(scene, 13).GetModel().SetSize(40, 20);
        CGUIComponent* radio = scene.GetComponent(5);
        radio->SetType(CGUIRadioButtonBoxView::kKind, 1);
        for (int number : {11, 12, 13})
            static_cast<CGUIRadioButtonBoxView*>(radio->GetView())->AddCheckBox(number);
        // The middle box is the checked one at the save, which the group test at the end builds
        // on.
        Box(scene, 12).SetCheckState(true);
        CGUIComponent* window = scene.GetComponent(20);
        window->SetType(CGUIMessageWindowView::kKind, 1);
        window->SetPos(120, 20);
        auto& view = *static_cast<CGUIMessageWindowView*>(window->GetView());
        view.GetModel().SetCGName(Named("M", partsengine::kSuffixNormal));
        view.GetModel().SetTextArea(4, 4, 80, 28);
        view.GetModel().SetKeyWaitMarkPos(70, 10, 1);
        view.GetModel().SetKeyWaitMarkShow(true);
        view.SetMessage("Hi", 1, "", 0, 0);
        frame.Update(16);
        // The text is brought to its end before the save because a loaded window shows its text
        // whole; saved halfway, the two frames could differ.
        view.FinishTextDisplay();
        frame.Update(16);
        EmptyQueue(scene);
        image = partsengine::MakePartsStateImage(frame.Engine(), false);
        ASSERT_FALSE(image.empty());
        before = DrawFrame(frame, "widget-state-saved");
    }
    CPartsFrameFixture fresh(ButtonOptions(true));
    // The load needs a started engine, and this one has had no widget set up in it, so what is
    // found below came from the image.
    ASSERT_TRUE(fresh.IsStarted());
    ASSERT_TRUE(LoadPartsImage(fresh, image));
    fresh.Update(16);
    fresh.Update(16);
    partsengine::CGUIScene& scene = fresh.Engine().GetMainScene();
    // The loaded window keeps its text whole and its mark hidden.
    auto& window = *static_cast<CGUIMessageWindowView*>(scene.GetComponent(20)->GetView());
    EXPECT_TRUE(window.IsTextDisplayFinished());
    EXPECT_FALSE(window.GetMarkChild()->GetModel().shown);
    // The window was saved with its mark shown and comes back with it hidden, so the mark is shown
    // again before the bytes and the frame are compared.
    window.GetModel().SetKeyWaitMarkShow(true);
    fresh.Update(16);
    EXPECT_EQ(partsengine::MakePartsStateImage(fresh.Engine(), false), image) << "a second save gives the same bytes";
    EXPECT_TRUE(DrawFrame(fresh, "widget-state-loaded") == before) << "see the frames widget-state-*";
    // The loop takes each message off as it checks it, which leaves the queue empty at its end.
    for (auto& messages = const_cast<partsengine::CGUIMessageList&>(scene.GetMessagesConst()); messages.GetFront();
         messages.RemoveFront())
        EXPECT_NE(messages.GetFront()->GetType(), partsengine::kEventCreated) << "loaded widgets were made long ago";

    // The box, loaded before its check boxes, still keeps one checked.
    Box(scene, 11).SetCheckState(true);
    // Box 12 was checked when the image was made. That it goes off when 11 goes on shows that the
    // group found its boxes again, although part 5 is loaded before 11 to 13.
    EXPECT_EQ((std::vector<bool>{Box(scene, 11).IsChecked(), Box(scene, 12).IsChecked(), Box(scene, 13).IsChecked()}),
              (std::vector<bool>{true, false, false}));
    // Unchecking the one checked box has no effect, so the group is never left without a checked
    // box.
    Box(scene, 11).SetCheckState(false);
    EXPECT_TRUE(Box(scene, 11).IsChecked());
}

} // namespace

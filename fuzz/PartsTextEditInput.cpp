// Arbitrary bytes typed, composed and pasted between key presses and clicks
// into a focused one-line or multi-line text box, as a player would. After
// every frame the box's text is its model's, within the maximum characters,
// and the caret and the anchor lie inside it.
//
// The first byte picks the box (bit 7: multi-line) and the maximum (1 to
// 64 characters). The rest are steps: a byte's value % 8 picks the step,
// which may take further bytes: a key held or let go (one byte: the key),
// text typed (a length byte and the bytes), a composition begun or ended,
// a paste (a length byte and the bytes), a click (two bytes: the point),
// frames (one byte: the time), or the text replaced from outside (a length
// byte and the bytes).
#include "foundation/common/InterfaceIds.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "host/mainwindow/InputString.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIMessageList.h"
#include "parts/core/GUIScene.h"
#include "parts/core/Projection.h"
#include "parts/widgets/WidgetViews.h"
#include "parts/widgets/multitextbox/GUIMultiTextBoxView.h"
#include "parts/widgets/textbox/GUITextBoxView.h"
#include "parts/widgets/textedit/SJISText.h"
#include "platform/Clipboard.h"
#include "tests/support/FakeInputEngine.h"
#include "tests/support/FakeMainSystem.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIMultiTextBoxView;
using partsengine::CGUITextBoxView;
using partsengine::CTextEditCore;
using partsengine::CTextFieldModel;

// Backspace, Enter, Shift, Ctrl, End, Home, the arrows, Delete, the left
// button and the letters of the clipboard keys.
constexpr int kKeys[] = {8, 13, 16, 17, 35, 36, 37, 38, 39, 40, 46, 1, 'A', 'C', 'X', 'V'};
constexpr int kTextBox = 10;
constexpr int kMultiTextBox = 11;

struct SWorld {
    SWorld()
    {
        usernotice::SetNoBoxes(true);
        CreateSurfaceFactory();
        CreateGraphImplement();
        CreateTextSurfaceManager();
        AttachTextSurfaceRenderers();
        partsengine::SetDefaultProjection(640, 480);
        partsengine::RegisterWidgetViews();
        mainSystem.provided.push_back({IID_IInputString, static_cast<IInputString*>(&inputString)});
        engine = std::make_unique<partsengine::CGUIEngine>();
        partsengine::CGUIScene& scene = engine->GetMainScene();
        scene.GetComponent(kTextBox)->SetType(CGUITextBoxView::kKind, 1);
        scene.GetComponent(kMultiTextBox)->SetType(CGUIMultiTextBoxView::kKind, 1);
        scene.GetComponent(kMultiTextBox)->SetPos(0, 40);
    }
    testsupport::CFakeMainSystem mainSystem;
    testsupport::CFakeInputEngine input{mainSystem};
    mainwindow::CInputString inputString;
    std::unique_ptr<partsengine::CGUIEngine> engine;
};

struct SInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool Empty() const { return at >= size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    // A length byte (up to 32) and that many bytes, cut at the input's end.
    std::string Text()
    {
        const std::size_t length = Byte() % 33;
        std::string text;
        while (text.size() < length && at < size)
            text += char(data[at++]);
        return text;
    }
};

void Check(CTextEditCore& core, CTextFieldModel& model)
{
    const int count = partsengine::CountSJISChars(core.GetText());
    if (core.GetText() != model.GetText() || count > model.GetMaxChars())
        std::abort();
    if (core.GetCaretIndex() < 0 || core.GetCaretIndex() > count || core.GetAnchor() < -1 || core.GetAnchor() > count)
        std::abort();
}

void Frame(SWorld& world, CTextEditCore& core, CTextFieldModel& model, int elapsed)
{
    world.engine->UpdateParts(elapsed, elapsed, false, 1.0f, 1.0f);
    auto& queue = const_cast<partsengine::CGUIMessageList&>(world.engine->GetMainScene().GetMessagesConst());
    while (queue.GetFront())
        queue.RemoveFront();
    Check(core, model);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SWorld world;
    if (size < 1 || size > 1024)
        return 0;
    SInput in{data, size};
    const std::uint8_t head = in.Byte();
    const bool multiLine = (head & 0x80) != 0;
    CGUIComponent* part = world.engine->GetMainScene().GetComponent(multiLine ? kMultiTextBox : kTextBox);
    CTextEditCore* core = nullptr;
    CTextFieldModel* model = nullptr;
    if (multiLine) {
        auto* view = static_cast<CGUIMultiTextBoxView*>(part->GetView());
        core = view;
        model = &view->GetModel();
    } else {
        auto* view = static_cast<CGUITextBoxView*>(part->GetView());
        core = view;
        model = &view->GetModel();
    }
    // A fresh start: nothing held, no composition, an empty box of the
    // input's maximum, focused.
    world.input.held.clear();
    world.inputString.SetComposing(false);
    model->SetMaxChars(1 + head % 64);
    model->SetText("");
    Frame(world, *core, *model, 16);
    part->GetView()->SetFocused(true);
    Frame(world, *core, *model, 16);

    while (!in.Empty()) {
        switch (in.Byte() % 8) {
        case 0: world.input.Hold(kKeys[in.Byte() % std::size(kKeys)]); break;
        case 1: world.input.Release(kKeys[in.Byte() % std::size(kKeys)]); break;
        case 2: world.inputString.AppendText(in.Text().c_str()); break;
        case 3: world.inputString.SetComposing(!world.inputString.IsComposing()); break;
        case 4:
            platform::SetClipboardText(in.Text());
            world.input.Hold(17);
            world.input.Hold('V');
            Frame(world, *core, *model, 16);
            world.input.Release('V');
            world.input.Release(17);
            break;
        case 5: {
            const int x = in.Byte();
            world.input.MoveTo(x, in.Byte());
            world.input.Hold(1);
            Frame(world, *core, *model, 16);
            world.input.Release(1);
            break;
        }
        case 6: Frame(world, *core, *model, in.Byte() * 4); break;
        default: model->SetText(in.Text()); break;
        }
        Frame(world, *core, *model, 16);
    }
    part->GetView()->SetFocused(false);
    Frame(world, *core, *model, 16);
    return 0;
}

/*
 * Puts engine-wide handlers into the script's table by function number: the busy state, a hit
 * test, the system scene's reset and its parts, number allocation and release, and a part's
 * bounds. No state is kept here. The handlers take their arguments by position, ask the engine or
 * the part's view, and leave the answer, or void, in the result.
 */
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIView.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PartsScriptAccess.h"
#include "parts/widgets/messagewindow/GUIMessageWindowView.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;

} // namespace

void FillEngineUtilities(PartsHandlerTable& h)
{
    h[789] = [](CHLLValue& r, const CHLLArgs&) { r.SetBool(Engine().IsPartsEngineBusy()); };
    // Asks the part's own view: a widget stays a widget.
    h[791] = [](CHLLValue& r, const CHLLArgs& a) {
        CGUIComponent* part = Part(a[0]);
        CGUIView* view = part ? part->GetView() : nullptr;
        r.SetBool(view && view->HitTest(a[1].GetInt(), a[2].GetInt(), a[3].GetInt()));
    };
    h[792] = [](CHLLValue& r, const CHLLArgs&) {
        Engine().ResetSystemScene();
        r.SetVoid();
    };
    // Only a message window the system scene already has takes the colour;
    // the fifth value is read and not used.
    h[793] = [](CHLLValue& r, const CHLLArgs& a) {
        CGUIComponent* part = Engine().FindSystemScenePart(a[0].GetInt());
        CGUIView* view = part ? part->GetView() : nullptr;
        // The kind check has to pass before the static_cast below, which tests nothing itself. A
        // missing part or a view of another kind leaves the colour alone.
        if (view && view->GetViewKind() == CGUIMessageWindowView::kKind)
            static_cast<CGUIMessageWindowView*>(view)->SetTextColor(a[1].GetInt(), a[2].GetInt(), a[3].GetInt());
        (void)a[4].GetInt();
        r.SetVoid();
    };
    h[794] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Engine().FindSystemScenePart(a[0].GetInt()))
            part->EditModel().shown = a[1].GetBool();
        r.SetVoid();
    };
    h[795] = [](CHLLValue& r, const CHLLArgs&) { r.SetInt(Engine().GetScriptNumbers().Allocate()); };
    h[796] = [](CHLLValue& r, const CHLLArgs& a) {
        Engine().ReleasePartsId(a[0].GetInt());
        r.SetVoid();
    };
    h[803] = [](CHLLValue& r, const CHLLArgs& a) {
        // The numbers start at 0, so the script gets defined values even if the call below leaves
        // one unset.
        int top = 0, bottom = 0, left = 0, right = 0;
        // a[5] is an input although it comes last; a[1] to a[4] are the references that receive
        // top, bottom, left and right.
        Engine().GetPartBoundingRect(a[0].GetInt(), top, bottom, left, right, a[5].GetInt());
        WriteInt(a[1], top);
        WriteInt(a[2], bottom);
        WriteInt(a[3], left);
        WriteInt(a[4], right);
        r.SetVoid();
    };
}

} // namespace partsengine

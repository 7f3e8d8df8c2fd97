#include "parts/core/GUIControllerStack.h"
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

// The part of the number made a message window (created when missing);
// null below 1.
CGUIMessageWindowView* Window(const tarnvm::CHLLArg& number)
{
    return static_cast<CGUIMessageWindowView*>(MainStack().GetMessageWindowView(number.GetInt()));
}

} // namespace

void FillMessageWindowFunctions(PartsHandlerTable& h)
{
    h[517] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIMessageWindowView* window = Window(a[0]))
            window->SetMessage(a[1].GetString(), a[2].GetInt(), a[3].GetString(), a[4].GetInt(), a[5].GetInt());
        r.SetVoid();
    };
    h[519] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIMessageWindowView* window = Window(a[0]))
            window->FinishTextDisplay();
        r.SetVoid();
    };
    h[520] = [](CHLLValue& r, const CHLLArgs& a) {
        CGUIMessageWindowView* window = Window(a[0]);
        r.SetBool(window && window->IsTextDisplayFinished());
    };
}

} // namespace partsengine

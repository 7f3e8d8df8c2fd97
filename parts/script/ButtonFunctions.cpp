#include "parts/core/GUIControllerStack.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PartsScriptAccess.h"
#include "parts/widgets/button/GUIButtonView.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;

// The part of the number made a button (created when missing); null below
// 1.
CGUIButtonView* Button(const tarnvm::CHLLArg& number)
{
    return static_cast<CGUIButtonView*>(MainStack().GetButtonView(number.GetInt()));
}

} // namespace

void FillButtonFunctions(PartsHandlerTable& h)
{
    h[220] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIButtonView* button = Button(a[0]))
            button->GetModel().SetText(a[1].GetString());
        r.SetVoid();
    };
}

} // namespace partsengine

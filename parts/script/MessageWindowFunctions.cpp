#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/messagewindow/GUIMessageWindowView.h"

#include <type_traits>
#include <utility>

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using Model = CGUIMessageWindowModel;
using View = CGUIMessageWindowView;
constexpr auto Window = WidgetView<View, &CGUIControllerStack::GetMessageWindowView>;
constexpr auto Data = WidgetModel<View, &CGUIControllerStack::GetMessageWindowView>;

// One value of the key-wait mark.
template <auto Field>
void MarkRead(CHLLValue& result, const CHLLArgs& a)
{
    using T = std::remove_cvref_t<decltype(std::declval<const SKeyWaitMark&>().*Field)>;
    const Model* model = Data(a[0]);
    widgetshapes::Answer(result, model ? model->GetKeyWaitMark().*Field : T{});
}

// The mark's loop CG through its four references. The name pattern goes
// only to a string variable; when the reference names none, nothing is
// written and the part is neither reached nor made.
void ReadMarkCG(CHLLValue& result, const CHLLArgs& a)
{
    result.SetVoid();
    if (!a[1].GetStringPage())
        return;
    const Model* model = Data(a[0]);
    if (!model)
        return;
    const SKeyWaitMark& mark = model->GetKeyWaitMark();
    WriteString(a[1], mark.cgName);
    WriteInt(a[2], mark.loopFirst);
    WriteInt(a[3], mark.loopCount);
    WriteInt(a[4], mark.loopTime);
}

void ReadTextArea(CHLLValue& result, const CHLLArgs& a)
{
    if (const Model* model = Data(a[0]))
        WriteArea(a, 1, model->GetTextArea());
    result.SetVoid();
}

void ReadSpacing(CHLLValue& result, const CHLLArgs& a)
{
    if (const Model* model = Data(a[0])) {
        WriteInt(a[1], model->GetCharSpacing());
        WriteInt(a[2], model->GetLineSpacing());
    }
    result.SetVoid();
}

} // namespace

void FillMessageWindowFunctions(PartsHandlerTable& h)
{
    h[493] = WidgetCall<Data, &Model::SetActive>;
    h[494] = WidgetCall<Data, &Model::SetInactiveMultiplyColor>;
    h[495] = WidgetCall<Data, &Model::GetInactiveColorR>;
    h[496] = WidgetCall<Data, &Model::GetInactiveColorG>;
    h[497] = WidgetCall<Data, &Model::GetInactiveColorB>;
    h[498] = WidgetCall<Data, &Model::SetCGName>;
    h[499] = WidgetCall<Data, &Model::GetCGName>;
    h[500] = WidgetCall<Data, &Model::SetFlatName>;
    h[501] = WidgetCall<Data, &Model::GetFlatName>;
    h[502] = WidgetCall<Data, &Model::SetFlatWaitFrame>;
    h[503] = WidgetCall<Data, &Model::GetFlatWaitFrame>;
    // A script that waits for the frame on no window goes on.
    h[504] = [](CHLLValue& r, const CHLLArgs& a) {
        View* window = Window(a[0]);
        r.SetBool(!window || window->HasFlatReachedFrame());
    };
    // A picture that is not a Flat stays as it is.
    h[505] = [](CHLLValue& r, const CHLLArgs& a) {
        View* window = Window(a[0]);
        r.SetBool(window && window->RestartFlat());
    };
    h[506] = WidgetCall<Window, &View::SkipFlatToEnd>;
    h[507] = WidgetCall<Data, &Model::SetKeyWaitMarkCG>;
    h[508] = ReadMarkCG;
    h[509] = WidgetCall<Data, &Model::SetKeyWaitMarkFlatName>;
    h[510] = MarkRead<&SKeyWaitMark::flatName>;
    h[511] = WidgetCall<Data, &Model::SetKeyWaitMarkPos>;
    h[512] = MarkRead<&SKeyWaitMark::x>;
    h[513] = MarkRead<&SKeyWaitMark::y>;
    h[514] = MarkRead<&SKeyWaitMark::z>;
    // Not saved with the window: a loaded one hides its mark until this.
    h[515] = WidgetCall<Data, &Model::SetKeyWaitMarkShow>;
    h[516] = MarkRead<&SKeyWaitMark::shown>;
    h[517] = WidgetCall<Window, &View::SetMessage>;
    h[518] = WidgetCall<Data, &Model::GetText>;
    h[519] = WidgetCall<Window, &View::FinishTextDisplay>;
    h[520] = WidgetCall<Window, &View::IsTextDisplayFinished>;
    h[521] = WidgetCall<Data, &Model::SetTextArea>;
    h[522] = ReadTextArea;
    h[523] = WidgetCall<Data, &Model::SetTextPosition>;
    h[524] = WidgetCall<Data, &Model::GetTextPosition>;
    h[525] = WidgetSetFont<Data>;
    h[526] = WidgetGetFont<Data>;
    h[527] = WidgetCall<Data, &Model::SetTextSpeed>;
    h[528] = WidgetCall<Data, &Model::GetTextSpeed>;
    h[529] = WidgetCall<Data, &Model::SetTextSpacing>;
    h[530] = ReadSpacing;
}

} // namespace partsengine

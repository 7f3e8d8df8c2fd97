/*
 * Fills rows 341 to 372 for the multi-line text box: most act on its model through Data, while 370
 * and 372 go through the view.
 */
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/TextFieldRows.h"
#include "parts/widgets/textbox/GUITextBoxView.h"

namespace partsengine {

namespace {

using namespace script;
using Model = CGUITextBoxModel;
using View = CGUITextBoxView;
constexpr auto Box = WidgetView<View, &CGUIControllerStack::GetTextBoxView>;
constexpr auto Data = WidgetModel<View, &CGUIControllerStack::GetTextBoxView>;

} // namespace

void FillTextBoxFunctions(PartsHandlerTable& h)
{
    // Takes 25 rows, 9 for the field and 16 for the colours, so 341 to 365 are used and 366 is the
    // next.
    FillTextFieldRows<Data>(h, 341);
    h[366] = WidgetCall<Data, &Model::SetCGName>;
    h[367] = WidgetCall<Data, &Model::GetCGName>;
    h[368] = WidgetCall<Data, &Model::SetCharSpacing>;
    h[369] = WidgetCall<Data, &Model::GetCharSpacing>;
    // Through the view, which opens or closes the window's input method.
    h[370] = WidgetCall<Box, &View::SetInputState>;
    h[371] = WidgetCall<Data, &Model::GetInputState>;
    h[372] = WidgetCall<Box, &View::ResetInput>;
}

} // namespace partsengine

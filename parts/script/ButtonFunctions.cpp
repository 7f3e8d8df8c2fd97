/*
 * Binds the script's button calls to slots 207 to 227. Each slot pairs the button lookup with one
 * member of the model, and the templates of WidgetShapes turn that pair into a handler.
 */
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/button/GUIButtonModel.h"
#include "parts/widgets/button/GUIButtonView.h"

namespace partsengine {

namespace {

using namespace script;
using Model = CGUIButtonModel;
// Names the view getter once; all slots below reach the model through it.
constexpr auto Button = WidgetModel<CGUIButtonView, &CGUIControllerStack::GetButtonView>;

} // namespace

void FillButtonFunctions(PartsHandlerTable& h)
{
    h[207] = WidgetCall<Button, &Model::SetSize>;
    h[208] = WidgetCall<Button, &Model::SetEnabled>;
    h[209] = WidgetCall<Button, &Model::IsEnabled>;
    h[210] = WidgetCall<Button, &Model::SetButtonColor>;
    // The colour is set in one call but read back one component at a time, through three slots.
    h[211] = WidgetCall<Button, &Model::GetButtonColorR>;
    h[212] = WidgetCall<Button, &Model::GetButtonColorG>;
    h[213] = WidgetCall<Button, &Model::GetButtonColorB>;
    h[214] = WidgetSetFont<Button>;
    h[215] = WidgetGetFont<Button>;
    h[216] = WidgetCall<Button, &Model::SetCGName>;
    h[217] = WidgetCall<Button, &Model::GetCGName>;
    h[218] = WidgetCall<Button, &Model::SetFlatName>;
    h[219] = WidgetCall<Button, &Model::GetFlatName>;
    // No model member is named for the font, so the template's default one serves.
    h[220] = WidgetCall<Button, &Model::SetText>;
    h[221] = WidgetCall<Button, &Model::GetText>;
    h[222] = WidgetCall<Button, &Model::SetTextPosition>;
    h[223] = WidgetCall<Button, &Model::GetTextPosition>;
    h[224] = WidgetCall<Button, &Model::SetCharSpacing>;
    h[225] = WidgetCall<Button, &Model::GetCharSpacing>;
    h[226] = WidgetCall<Button, &Model::SetLineSpacing>;
    h[227] = WidgetCall<Button, &Model::GetLineSpacing>;
}

} // namespace partsengine

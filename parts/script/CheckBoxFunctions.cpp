/*
 * Binds the script's check box calls to slots 228 to 262. Two lookups over the same view getter
 * serve them: Box for members of the view and Data for members of the model. Plain settings go to
 * the model, while the image size and the change of the check state go to the view.
 */
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/checkbox/GUICheckBoxModel.h"
#include "parts/widgets/checkbox/GUICheckBoxView.h"

namespace partsengine {

namespace {

using namespace script;
using Model = CGUICheckBoxModel;
using View = CGUICheckBoxView;
// Use this lookup where a call needs the view itself; a member of Model cannot be paired with it.
constexpr auto Box = WidgetView<View, &CGUIControllerStack::GetCheckBoxView>;
constexpr auto Data = WidgetModel<View, &CGUIControllerStack::GetCheckBoxView>;

} // namespace

void FillCheckBoxFunctions(PartsHandlerTable& h)
{
    h[228] = WidgetCall<Data, &Model::SetSize>;
    // Width and height are members of the view, so these two cannot go through Data.
    h[229] = WidgetCall<Box, &View::GetCGWidth>;
    h[230] = WidgetCall<Box, &View::GetCGHeight>;
    h[231] = WidgetCall<Data, &Model::SetEnabled>;
    h[232] = WidgetCall<Data, &Model::IsEnabled>;
    // Through the view, which tells the radio-button boxes and the part.
    h[233] = WidgetCall<Box, &View::SetCheckState>;
    // Reading the state tells nobody anything, so the model is enough here, unlike for the setter
    // above.
    h[234] = WidgetCall<Data, &Model::IsChecked>;
    h[235] = WidgetCall<Data, &Model::SetButtonColor>;
    h[236] = WidgetCall<Data, &Model::GetButtonColorR>;
    h[237] = WidgetCall<Data, &Model::GetButtonColorG>;
    h[238] = WidgetCall<Data, &Model::GetButtonColorB>;
    h[239] = WidgetSetFont<Data>;
    h[240] = WidgetGetFont<Data>;
    h[241] = WidgetCall<Data, &Model::SetCGName>;
    h[242] = WidgetCall<Data, &Model::GetCGName>;
    // Three image names are kept apart: the plain one, the override and the override for the
    // checked state. The flat names from slot 247 on follow the same pattern.
    h[243] = WidgetCall<Data, &Model::SetOverrideCGName>;
    h[244] = WidgetCall<Data, &Model::GetOverrideCGName>;
    h[245] = WidgetCall<Data, &Model::SetOverrideCheckedCGName>;
    h[246] = WidgetCall<Data, &Model::GetOverrideCheckedCGName>;
    h[247] = WidgetCall<Data, &Model::SetFlatName>;
    h[248] = WidgetCall<Data, &Model::GetFlatName>;
    h[249] = WidgetCall<Data, &Model::SetOverrideFlatName>;
    h[250] = WidgetCall<Data, &Model::GetOverrideFlatName>;
    h[251] = WidgetCall<Data, &Model::SetOverrideCheckedFlatName>;
    h[252] = WidgetCall<Data, &Model::GetOverrideCheckedFlatName>;
    h[253] = WidgetCall<Data, &Model::SetText>;
    h[254] = WidgetCall<Data, &Model::GetText>;
    h[255] = WidgetCall<Data, &Model::SetTextPosition>;
    h[256] = WidgetCall<Data, &Model::GetTextPosition>;
    h[257] = WidgetCall<Data, &Model::SetButtonMode>;
    h[258] = WidgetCall<Data, &Model::IsButtonMode>;
    h[259] = WidgetCall<Data, &Model::SetCharSpacing>;
    h[260] = WidgetCall<Data, &Model::GetCharSpacing>;
    h[261] = WidgetCall<Data, &Model::SetLineSpacing>;
    h[262] = WidgetCall<Data, &Model::GetLineSpacing>;
}

} // namespace partsengine

/*
 * Connects the multi-line text box's script functions to its model. The rows it shares with other
 * text fields come from FillTextFieldRows, and those added here cover the scroll bars, the CG
 * name, spacing and insets.
 */
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/TextFieldRows.h"
#include "parts/widgets/multitextbox/GUIMultiTextBoxView.h"

namespace partsengine {

namespace {

using namespace script;
using Model = CGUIMultiTextBoxModel;
constexpr auto Data = WidgetModel<CGUIMultiTextBoxView, &CGUIControllerStack::GetMultiTextBoxView>;

} // namespace

void FillMultiTextBoxFunctions(PartsHandlerTable& h)
{
    // Starts the shared rows at 433. The box's own rows begin at 458, so the shared block has to
    // end by 457 or the assignments below would replace its last rows.
    FillTextFieldRows<Data>(h, 433);
    h[458] = WidgetCall<Data, &Model::SetVerticalBarShown>;
    h[459] = WidgetCall<Data, &Model::SetHorizontalBarShown>;
    h[460] = WidgetCall<Data, &Model::IsVerticalBarShown>;
    h[461] = WidgetCall<Data, &Model::IsHorizontalBarShown>;
    h[462] = WidgetCall<Data, &Model::SetCGName>;
    h[463] = WidgetCall<Data, &Model::GetCGName>;
    h[464] = WidgetCall<Data, &Model::SetCharSpacing>;
    h[465] = WidgetCall<Data, &Model::GetCharSpacing>;
    h[466] = WidgetCall<Data, &Model::SetLineSpacing>;
    h[467] = WidgetCall<Data, &Model::GetLineSpacing>;
    // Top, bottom, left, right.
    h[468] = WidgetCall<Data, &Model::SetInsets>;
    h[469] = WidgetCall<Data, &Model::GetInsetTop>;
    h[470] = WidgetCall<Data, &Model::GetInsetBottom>;
    h[471] = WidgetCall<Data, &Model::GetInsetLeft>;
    h[472] = WidgetCall<Data, &Model::GetInsetRight>;
}

} // namespace partsengine

#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/TextFieldRows.h"
#include "parts/widgets/spinbox/GUISpinBoxView.h"

namespace partsengine {

namespace {

using namespace script;
using Model = CGUISpinBoxModel;
using View = CGUISpinBoxView;
constexpr auto Box = WidgetView<View, &CGUIControllerStack::GetSpinBoxView>;
constexpr auto Data = WidgetModel<View, &CGUIControllerStack::GetSpinBoxView>;

} // namespace

// The model refuses a NaN for every float it keeps.
void FillSpinBoxFunctions(PartsHandlerTable& h)
{
    h[531] = WidgetCall<Data, &Model::SetSize>;
    h[532] = WidgetSetFont<Data>;
    h[533] = WidgetGetFont<Data>;
    h[534] = WidgetCall<Data, &Model::SetReadOnly>;
    h[535] = WidgetCall<Data, &Model::IsReadOnly>;
    // Through the view: clamped to the bounds, and the text shows it.
    h[536] = WidgetCall<Box, &View::SetValue>;
    h[537] = WidgetCall<Data, &Model::GetValue>;
    h[538] = WidgetCall<Data, &Model::SetDefaultValue>;
    h[539] = WidgetCall<Data, &Model::GetDefaultValue>;
    h[540] = WidgetCall<Data, &Model::SetMaximum>;
    h[541] = WidgetCall<Data, &Model::GetMaximum>;
    h[542] = WidgetCall<Data, &Model::SetMinimum>;
    h[543] = WidgetCall<Data, &Model::GetMinimum>;
    h[544] = WidgetCall<Data, &Model::SetIncrement>;
    h[545] = WidgetCall<Data, &Model::GetIncrement>;
    // Stored and read back as given; the text is drawn with at most 1,000.
    h[546] = WidgetCall<Data, &Model::SetDecimals>;
    h[547] = WidgetCall<Data, &Model::GetDecimals>;
    FillTextFieldColours<Data>(h, 548);
    h[564] = WidgetCall<Data, &Model::SetCGName>;
    h[565] = WidgetCall<Data, &Model::GetCGName>;
    h[566] = WidgetCall<Data, &Model::SetCharSpacing>;
    h[567] = WidgetCall<Data, &Model::GetCharSpacing>;
    h[568] = WidgetCall<Box, &View::ResetInput>;
}

} // namespace partsengine

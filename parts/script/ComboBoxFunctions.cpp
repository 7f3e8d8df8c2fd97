/*
 * Binds the script's combo box calls to slots 398 to 432. The calls cover both the box itself and
 * the list that belongs to it, so many settings occur twice, the list's with ListBox in the name.
 * Data reaches the model and Box the view, and which of the two a slot uses decides whether the
 * list part follows at once.
 */
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/combobox/GUIComboBoxView.h"

namespace partsengine {

namespace {

using namespace script;
using Model = CGUIComboBoxModel;
using View = CGUIComboBoxView;
// For calls that must change or ask the list part directly.
constexpr auto Box = WidgetView<View, &CGUIControllerStack::GetComboBoxView>;
constexpr auto Data = WidgetModel<View, &CGUIControllerStack::GetComboBoxView>;

} // namespace

// The list's items, scroll position and selection go through the view,
// which changes its list part at once; the list's other settings stay in
// the model until the view next copies them.
void FillComboBoxFunctions(PartsHandlerTable& h)
{
    h[398] = WidgetCall<Data, &Model::SetSize>;
    h[399] = WidgetCall<Data, &Model::SetMargin>;
    h[400] = WidgetCall<Data, &Model::GetMarginX>;
    h[401] = WidgetCall<Data, &Model::GetMarginY>;
    h[402] = WidgetCall<Data, &Model::SetCGName>;
    h[403] = WidgetCall<Data, &Model::GetCGName>;
    h[404] = WidgetCall<Data, &Model::SetText>;
    h[405] = WidgetCall<Data, &Model::GetText>;
    h[406] = WidgetSetFont<Data>;
    h[407] = WidgetGetFont<Data>;
    h[408] = WidgetCall<Data, &Model::SetCharSpacing>;
    h[409] = WidgetCall<Data, &Model::GetCharSpacing>;
    h[410] = WidgetCall<Data, &Model::SetListBoxSize>;
    h[411] = WidgetCall<Data, &Model::SetListBoxLineHeight>;
    h[412] = WidgetCall<Data, &Model::GetListBoxSize>;
    h[413] = WidgetCall<Data, &Model::GetListBoxLineHeight>;
    h[414] = WidgetCall<Data, &Model::SetListBoxMargin>;
    h[415] = WidgetCall<Data, &Model::GetListBoxMarginX>;
    h[416] = WidgetCall<Data, &Model::GetListBoxMarginY>;
    h[417] = WidgetCall<Box, &View::SetListBoxScrollPosition>;
    // Only the setter needs the view; position, items and selection are read back from the model.
    h[418] = WidgetCall<Data, &Model::GetListBoxScrollPosition>;
    h[419] = WidgetCall<Box, &View::AddListItem>;
    h[420] = WidgetCall<Box, &View::InsertListItem>;
    h[421] = WidgetCall<Box, &View::SetListItem>;
    h[422] = WidgetCall<Data, &Model::GetListItemCount>;
    h[423] = WidgetCall<Data, &Model::GetListItem>;
    h[424] = WidgetCall<Box, &View::RemoveListItem>;
    h[425] = WidgetCall<Box, &View::ClearListItems>;
    // The second template argument picks the list's text property. Without it the call would work
    // on the box's own font, as slots 406 and 407 do.
    h[426] = WidgetSetFont<Data, &Model::SetListBoxTextProperty>;
    h[427] = WidgetGetFont<Data, &Model::GetListBoxTextProperty>;
    // Bound to the view like the item calls, so that the list part and the model do not drift
    // apart.
    h[428] = WidgetCall<Box, &View::SetSelectedIndex>;
    h[429] = WidgetCall<Data, &Model::GetSelectedIndex>;
    h[430] = WidgetCall<Data, &Model::SetListBoxCharSpacing>;
    h[431] = WidgetCall<Data, &Model::GetListBoxCharSpacing>;
    // Reads the list part's flags: opens nothing, converts nothing.
    h[432] = WidgetCall<Box, &View::IsListOpen>;
}

} // namespace partsengine

/*
 * Fills rows 487 to 492, which let scripts add, remove, clear, count and look up the check boxes
 * of a radio button box. All six call the view that Box finds, with no model in between.
 */
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/radiobox/GUIRadioButtonBoxView.h"

namespace partsengine {

namespace {

using namespace script;
using View = CGUIRadioButtonBoxView;
constexpr auto Box = WidgetView<View, &CGUIControllerStack::GetRadioButtonBoxView>;

} // namespace

void FillRadioButtonBoxFunctions(PartsHandlerTable& h)
{
    h[487] = WidgetCall<Box, &View::ContainsCheckBox>;
    h[488] = WidgetCall<Box, &View::ClearCheckBoxes>;
    h[489] = WidgetCall<Box, &View::AddCheckBox>;
    h[490] = WidgetCall<Box, &View::RemoveCheckBox>;
    h[491] = WidgetCall<Box, &View::GetCheckBoxCount>;
    h[492] = WidgetCall<Box, &View::GetCheckBoxAt>;
}

} // namespace partsengine

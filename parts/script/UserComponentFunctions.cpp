#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/usercomponent/GUIUserComponentModel.h"
#include "parts/widgets/usercomponent/GUIUserComponentView.h"

namespace partsengine {

namespace {

using namespace script;
using Model = CGUIUserComponentModel;
using View = CGUIUserComponentView;
constexpr auto Data = WidgetModel<View, &CGUIControllerStack::GetUserComponentView>;

} // namespace

// The name and the data are the script's own: nothing is redrawn for them.
void FillUserComponentFunctions(PartsHandlerTable& h)
{
    h[629] = WidgetCall<Data, &Model::SetName>;
    h[630] = WidgetCall<Data, &Model::GetName>;
    h[631] = WidgetCall<Data, &Model::SetData>;
    h[632] = WidgetCall<Data, &Model::GetData>;
}

} // namespace partsengine

#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/formgroup/GUIFormGroupModel.h"
#include "parts/widgets/formgroup/GUIFormGroupView.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using Model = CGUIFormGroupModel;
using View = CGUIFormGroupView;
constexpr auto Data = WidgetModel<View, &CGUIControllerStack::GetFormGroupView>;

} // namespace

// Indexes out of range read as nothing and change nothing.
void FillFormGroupFunctions(PartsHandlerTable& h)
{
    h[620] = WidgetCall<Data, &Model::GetTableListCount>;
    h[621] = [](CHLLValue& r, const CHLLArgs& a) {
        if (const Model* model = Data(a[0])) {
            bool top = false, bottom = false, left = false, right = false;
            model->GetScreenSnap(a[1].GetInt(), top, bottom, left, right);
            WriteBool(a[2], top);
            WriteBool(a[3], bottom);
            WriteBool(a[4], left);
            WriteBool(a[5], right);
        }
        r.SetVoid();
    };
    h[622] = WidgetCall<Data, &Model::GetVerticalListCount>;
    h[623] = WidgetCall<Data, &Model::GetFormCount>;
    h[624] = WidgetCall<Data, &Model::GetFormNumber>;
    h[625] = WidgetCall<Data, &Model::AddTableList>;
    h[626] = WidgetCall<Data, &Model::SetScreenSnap>;
    h[627] = WidgetCall<Data, &Model::AddVerticalList>;
    // The model takes the form out of the group first and looks at the
    // table list index again afterwards, since that may have dropped a
    // table list.
    h[628] = WidgetCall<Data, &Model::AddForm>;
}

} // namespace partsengine

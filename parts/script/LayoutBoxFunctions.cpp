/*
 * Connects the layout box's script functions to the box named by the first argument. Settings are
 * stored in and read from the model through Data; the alignment getter asks the view instead,
 * since the answer depends on how the box arranges its content. Without a box the padding getters
 * answer 0.
 */
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/layoutbox/GUILayoutBoxModel.h"
#include "parts/widgets/layoutbox/GUILayoutBoxView.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using Model = CGUILayoutBoxModel;
using View = CGUILayoutBoxView;
constexpr auto Box = WidgetView<View, &CGUIControllerStack::GetLayoutBoxView>;
constexpr auto Data = WidgetModel<View, &CGUIControllerStack::GetLayoutBoxView>;

// Side is a pointer to a member of SPadding, so each of the four rows reads its side by name.
template <int Model::SPadding::*Side>
void GetPadding(CHLLValue& r, const CHLLArgs& a)
{
    const Model* model = Data(a[0]);
    r.SetInt(model ? model->GetPadding().*Side : 0);
}

} // namespace

void FillLayoutBoxFunctions(PartsHandlerTable& h)
{
    h[473] = WidgetCall<Data, &Model::SetLayoutType>;
    h[474] = WidgetCall<Data, &Model::GetLayoutType>;
    h[475] = WidgetCall<Data, &Model::SetWrap>;
    h[476] = WidgetCall<Data, &Model::IsWrapAllowed>;
    h[477] = WidgetCall<Data, &Model::GetWrapLength>;
    h[478] = WidgetCall<Data, &Model::SetWrapLengthRate>;
    h[479] = WidgetCall<Data, &Model::IsWrapLengthRate>;
    h[480] = WidgetCall<Data, &Model::SetAlignment>;
    // The alignment the box arranges by, not the one stored; the top-left
    // one without a box.
    h[481] = [](CHLLValue& r, const CHLLArgs& a) {
        const View* box = Box(a[0]);
        r.SetInt(box ? box->GetEffectiveAlignment() : 1);
    };
    h[482] = [](CHLLValue& r, const CHLLArgs& a) {
        // The four values go in by position while the getters pick a side by member, so this order
        // has to agree with the way SPadding takes its values.
        if (Model* model = Data(a[0]))
            model->SetPadding({a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt()});
        r.SetVoid();
    };
    h[483] = GetPadding<&Model::SPadding::top>;
    h[484] = GetPadding<&Model::SPadding::bottom>;
    h[485] = GetPadding<&Model::SPadding::left>;
    h[486] = GetPadding<&Model::SPadding::right>;
}

} // namespace partsengine

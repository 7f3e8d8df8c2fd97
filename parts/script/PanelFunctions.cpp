/*
 * Connects the panel's script functions to its model: size, colour, and a fade width for each
 * side. The fade rows come from one template run once per side, which places a setter and its
 * getter four rows apart.
 */
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/panel/GUIPanelModel.h"
#include "parts/widgets/panel/GUIPanelView.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using Model = CGUIPanelModel;
using View = CGUIPanelView;
constexpr auto Data = WidgetModel<View, &CGUIControllerStack::GetPanelView>;

// The fade width of one side, in the model's order: top, bottom, left,
// right.
template <int Side>
void FillGradation(PartsHandlerTable& h)
{
    // The row follows from the side's number: side 2 gets its setter at 577 and its getter at 581.
    // Sides have to stay within 0 to 3, since a side 4 would put its setter on 579, the row of
    // side 0's getter.
    h[575 + Side] = [](CHLLValue& r, const CHLLArgs& a) {
        if (Model* model = Data(a[0]))
            model->SetAlphaGradation(Side, a[1].GetInt());
        r.SetVoid();
    };
    h[579 + Side] = [](CHLLValue& r, const CHLLArgs& a) {
        const Model* model = Data(a[0]);
        r.SetInt(model ? model->GetAlphaGradation(Side) : 0);
    };
}

} // namespace

void FillPanelFunctions(PartsHandlerTable& h)
{
    h[569] = WidgetCall<Data, &Model::SetSize>;
    h[570] = WidgetCall<Data, &Model::SetColor>;
    h[571] = WidgetCall<Data, &Model::GetRed>;
    h[572] = WidgetCall<Data, &Model::GetGreen>;
    h[573] = WidgetCall<Data, &Model::GetBlue>;
    h[574] = WidgetCall<Data, &Model::GetAlpha>;
    FillGradation<Model::kTop>(h);
    FillGradation<Model::kBottom>(h);
    FillGradation<Model::kLeft>(h);
    FillGradation<Model::kRight>(h);
}

} // namespace partsengine

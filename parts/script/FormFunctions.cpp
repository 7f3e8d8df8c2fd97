/*
 * Connects the form's script functions to the form part named by the first argument. Plain
 * settings go straight to the model through Data, while sizing and the scroll bars go through the
 * view from Form. Colours are read one channel at a time, and the two bars share one set of
 * templates that differ in orientation alone. The bars are children of the form, so their handlers
 * first find the form, then the child, then the child's model.
 */
#include "parts/core/GUIComponent.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/form/GUIFormModel.h"
#include "parts/widgets/form/GUIFormView.h"
#include "parts/widgets/scrollbar/GUIScrollbarModel.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"

#include <array>
#include <cstdint>

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using Model = CGUIFormModel;
using View = CGUIFormView;
using BarModel = CGUIScrollbarModel;
// Form gives the view and Data the model of the same part. Handlers test either for null before
// use, and a null means there is no form to act on.
constexpr auto Form = WidgetView<View, &CGUIControllerStack::GetFormView>;
constexpr auto Data = WidgetModel<View, &CGUIControllerStack::GetFormView>;

// The close handshake's step, set without marking the model changed: the
// form's update acts on it, and nothing it shows changes.
template <int Step>
void SetCloseStep(CHLLValue& r, const CHLLArgs& a)
{
    if (Model* model = Data(a[0]))
        model->SetCloseStep(Step);
    r.SetVoid();
}

// Colour is the getter to call and Channel the place in its array, so one template serves both the
// caption and the client colour. With a colour of {10, 20, 30}, channel 1 answers 20. Channel has
// to be 0 to 2, as the array's operator[] makes no range check.
template <const std::array<int, 3>& (Model::*Colour)() const, std::size_t Channel>
void GetColourChannel(CHLLValue& r, const CHLLArgs& a)
{
    const Model* model = Data(a[0]);
    r.SetInt(model ? (model->*Colour)()[Channel] : 0);
}

// The form's scroll bar child of the orientation, made that kind of bar
// when it is another kind (before the form's first layout it is a plain
// part).
template <bool Vertical>
CGUIScrollbarView* Bar(const tarnvm::CHLLArg& number)
{
    View* form = Form(number);
    if (!form)
        return nullptr;
    CGUIComponent* child = form->GetChild(Vertical ? View::kVerticalBar : View::kHorizontalBar);
    // The cast below relies on this call: it makes the child's view a scroll bar, whatever kind it
    // was before.
    CGUIView* view = Vertical ? child->EnsureVerticalScrollbarView() : child->EnsureHorizontalScrollbarView();
    return static_cast<CGUIScrollbarView*>(view);
}

// Reads pass through Bar as well, so even asking for the position can turn a plain child into a
// scroll bar.
template <bool Vertical>
BarModel* BarData(const tarnvm::CHLLArg& number)
{
    CGUIScrollbarView* bar = Bar<Vertical>(number);
    return bar ? &bar->GetModel() : nullptr;
}

// The amount as the bar scrolls by it: the linked part's length when there
// is one (the form links its content), else the stored amount.
template <bool Vertical, std::int32_t BarModel::*Link, std::int32_t BarModel::*Amount>
void GetBarAmount(CHLLValue& r, const CHLLArgs& a)
{
    CGUIScrollbarView* bar = Bar<Vertical>(a[0]);
    // Link and Amount have to name the same quantity, total with total and visible with visible,
    // or the fallback would answer for the wrong one.
    r.SetInt(bar ? bar->GetLinkedLength(bar->GetModel().*Link, bar->GetModel().*Amount) : 0);
}

// Fills four rows in a row from first: set position, get position, total, visible. The vertical
// bar takes 612 to 615 and the horizontal one 616 to 619, so a fifth row here would run into the
// next block.
template <bool Vertical>
void FillBar(PartsHandlerTable& h, std::size_t first)
{
    h[first] = WidgetCall<BarData<Vertical>, &BarModel::SetScrollPosition>;
    h[first + 1] = WidgetCall<BarData<Vertical>, &BarModel::GetScrollPosition>;
    h[first + 2] = GetBarAmount<Vertical, &BarModel::totalLink, &BarModel::total>;
    h[first + 3] = GetBarAmount<Vertical, &BarModel::visibleLink, &BarModel::visible>;
}

} // namespace

void FillFormFunctions(PartsHandlerTable& h)
{
    h[583] = SetCloseStep<1>;
    h[584] = SetCloseStep<0>;
    // Goes to the view, unlike the minimum and maximum sizes below, which are stored in the model.
    h[585] = WidgetCall<Form, &View::SetSize>;
    h[586] = WidgetCall<Data, &Model::SetMinimumSize>;
    h[587] = WidgetCall<Data, &Model::GetMinimumWidth>;
    h[588] = WidgetCall<Data, &Model::GetMinimumHeight>;
    h[589] = WidgetCall<Data, &Model::SetMaximumSize>;
    h[590] = WidgetCall<Data, &Model::GetMaximumWidth>;
    h[591] = WidgetCall<Data, &Model::GetMaximumHeight>;
    h[592] = WidgetCall<Data, &Model::SetResizable>;
    h[593] = WidgetCall<Data, &Model::IsResizable>;
    h[594] = WidgetCall<Data, &Model::SetTitleBarGrowth>;
    h[595] = WidgetCall<Data, &Model::GetTitleBarGrowth>;
    h[596] = WidgetCall<Data, &Model::SetIcon>;
    h[597] = WidgetCall<Data, &Model::GetIcon>;
    h[598] = WidgetCall<Data, &Model::SetTitle>;
    h[599] = WidgetCall<Data, &Model::GetTitle>;
    h[600] = WidgetCall<Data, &Model::SetCaptionColor>;
    h[601] = GetColourChannel<&Model::GetCaptionColor, 0>;
    h[602] = GetColourChannel<&Model::GetCaptionColor, 1>;
    h[603] = GetColourChannel<&Model::GetCaptionColor, 2>;
    h[604] = WidgetCall<Data, &Model::SetClientColor>;
    h[605] = GetColourChannel<&Model::GetClientColor, 0>;
    h[606] = GetColourChannel<&Model::GetClientColor, 1>;
    h[607] = GetColourChannel<&Model::GetClientColor, 2>;
    h[608] = WidgetCall<Data, &Model::SetFolded>;
    h[609] = WidgetCall<Data, &Model::IsFolded>;
    h[610] = WidgetCall<Data, &Model::SetCloseButtonEnabled>;
    h[611] = WidgetCall<Data, &Model::IsCloseButtonEnabled>;
    FillBar<true>(h, 612);
    FillBar<false>(h, 616);
}

} // namespace partsengine

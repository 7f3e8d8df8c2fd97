#include "foundation/graphics/SurfaceLimit.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/scrollbar/GUIScrollbarModel.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"

#include <cstdint>

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using Model = CGUIScrollbarModel;
using View = CGUIScrollbarView;

// Width and height as the script sees the bar: across and along a vertical
// one, along and across a horizontal one.
template <auto Bar>
void SetSize(CHLLValue& r, const CHLLArgs& a)
{
    if (View* bar = Bar(a[0])) {
        Model& model = bar->GetModel();
        const int width = a[1].GetInt();
        const int height = a[2].GetInt();
        // The track is drawn as one picture of the bar's size.
        if (!graphics::AcceptSurfaceSize(width, height)) {
            r.SetVoid();
            return;
        }
        const int length = bar->IsVertical() ? height : width;
        const int thickness = bar->IsVertical() ? width : height;
        if (model.length != length || model.width != thickness) {
            model.length = length;
            model.width = thickness;
            model.SetChanged();
        }
    }
    r.SetVoid();
}

// The size of an arrow button along the bar: the button is a picture of
// the bar's width by that size.
template <auto Data, std::int32_t Model::*Size>
void SetArrowSize(CHLLValue& r, const CHLLArgs& a)
{
    if (Model* model = Data(a[0])) {
        const int size = a[1].GetInt();
        if (model->*Size != size && graphics::AcceptSurfaceSize(model->width, size)) {
            model->*Size = size;
            model->SetChanged();
        }
    }
    r.SetVoid();
}

// The total or visible amount: a new one moves the position back into the
// new range, and the rate follows it.
template <auto Data, std::int32_t Model::*Amount>
void SetAmount(CHLLValue& r, const CHLLArgs& a)
{
    if (Model* model = Data(a[0])) {
        const int amount = a[1].GetInt();
        if (model->*Amount != amount) {
            model->*Amount = amount;
            model->SetScrollPosition(model->GetScrollPosition());
            model->SetChanged();
        }
    }
    r.SetVoid();
}

// The amount the bar scrolls by: the length of the linked part when there
// is one, else the stored amount.
template <auto Bar, std::int32_t Model::*Link, std::int32_t Model::*Amount>
void GetAmount(CHLLValue& r, const CHLLArgs& a)
{
    View* bar = Bar(a[0]);
    r.SetInt(bar ? bar->GetLinkedLength(bar->GetModel().*Link, bar->GetModel().*Amount) : 0);
}

// One set of handlers for both orientations, from the first row of each.
template <WidgetAccessor Accessor>
void FillScrollbar(PartsHandlerTable& h, int first)
{
    constexpr auto Bar = WidgetView<View, Accessor>;
    constexpr auto Data = WidgetModel<View, Accessor>;
    const auto row = [&](int vertical) -> PartsHandler& { return h[std::size_t(first + vertical - 263)]; };
    row(263) = SetSize<Bar>;
    row(264) = SetArrowSize<Data, &Model::prevSize>;
    row(265) = SetArrowSize<Data, &Model::nextSize>;
    row(266) = WidgetRead<Data, &Model::prevSize>;
    row(267) = WidgetRead<Data, &Model::nextSize>;
    row(268) = SetAmount<Data, &Model::total>;
    row(269) = SetAmount<Data, &Model::visible>;
    row(270) = WidgetCall<Data, &Model::SetScrollPosition>;
    row(271) = WidgetCall<Data, &Model::SetScrollRate>;
    // The step of an arrow click changes nothing the bar shows.
    row(272) = WidgetStore<Data, &Model::clickAmount, false>;
    row(273) = GetAmount<Bar, &Model::totalLink, &Model::total>;
    row(274) = GetAmount<Bar, &Model::visibleLink, &Model::visible>;
    row(275) = WidgetCall<Data, &Model::GetScrollPosition>;
    row(276) = WidgetCall<Data, &Model::GetScrollRate>;
    row(277) = WidgetRead<Data, &Model::clickAmount>;
    row(278) = WidgetCall<Data, &Model::SetCGName>;
    row(279) = WidgetCall<Data, &Model::GetCGName>;
    row(280) = WidgetCall<Data, &Model::SetOverridePrevCGName>;
    row(281) = WidgetCall<Data, &Model::GetOverridePrevCGName>;
    row(282) = WidgetCall<Data, &Model::SetOverrideNextCGName>;
    row(283) = WidgetCall<Data, &Model::GetOverrideNextCGName>;
    row(284) = WidgetCall<Data, &Model::SetOverrideBarCGName>;
    row(285) = WidgetCall<Data, &Model::GetOverrideBarCGName>;
    row(286) = WidgetCall<Data, &Model::SetOverrideBackgroundCGName>;
    row(287) = WidgetCall<Data, &Model::GetOverrideBackgroundCGName>;
    row(288) = WidgetCall<Data, &Model::SetFlatName>;
    row(289) = WidgetCall<Data, &Model::GetFlatName>;
    row(290) = WidgetCall<Data, &Model::SetOverridePrevFlatName>;
    row(291) = WidgetCall<Data, &Model::GetOverridePrevFlatName>;
    row(292) = WidgetCall<Data, &Model::SetOverrideNextFlatName>;
    row(293) = WidgetCall<Data, &Model::GetOverrideNextFlatName>;
    row(294) = WidgetCall<Data, &Model::SetOverrideBarFlatName>;
    row(295) = WidgetCall<Data, &Model::GetOverrideBarFlatName>;
    row(296) = WidgetCall<Data, &Model::SetOverrideBackgroundFlatName>;
    row(297) = WidgetCall<Data, &Model::GetOverrideBackgroundFlatName>;
    row(298) = WidgetStore<Data, &Model::totalLink>;
    row(299) = WidgetStore<Data, &Model::visibleLink>;
    row(300) = WidgetRead<Data, &Model::totalLink>;
    row(301) = WidgetRead<Data, &Model::visibleLink>;
}

} // namespace

void FillScrollbarFunctions(PartsHandlerTable& h)
{
    FillScrollbar<&CGUIControllerStack::GetVerticalScrollbarView>(h, 263);
    FillScrollbar<&CGUIControllerStack::GetHorizontalScrollbarView>(h, 302);
}

} // namespace partsengine

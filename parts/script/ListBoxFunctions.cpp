#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/listbox/GUIListBoxView.h"

#include <algorithm>

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using Model = CGUIListBoxModel;
using View = CGUIListBoxView;
constexpr auto Box = WidgetView<View, &CGUIControllerStack::GetListBoxView>;
constexpr auto Data = WidgetModel<View, &CGUIControllerStack::GetListBoxView>;

// A negative width or height leaves the size as it was.
void SetSize(CHLLValue& r, const CHLLArgs& a)
{
    if (Model* model = Data(a[0])) {
        const int width = a[1].GetInt();
        const int height = a[2].GetInt();
        if (width >= 0 && height >= 0)
            model->SetSize(width, height);
    }
    r.SetVoid();
}

// The script's line height is at least 1 (saves keep what they hold).
void SetLineHeight(CHLLValue& r, const CHLLArgs& a)
{
    if (Model* model = Data(a[0]))
        model->SetLineHeight(std::max(a[1].GetInt(), 1));
    r.SetVoid();
}

// -1 without a box, as without an item under the cursor.
void GetCursorIndex(CHLLValue& r, const CHLLArgs& a)
{
    const View* box = Box(a[0]);
    r.SetInt(box ? box->GetCursorIndex() : -1);
}

// The cursor index may be any int a script selected: only an index among
// the items names one.
void GetCursorItem(CHLLValue& r, const CHLLArgs& a)
{
    View* box = Box(a[0]);
    SetString(r, box ? box->GetModel().GetItem(box->GetCursorIndex()) : std::string());
}

} // namespace

void FillListBoxFunctions(PartsHandlerTable& h)
{
    h[373] = SetSize;
    h[374] = SetLineHeight;
    h[375] = WidgetCall<Data, &Model::GetLineHeight>;
    h[376] = WidgetCall<Data, &Model::SetMargin>;
    h[377] = WidgetCall<Data, &Model::GetMarginX>;
    h[378] = WidgetCall<Data, &Model::GetMarginY>;
    h[379] = WidgetCall<Data, &Model::SetCGName>;
    h[380] = WidgetCall<Data, &Model::GetCGName>;
    // The bar limits the position; the model keeps it as given.
    h[381] = WidgetCall<Box, &View::SetScrollPosition>;
    h[382] = WidgetCall<Data, &Model::GetScrollPosition>;
    h[383] = WidgetCall<Data, &Model::AddItem>;
    h[384] = WidgetCall<Data, &Model::InsertItem>;
    h[385] = WidgetCall<Data, &Model::SetItem>;
    h[386] = WidgetCall<Data, &Model::GetItemCount>;
    h[387] = WidgetCall<Data, &Model::GetItem>;
    h[388] = WidgetCall<Data, &Model::RemoveItem>;
    h[389] = WidgetCall<Data, &Model::ClearItems>;
    h[390] = GetCursorIndex;
    h[391] = GetCursorItem;
    h[392] = WidgetSetFont<Data>;
    h[393] = WidgetGetFont<Data>;
    // Through the view: scrolled into view, the cursor set, Selected sent.
    h[394] = WidgetCall<Box, &View::SelectWithEvent>;
    h[395] = WidgetCall<Data, &Model::GetSelectedIndex>;
    h[396] = WidgetCall<Data, &Model::SetCharSpacing>;
    h[397] = WidgetCall<Data, &Model::GetCharSpacing>;
}

} // namespace partsengine

/*
 * Connects each widget kind with a function that makes its view, so that code holding only a kind
 * number can get the right view without knowing the concrete class. The creators share one
 * signature taking factory, component list and part, and answer the new view as a CGUIView.
 * Registration has to come before the first view of these kinds is asked for.
 */
#include "parts/widgets/WidgetViews.h"

#include "parts/core/ViewCreators.h"
#include "parts/widgets/button/GUIButtonView.h"
#include "parts/widgets/checkbox/GUICheckBoxView.h"
#include "parts/widgets/combobox/GUIComboBoxView.h"
#include "parts/widgets/form/GUIFormView.h"
#include "parts/widgets/formgroup/GUIFormGroupView.h"
#include "parts/widgets/layoutbox/GUILayoutBoxView.h"
#include "parts/widgets/listbox/GUIListBoxView.h"
#include "parts/widgets/messagewindow/GUIMessageWindowView.h"
#include "parts/widgets/multitextbox/GUIMultiTextBoxView.h"
#include "parts/widgets/panel/GUIPanelView.h"
#include "parts/widgets/radiobox/GUIRadioButtonBoxView.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"
#include "parts/widgets/spinbox/GUISpinBoxView.h"
#include "parts/widgets/textbox/GUITextBoxView.h"
#include "parts/widgets/usercomponent/GUIUserComponentView.h"

namespace partsengine {

namespace {

// Each instantiation is a plain function of its own, which is what lets its address be registered
// for a kind. TView must derive from CGUIView and have a constructor taking these three arguments
// in this order.
template <typename TView>
CGUIView* MakeView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
{
    return new TView(factory, list, part);
}

// Kind 3 is the scroll bar turned horizontal.
CGUIView* MakeHorizontalScrollbar(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
{
    // Kept as the concrete type because SetHorizontal is called on it before the view is handed
    // out as a CGUIView.
    auto* view = new CGUIScrollbarView(factory, list, part);
    view->SetHorizontal();
    return view;
}

} // namespace

// A new widget view needs its own line here. The kind numbers come from the view classes, so they
// are not repeated. The scroll bar is the one class registered under two kinds, and only the
// horizontal one needs a creator other than MakeView.
void RegisterWidgetViews()
{
    RegisterViewCreator(CGUIButtonView::kKind, MakeView<CGUIButtonView>);
    RegisterViewCreator(CGUIScrollbarView::kVerticalKind, MakeView<CGUIScrollbarView>);
    RegisterViewCreator(CGUIScrollbarView::kHorizontalKind, MakeHorizontalScrollbar);
    RegisterViewCreator(CGUIListBoxView::kKind, MakeView<CGUIListBoxView>);
    RegisterViewCreator(CGUIComboBoxView::kKind, MakeView<CGUIComboBoxView>);
    RegisterViewCreator(CGUICheckBoxView::kKind, MakeView<CGUICheckBoxView>);
    RegisterViewCreator(CGUIRadioButtonBoxView::kKind, MakeView<CGUIRadioButtonBoxView>);
    RegisterViewCreator(CGUIMessageWindowView::kKind, MakeView<CGUIMessageWindowView>);
    RegisterViewCreator(CGUITextBoxView::kKind, MakeView<CGUITextBoxView>);
    RegisterViewCreator(CGUIMultiTextBoxView::kKind, MakeView<CGUIMultiTextBoxView>);
    RegisterViewCreator(CGUISpinBoxView::kKind, MakeView<CGUISpinBoxView>);
    RegisterViewCreator(CGUILayoutBoxView::kKind, MakeView<CGUILayoutBoxView>);
    RegisterViewCreator(CGUIPanelView::kKind, MakeView<CGUIPanelView>);
    RegisterViewCreator(CGUIFormView::kKind, MakeView<CGUIFormView>);
    RegisterViewCreator(CGUIFormGroupView::kKind, MakeView<CGUIFormGroupView>);
    RegisterViewCreator(CGUIUserComponentView::kKind, MakeView<CGUIUserComponentView>);
}

} // namespace partsengine

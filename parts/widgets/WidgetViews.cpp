#include "parts/widgets/WidgetViews.h"

#include "parts/core/ViewCreators.h"
#include "parts/widgets/button/GUIButtonView.h"

namespace partsengine {

namespace {

template <typename TView>
CGUIView* MakeView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
{
    return new TView(factory, list, part);
}

} // namespace

void RegisterWidgetViews()
{
    RegisterViewCreator(CGUIButtonView::kKind, MakeView<CGUIButtonView>);
}

} // namespace partsengine

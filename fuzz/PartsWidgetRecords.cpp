// Reads arbitrary bytes as the save record of a widget kind through the
// kind's load into a fresh part, and checks that a record that loaded saves
// and loads again to the same record. The first byte chooses the kind among
// those built (its value % their count), the next four the save version
// (little-endian), the rest is the record.
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIView.h"
#include "parts/core/LLPartsFactory.h"
#include "parts/widgets/WidgetViews.h"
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

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kKinds[] = {partsengine::CGUIButtonView::kKind,          partsengine::CGUIScrollbarView::kVerticalKind,
                          partsengine::CGUIScrollbarView::kHorizontalKind, partsengine::CGUIListBoxView::kKind,
                          partsengine::CGUIComboBoxView::kKind,            partsengine::CGUICheckBoxView::kKind,
                          partsengine::CGUIRadioButtonBoxView::kKind,      partsengine::CGUIMessageWindowView::kKind,
                          partsengine::CGUITextBoxView::kKind,             partsengine::CGUIMultiTextBoxView::kKind,
                          partsengine::CGUISpinBoxView::kKind,             partsengine::CGUILayoutBoxView::kKind,
                          partsengine::CGUIPanelView::kKind,               partsengine::CGUIFormView::kKind,
                          partsengine::CGUIUserComponentView::kKind,       partsengine::CGUIFormGroupView::kKind};

// The part's view record after the load, or nothing when it did not load.
bool LoadInto(partsengine::CGUIComponent& part, int kind, int version, const std::uint8_t* data, std::size_t size,
              std::vector<std::uint8_t>& saved)
{
    part.SetType(kind, 1);
    partsengine::CGUIView* view = part.GetView();
    if (view->GetViewKind() != kind)
        std::abort();
    fileimage::CFileImageAnalyser reader(data, data + size);
    if (!view->Load(version, reader))
        return false;
    fileimage::CFileImageMaker maker;
    if (!view->Save(maker))
        std::abort();
    saved = maker.GetImage();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (partsengine::RegisterWidgetViews(), true);
    (void)registered;
    if (size < 5 || size > 8192)
        return 0;
    const int kind = kKinds[data[0] % (sizeof(kKinds) / sizeof(kKinds[0]))];
    std::int32_t version = 0;
    std::memcpy(&version, data + 1, 4);
    partsengine::CLLPartsFactory factory;
    partsengine::CGUIComponentList list(nullptr, &factory);
    std::vector<std::uint8_t> first;
    if (!LoadInto(*list.GetComponent(1), kind, version, data + 5, size - 5, first))
        return 0;
    // What is written now is a record of the newest form.
    std::vector<std::uint8_t> second;
    if (!LoadInto(*list.GetComponent(2), kind, partsengine::CGUIModel::kVersion, first.data(), first.size(), second) ||
        second != first)
        std::abort();
    return 0;
}

// A widget's size follows its parent's stretch while the size stays within
// one picture's budget; a stretch beyond it leaves the size as it was, and
// says nothing, since a stretch comes with every frame of a resize.
#include "parts/widgets/button/GUIButtonModel.h"
#include "parts/widgets/checkbox/GUICheckBoxModel.h"
#include "parts/widgets/combobox/GUIComboBoxModel.h"
#include "parts/widgets/listbox/GUIListBoxModel.h"
#include "parts/widgets/multitextbox/GUIMultiTextBoxModel.h"
#include "parts/widgets/spinbox/GUISpinBoxModel.h"
#include "parts/widgets/textbox/GUITextBoxModel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <class Model>
void CheckStretches(const char* kind)
{
    SCOPED_TRACE(kind);
    Model model;
    model.SetSize(16000, 4000);
    const struct {
        int dx, dy;
        bool taken;
    } rows[] = {{384, 0, true},  {1, 0, false},     {0, 97, false},  {0, 96, true},
                {-384, 97, true}, {-16000, 0, true}, {0, -4096, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.dx) + ", " + std::to_string(row.dy));
        const int width = model.GetWidth(), height = model.GetHeight();
        model.ClearChanged();
        testing::internal::CaptureStderr();
        model.Grow(row.dx, row.dy);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(model.GetWidth(), row.taken ? width + row.dx : width);
        EXPECT_EQ(model.GetHeight(), row.taken ? height + row.dy : height);
        EXPECT_EQ(model.IsChanged(), row.taken);
    }
}

TEST(WidgetStretch, AStretchBeyondOnePictureLeavesTheSizeWithoutALine)
{
    CheckStretches<partsengine::CGUIButtonModel>("button");
    CheckStretches<partsengine::CGUICheckBoxModel>("check box");
    CheckStretches<partsengine::CGUITextBoxModel>("text box");
    CheckStretches<partsengine::CGUIMultiTextBoxModel>("multi-line text box");
    CheckStretches<partsengine::CGUIListBoxModel>("list box");
    CheckStretches<partsengine::CGUIComboBoxModel>("combo box");
    CheckStretches<partsengine::CGUISpinBoxModel>("spin box");
}

} // namespace

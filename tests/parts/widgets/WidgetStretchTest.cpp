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

#include <initializer_list>
#include <string>

namespace {

struct SStretch {
    int dx, dy;
    bool taken;
};

template <class Model>
void CheckStretches(const char* kind, int width, int height, std::initializer_list<SStretch> rows)
{
    SCOPED_TRACE(kind);
    Model model;
    model.SetSize(width, height);
    ASSERT_EQ(model.GetWidth(), width);
    for (const SStretch& row : rows) {
        SCOPED_TRACE(std::to_string(row.dx) + ", " + std::to_string(row.dy));
        const int before = model.GetWidth(), beforeHeight = model.GetHeight();
        model.ClearChanged();
        testing::internal::CaptureStderr();
        model.Grow(row.dx, row.dy);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(model.GetWidth(), row.taken ? before + row.dx : before);
        EXPECT_EQ(model.GetHeight(), row.taken ? beforeHeight + row.dy : beforeHeight);
        EXPECT_EQ(model.IsChanged(), row.taken);
    }
}

template <class Model>
void CheckStretches(const char* kind)
{
    CheckStretches<Model>(kind, 16000, 4000,
                          {{384, 0, true},
                           {1, 0, false},
                           {0, 97, false},
                           {0, 96, true},
                           {-384, 97, true},
                           {-16000, 0, true},
                           {0, -4096, true}});
}

TEST(WidgetStretch, AStretchBeyondOnePictureLeavesTheSizeWithoutALine)
{
    CheckStretches<partsengine::CGUIButtonModel>("button");
    CheckStretches<partsengine::CGUICheckBoxModel>("check box");
    CheckStretches<partsengine::CGUITextBoxModel>("text box");
    CheckStretches<partsengine::CGUIMultiTextBoxModel>("multi-line text box");
    CheckStretches<partsengine::CGUIListBoxModel>("list box");
    CheckStretches<partsengine::CGUIComboBoxModel>("combo box");
    // Its two buttons are as wide as it is high and draw a picture in each
    // of their three states: 4,729 high, they and its caret hold
    // 67,095,046 pixels, 4,730 high 67,123,424, more than one picture may
    // (67,108,864), though its own size is far within it.
    CheckStretches<partsengine::CGUISpinBoxModel>("spin box", 100, 4000,
                                                  {{0, 800, false},
                                                   {0, 700, true},
                                                   {0, 29, true},
                                                   {0, 1, false},
                                                   {16000, -4700, true},
                                                   {285, 0, false},
                                                   {284, 0, true},
                                                   {0, 4000, false}});
}

} // namespace

// Form groups, forms, layout boxes, panels and user components through the parts state into a
// fresh engine and through their parts' EX text: the same settings and the
// same bytes or text when written again.
#include "tests/parts/widgets/EXNode.h"
#include "tests/parts/widgets/PartsStateReload.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIScene.h"
#include "parts/widgets/form/GUIFormView.h"
#include "parts/widgets/formgroup/GUIFormGroupView.h"
#include "parts/widgets/layoutbox/GUILayoutBoxView.h"
#include "parts/widgets/panel/GUIPanelView.h"
#include "parts/widgets/usercomponent/GUIUserComponentView.h"

#include <gtest/gtest.h>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIFormGroupView;
using partsengine::CGUIFormView;
using partsengine::CGUILayoutBoxView;
using partsengine::CGUIPanelView;
using partsengine::CGUIUserComponentView;
using testsupport::CPartsFrameFixture;

CPartsFrameFixture::SOptions Options()
{
    CPartsFrameFixture::SOptions options;
    options.widgets = true;
    return options;
}

// Gives the part's view as the wanted kind and sets the type only if it differs. Loaded parts
// therefore keep their view and settings, while a part that came back as another kind gets a
// default view and fails the value checks that follow.
template <typename TView>
TView& ViewOf(partsengine::CGUIScene& scene, int number)
{
    CGUIComponent* part = scene.GetComponent(number);
    if (part->GetViewKind() != TView::kKind)
        part->SetType(TView::kKind, 1);
    return *static_cast<TView*>(part->GetView());
}

// A form group (8) holding a form (9) whose content is a layout box (10) holding a user component
// (11) whose content is a panel (12).
void Build(partsengine::CGUIScene& scene)
{
    auto& group = ViewOf<CGUIFormGroupView>(scene, 8).GetModel();
    // The lists must exist before the form goes in: this makes table 0, the next call vertical
    // list 0 within it, and AddForm(0, 0, 9) puts form 9 there.
    group.AddTableList();
    group.AddVerticalList(0);
    group.AddForm(0, 0, 9);
    group.SetScreenSnap(0, false, true, false, true);
    auto& form = ViewOf<CGUIFormView>(scene, 9).GetModel();
    form.SetSize(180, 150);
    // The backslash and quotes test escaping in the EX text, as do the quoted name and the line
    // feed in the user component below.
    form.SetTitle("options \\ \"all\"");
    form.SetResizable(true);
    form.SetTitleBarGrowth(2);
    form.SetClientColor(9, 8, 7);
    // Folding follows SetSize(), as the height of 150 set there is what GetFoldedHeight() has to
    // return after loading.
    form.SetFolded(true);
    auto& box = ViewOf<CGUILayoutBoxView>(scene, 10).GetModel();
    box.SetLayoutType(2);
    box.SetWrap(true, 0.25f);
    box.SetWrapLengthRate(true);
    box.SetAlignment(9);
    box.SetPadding({1, 2, 3, 4});
    auto& user = ViewOf<CGUIUserComponentView>(scene, 11).GetModel();
    user.SetName("dialog \"main\"");
    user.SetData("title", "line\none");
    user.SetData("kind", "2");
    auto& panel = ViewOf<CGUIPanelView>(scene, 12);
    // The panel is set through its view, whereas ExpectBuilt() reads the values from its model, so
    // the view must pass them on.
    panel.SetSize(64, 32);
    panel.SetColor(10, 20, 30, 200);
    panel.SetAlphaGradation(3, 5);
    // Links the chain 8, 9, 10, 11, 12, each child both in the tree and in the parent model's
    // number list. ASSERT_TRUE returns from the function on failure, which is why Build() has to
    // return void.
    for (auto [parent, child] : {std::pair{8, 9}, std::pair{9, 10}, std::pair{10, 11}, std::pair{11, 12}}) {
        CGUIComponent* part = scene.GetComponent(parent);
        ASSERT_TRUE(part->GetTreeUnit().AddChild(child));
        part->EditModel().AppendChildNumber(child);
    }
}

// Checks chosen settings of each kind by value. It uses EXPECT throughout, so one run lists all
// the settings that were lost and not just the first.
void ExpectBuilt(partsengine::CGUIScene& scene)
{
    auto& group = ViewOf<CGUIFormGroupView>(scene, 8).GetModel();
    EXPECT_EQ(group.GetFormNumber(0, 0, 0), 9);
    EXPECT_TRUE(group.IsSnappedBottom(9));
    auto& form = ViewOf<CGUIFormView>(scene, 9).GetModel();
    EXPECT_EQ(form.GetWidth(), 180);
    EXPECT_EQ(form.GetFoldedHeight(), 150);
    EXPECT_EQ(form.GetTitle(), "options \\ \"all\"");
    EXPECT_TRUE(form.IsResizable());
    EXPECT_TRUE(form.IsFolded());
    EXPECT_EQ(form.GetTitleBarGrowth(), 2);
    EXPECT_EQ(form.GetClientColor()[2], 7);
    auto& box = ViewOf<CGUILayoutBoxView>(scene, 10).GetModel();
    EXPECT_EQ(box.GetLayoutType(), 2);
    EXPECT_EQ(box.GetWrapLength(), 0.25f);
    EXPECT_TRUE(box.IsWrapLengthRate());
    EXPECT_EQ(box.GetAlignment(), 9);
    EXPECT_EQ(box.GetPadding(), (partsengine::CGUILayoutBoxModel::SPadding{1, 2, 3, 4}));
    auto& user = ViewOf<CGUIUserComponentView>(scene, 11).GetModel();
    EXPECT_EQ(user.GetName(), "dialog \"main\"");
    EXPECT_EQ(user.GetData("title"), "line\none");
    EXPECT_EQ(user.GetData("kind"), "2");
    auto& panel = ViewOf<CGUIPanelView>(scene, 12).GetModel();
    EXPECT_EQ(panel.GetWidth(), 64);
    EXPECT_EQ(panel.GetAlpha(), 200);
    EXPECT_EQ(panel.GetAlphaGradation(3), 5);
}

TEST(ContainerState, FormGroupsFormsLayoutBoxesPanelsAndUserComponentsComeBackThroughThePartsState)
{
    std::vector<std::uint8_t> image;
    {
        // The block ends the first engine before the second starts, so no part or view can be
        // shared between them.
        CPartsFrameFixture frame(Options());
        ASSERT_TRUE(frame.IsStarted());
        Build(frame.Engine().GetMainScene());
        frame.Update(16);
        image = widgettest::SavePartsState(frame);
        ASSERT_FALSE(image.empty());
    }
    CPartsFrameFixture fresh(Options());
    ASSERT_TRUE(fresh.IsStarted());
    ASSERT_TRUE(widgettest::LoadPartsState(fresh, image));
    partsengine::CGUIScene& scene = fresh.Engine().GetMainScene();
    // Checked before the first update, so the values are those the load itself gave and not ones
    // an update filled in.
    ExpectBuilt(scene);
    fresh.Update(16);
    EXPECT_EQ(widgettest::SavePartsState(fresh), image) << "a second save gives the same bytes";
    int w = 0, h = 0;
    // Part 11 was never given a size. The 64 x 32 is that of panel 12, its content, so the answer
    // is right only if the parent and child links came back too.
    scene.GetComponent(11)->GetView()->GetSize(w, h, 1);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(64, 32)) << "the loaded tree finds its content";
}

TEST(ContainerState, EachKindComesBackThroughItsPartsEXText)
{
    CPartsFrameFixture frame(Options());
    ASSERT_TRUE(frame.IsStarted());
    partsengine::CGUIScene& scene = frame.Engine().GetMainScene();
    Build(scene);
    for (int number : {8, 9, 10, 11, 12}) {
        std::string text;
        ASSERT_TRUE(scene.GetComponent(number)->WriteEXText("*\t", text));
        widgettest::CEXNode node(text);
        // Copies get the numbers 108 to 112 in the same scene, so the originals stay as they are
        // for comparison.
        CGUIComponent* copy = scene.GetComponent(100 + number);
        ASSERT_TRUE(copy->ReadEX(0, 6, node.Node())) << number;
        // The copy was never given a type by the test, so its kind can come only from the text.
        EXPECT_EQ(copy->GetViewKind(), scene.GetComponent(number)->GetViewKind());
        std::string again;
        ASSERT_TRUE(copy->WriteEXText("*\t", again));
        // Writing the copy out again covers all the settings in the text, including those
        // ExpectBuilt() does not look at.
        EXPECT_EQ(again, text) << number;
    }
}

} // namespace

// The form group: its forms' Z order and table lists, docking and
// undocking, snapping to the screen edges, the edges it offers, a hidden
// form leaving, and its record and EX text with hostile counts.
#include "tests/parts/widgets/EXNode.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIScene.h"
#include "parts/core/ViewMetrics.h"
#include "parts/widgets/form/GUIFormView.h"
#include "parts/widgets/formgroup/GUIFormGroupView.h"
#include "platform/TextCodec.h"
#include "tests/support/PartsFrameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIFormGroupModel;
using partsengine::CGUIFormGroupView;
using partsengine::CGUIFormView;
using testsupport::CPartsFrameFixture;

// Part numbers in the main scene. The column checks compare these numbers, so {{kA}, {kB, kC}}
// means a first column holding 11 and a second one with 12 above 13.
constexpr int kGroup = 10;
constexpr int kA = 11, kB = 12, kC = 13;

// The 640 x 480 frame holds all three starting forms: B ends at (550, 380), and C, even at its
// minimum width of 170, ends at (180, 460).
CPartsFrameFixture::SOptions GroupOptions()
{
    CPartsFrameFixture::SOptions options;
    options.width = 640;
    options.height = 480;
    options.widgets = true;
    return options;
}

// A test starts with three undocked forms that have been through one update. The tests change the
// model or send events, then run frame.Update(16) where the layout has to act, and read positions
// from the parts only after that.
class FormGroup : public ::testing::Test {
protected:
    FormGroup() : frame(GroupOptions()) {}
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so the accessors below use
        // the engine and its parts without further checks.
        if (!frame.IsStarted())
            GTEST_SKIP() << "the frame's components did not start";
        // The kind comes first: Group() casts the part's view without a check, so the part must
        // already be a form group when the model is asked for.
        Part(kGroup)->SetType(CGUIFormGroupView::kKind, 1);
        // A at (100, 50) 200 x 100, B at (400, 300) 150 x 80, C at (10, 400)
        // 120 x 60 with a minimum width of 170.
        const int forms[3][5] = {{kA, 100, 50, 200, 100}, {kB, 400, 300, 150, 80}, {kC, 10, 400, 120, 60}};
        for (const auto& f : forms) {
            Part(f[0])->SetType(CGUIFormView::kKind, 1);
            Part(f[0])->SetPos(float(f[1]), float(f[2]));
            Form(f[0]).SetSize(f[3], f[4]);
            // A child is recorded twice, in the tree unit and in the model's child numbers. The
            // number is appended only when the tree accepts the child, so the two stay in step.
            if (Part(kGroup)->GetTreeUnit().AddChild(f[0]))
                Part(kGroup)->EditModel().AppendChildNumber(f[0]);
        }
        // C was given a width of 120, so this minimum lies above it. It also exceeds B's 150,
        // which is what lets the docking test see a column widened by its lower form.
        Form(kC).GetModel().SetMinimumSize(170, 24);
        frame.Update(16);
    }
    CGUIComponent* Part(int number) { return frame.Engine().GetMainScene().GetComponent(number); }
    // The cast is unchecked: it holds only for a number whose part was given the form kind, not
    // for kGroup.
    CGUIFormView& Form(int number) { return *static_cast<CGUIFormView*>(Part(number)->GetView()); }
    CGUIFormGroupView& Group() { return *static_cast<CGUIFormGroupView*>(Part(kGroup)->GetView()); }
    CGUIFormGroupModel& Model() { return Group().GetModel(); }
    // Copies one table list into nested vectors: the outer one runs over the columns from left to
    // right, the inner one over the forms of a column from top to bottom.
    std::vector<std::vector<int>> Columns(int tableList)
    {
        std::vector<std::vector<int>> columns;
        for (int j = 0; j < Model().GetVerticalListCount(tableList); ++j) {
            columns.emplace_back();
            for (int k = 0; k < Model().GetFormCount(tableList, j); ++k)
                columns.back().push_back(Model().GetFormNumber(tableList, j, k));
        }
        return columns;
    }
    // A drag of the form's child, as the input controller sends it.
    void DragFrom(int form, CGUIFormView::EChild child)
    {
        // The drag begins twice: once at the form with the child as sender, which tells it what
        // was seized, and once at the part with itself as sender. Moves and drops sent through the
        // part name no child, so the child has to be made known here.
        Form(form).SetFocused(true);
        Form(form).OnEvent(Form(form).GetChild(child), partsengine::SDragBeginEventArgs(1));
        Part(form)->OnEvent(Part(form), partsengine::SDragBeginEventArgs(1));
    }

    CPartsFrameFixture frame;
};

TEST_F(FormGroup, EachNewFormGetsATableListOfItsOwnAndTheNextLiesAboveAllOfTheOneBefore)
{
    EXPECT_EQ(Model().GetTableListCount(), 3);
    EXPECT_EQ(Columns(0), (std::vector<std::vector<int>>{{kA}}));
    EXPECT_EQ(Columns(2), (std::vector<std::vector<int>>{{kC}}));
    EXPECT_EQ(Part(kA)->GetModel().GetZ(), 1);
    // The Z span that A's own children take up above it. B must start 10 past the end of that
    // span: with a depth of 5, A at 1 reaches 6 and B lies at 16, so nothing inside A can cover B.
    const int depthA = Part(kA)->GetMaxAbsoluteZ() - Part(kA)->GetAbsoluteZ();
    EXPECT_EQ(Part(kB)->GetModel().GetZ(), 11 + depthA);
    EXPECT_GT(Part(kC)->GetModel().GetZ(), Part(kB)->GetModel().GetZ());
    EXPECT_EQ(Part(kB)->GetPosX(), 400.0f) << "each keeps its place";
    EXPECT_EQ(Part(kB)->GetPosY(), 300.0f);

    // A focused form goes to the end of the child list, on top.
    Part(kA)->OnEvent(Part(kA), partsengine::SFocusEventArgs());
    frame.Update(16);
    EXPECT_EQ(Part(kGroup)->GetModel().GetChildNumbers().back(), kA);
    EXPECT_GT(Part(kA)->GetModel().GetZ(), Part(kC)->GetModel().GetZ());
}

TEST_F(FormGroup, DockedFormsStandRightOfAndBelowEachOtherWithTheirColumnsWidth)
{
    // Docking gives up B's own place at (400, 300): its left becomes A's right edge, 100 + 200 =
    // 300, and its top becomes A's top, 50.
    Model().AttachRight(kA, kB);
    frame.Update(16);
    EXPECT_EQ(Columns(0), (std::vector<std::vector<int>>{{kA}, {kB}}));
    EXPECT_EQ(Part(kB)->GetPosX(), 300.0f);
    EXPECT_EQ(Part(kB)->GetPosY(), 50.0f);
    EXPECT_EQ(Form(kB).GetWidth(1), 150);
    // C goes into B's column rather than a new one. Its top is B's top plus B's height, 50 + 80 =
    // 130, and the column takes the larger of the widths 150 and 170.
    Model().AttachBelow(kB, kC);
    frame.Update(16);
    EXPECT_EQ(Columns(0), (std::vector<std::vector<int>>{{kA}, {kB, kC}}));
    EXPECT_EQ(Part(kC)->GetPosX(), 300.0f);
    EXPECT_EQ(Part(kC)->GetPosY(), 130.0f);
    EXPECT_EQ(Form(kB).GetWidth(1), 170) << "C's minimum widens the column";
    EXPECT_EQ(Form(kC).GetWidth(1), 170);
    // The table lists that B and C had for themselves are gone once both forms are docked to A.
    EXPECT_EQ(Model().GetTableListCount(), 1);

    // The title bar of C moves the anchor, A, and the table list with it.
    DragFrom(kC, CGUIFormView::kTitleBar);
    // The pointer goes from (200, 200) to (220, 210), so the whole table list shifts by (20, 10):
    // A from 100 to 120, C from (300, 130) to (320, 140).
    Form(kC).OnEvent(Form(kC).GetChild(CGUIFormView::kTitleBar), partsengine::SDragingEventArgs(200, 200, 220, 210, 1));
    frame.Update(16);
    EXPECT_EQ(Part(kA)->GetPosX(), 120.0f);
    EXPECT_EQ(Part(kC)->GetPosX(), 320.0f);
    EXPECT_EQ(Part(kC)->GetPosY(), 140.0f);

    // Inside the column only the top form stretches upward; only the first
    // column leftward.
    bool top = false, bottom = false, left = false, right = false;
    // C is the last form of the last column, hence bottom and right. All four flags start as
    // false, so the two true ones are what show that the call fills them in.
    Group().GetEdgeFlags(kC, top, bottom, left, right);
    EXPECT_FALSE(top);
    EXPECT_FALSE(left);
    EXPECT_TRUE(bottom && right);

    // C's icon dropped on empty screen: out of the table list, at the point.
    DragFrom(kC, CGUIFormView::kIcon);
    // The checks follow without an update: the event itself takes C out of the column and moves
    // it, leaving B alone there.
    Part(kC)->OnEvent(Part(kC), partsengine::SDraggedEventArgs(kGroup, 500, 420));
    EXPECT_EQ(Columns(0), (std::vector<std::vector<int>>{{kA}, {kB}}));
    EXPECT_EQ(Part(kC)->GetPosX(), 500.0f);
    EXPECT_EQ(Part(kC)->GetPosY(), 420.0f);
    frame.Update(16);
    EXPECT_EQ(Model().GetTableListCount(), 2) << "the next layout gives it a table list";
}

TEST_F(FormGroup, ATitleBarDraggedNearTheScreenEdgesSnapsItsTableList)
{
    const partsengine::SViewSize screen = partsengine::GetViewSize();
    ASSERT_GT(screen.width, 100);
    struct SCase {
        const char* name;
        int x, y;
        float left, top;
    };
    // Each row has the pointer's place, then A's expected left and top. The right-hand row needs
    // the screen width less A's 200. A pointer height of 200 is near neither top nor bottom, so
    // the top stays at 50; after the top left row this also shows that the earlier top snap was
    // dropped.
    const SCase cases[] = {
        {"left", 20, 200, 0.0f, 50.0f},
        {"top left, whatever the anchor's place", 5, 5, 0.0f, 0.0f},
        {"right", screen.width - 10, 200, float(screen.width - 200), 50.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Part(kA)->SetPos(100, 50);
        DragFrom(kA, CGUIFormView::kTitleBar);
        Part(kA)->OnEvent(Part(kA), partsengine::SDragingEventArgs(0, 0, c.x, c.y, 1));
        Part(kA)->OnEvent(Part(kA), partsengine::SDragEndEventArgs(1, false));
        // Putting A back before the update shows that the snap is kept as state and applied by the
        // layout, and is not merely the place where the drag left the form.
        Part(kA)->SetPos(100, 50);
        frame.Update(16);
        EXPECT_EQ(Part(kA)->GetPosX(), c.left);
        EXPECT_EQ(Part(kA)->GetPosY(), c.top);
    }
    // Snapped right: the left edge is offered, the right one not.
    bool top = false, bottom = false, left = false, right = false;
    // This relies on the right-hand case being the last one run: its snap is still in force here.
    Group().GetEdgeFlags(kA, top, bottom, left, right);
    EXPECT_TRUE(left);
    EXPECT_FALSE(right);
    // The form shows its edge children only when it may be resized, so the flags offered by the
    // group become visible after this and an update.
    Form(kA).GetModel().SetResizable(true);
    frame.Update(16);
    EXPECT_TRUE(Form(kA).GetChild(CGUIFormView::kLeftEdge)->GetModel().shown);
    EXPECT_FALSE(Form(kA).GetChild(CGUIFormView::kRightEdge)->GetModel().shown);
}

TEST_F(FormGroup, AHiddenFormLeavesItsTableListAndAnEmptyOneGoes)
{
    Model().AttachBelow(kA, kB);
    frame.Update(16);
    Part(kB)->EditModel().shown = false;
    frame.Update(16);
    EXPECT_EQ(Columns(0), (std::vector<std::vector<int>>{{kA}}));
    // An empty vertical list the script made has no anchor and goes.
    Model().AddTableList();
    // Hiding B left two table lists, A's and C's. This makes a third whose only column is empty,
    // and the update has to bring the count back to 2.
    Model().AddVerticalList(Model().GetTableListCount() - 1);
    frame.Update(16);
    EXPECT_EQ(Model().GetTableListCount(), 2);
}

TEST(FormGroupModel, TheEXTextAndTheRecordAndHostileCounts)
{
    CGUIFormGroupModel model;
    // The model works on bare numbers, so no such components need to exist. Neither form is in a
    // table list yet, and the call still creates one with both.
    model.AttachRight(1001, 1002);
    model.AttachBelow(1002, 1003);
    std::string text;
    ASSERT_TRUE(model.WriteEX("*\t", text));
    // The caller's prefix leads each line and one more "*\t" is added per level. The list of form
    // numbers keeps a comma after its last entry.
    EXPECT_EQ(text, platform::Utf8ToCp932("*\tテーブルリスト数 = 1\r\n*\tテーブルリスト0\r\n"
                                          "*\t*\t画面スナップ = [0, 0, 0, 0]\r\n*\t*\t縦リスト数 = 2\r\n"
                                          "*\t*\t縦リスト0\r\n*\t*\t*\tフォーム番号 = [1001, ]\r\n"
                                          "*\t*\t縦リスト1\r\n*\t*\t*\tフォーム番号 = [1002, 1003, ]\r\n"));
    // CEXNode puts a "part" line in front, and the "*\t" prefix places the written lines one level
    // below it, so the output can be read back unchanged.
    widgettest::CEXNode node(text);
    CGUIFormGroupModel read;
    ASSERT_TRUE(read.ReadEX(node.Node()));
    EXPECT_EQ(read.GetFormNumber(0, 1, 1), 1003);

    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(model.Save(maker));
    const std::vector<std::uint8_t> record = maker.GetImage();
    CGUIFormGroupModel loaded;
    fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(loaded.GetFormNumber(0, 1, 0), 1002);

    // Counts that are negative or ask for more than the record holds fail
    // at once; in EX text they make nothing past the sub-trees present.
    for (const std::int32_t count : {-1, 0x7FFFFFFF}) {
        SCOPED_TRACE(count);
        for (const std::size_t at : {std::size_t(0), std::size_t(8), std::size_t(12)}) {
            // A fresh copy for each offset keeps just one four-byte count wrong at a time, so a
            // failure can be put down to that count.
            std::vector<std::uint8_t> bad = record;
            std::memcpy(bad.data() + at, &count, 4);
            CGUIFormGroupModel hostile;
            fileimage::CFileImageAnalyser badReader(bad.data(), bad.data() + bad.size());
            EXPECT_FALSE(hostile.Load(badReader)) << at;
        }
    }
    for (const char* count : {"-5", "2147483647"}) {
        // One table list sub-tree is present and no column below it. Reading succeeds, unlike the
        // record, but the large count yields one table list at most and the 99999 yields no
        // columns. The column count is asked for table list 0 even if the negative count made
        // none.
        widgettest::CEXNode hostile(platform::Utf8ToCp932(std::string("*\tテーブルリスト数 = ") + count +
                                                          "\r\n*\tテーブルリスト0\r\n*\t*\t縦リスト数 = 99999\r\n"));
        CGUIFormGroupModel few;
        ASSERT_TRUE(few.ReadEX(hostile.Node()));
        EXPECT_LE(few.GetTableListCount(), 1) << count;
        EXPECT_EQ(few.GetVerticalListCount(0), 0);
    }
}

} // namespace

// The layout box: columns and rows placed, wrapped and sized exactly, free
// layouts that only shift their children, the size kept within one frame
// update, and the model's record and EX text.
#include "tests/parts/widgets/EXNode.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIScene.h"
#include "parts/widgets/layoutbox/GUILayoutBoxView.h"
#include "platform/TextCodec.h"
#include "tests/parts/core/TestWidget.h"
#include "tests/support/PartsFrameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUILayoutBoxModel;
using partsengine::CGUILayoutBoxView;
using testsupport::CPartsFrameFixture;
using Padding = CGUILayoutBoxModel::SPadding;

constexpr int kColumn = CGUILayoutBoxModel::kColumn;
constexpr int kRow = CGUILayoutBoxModel::kRow;
constexpr int kFree = CGUILayoutBoxModel::kFree;

// Compared exactly, with no tolerance: the expected places are whole pixels, sums of CG sizes and
// paddings, which floats hold exactly.
struct SPoint {
    float x;
    float y;
    bool operator==(const SPoint&) const = default;
};

// gtest finds this by argument-dependent lookup, so a failed comparison prints the positions as
// numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const SPoint& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

CPartsFrameFixture::SOptions LayoutOptions()
{
    // The expected places and sizes in the tests are built from these CG sizes: w100 is 100 x 30,
    // w80 is 80 x 20 and sq is 30 x 30.
    CPartsFrameFixture::SOptions options =
        CPartsFrameFixture::WithPatterns({{"w100", 100, 30}, {"w80", 80, 20}, {"sq", 30, 30}});
    // The wrap length test depends on this screen size: a column's rate is a share of the height
    // 240, a row's a share of the width 320.
    options.width = 320;
    options.height = 240;
    options.widgets = true;
    return options;
}

// A layout box, part 10 at (20, 20), over plain parts 11 and up showing
// the named CGs.
class LayoutBox : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(frame.IsStarted()); }

    partsengine::CGUIScene& Scene() { return frame.Engine().GetMainScene(); }
    // Turns part 10 into a layout box on first use and returns the same view afterwards. The kind
    // check keeps later calls from setting the type and place again, and makes a new box once a
    // test has deleted part 10. A reference taken before such a deletion must not be used after
    // it.
    CGUILayoutBoxView& Box()
    {
        CGUIComponent* part = Scene().GetComponent(10);
        if (part->GetViewKind() != CGUILayoutBoxView::kKind) {
            part->SetType(CGUILayoutBoxView::kKind, 1);
            part->SetPos(20.0f, 20.0f);
        }
        return *static_cast<CGUILayoutBoxView*>(part->GetView());
    }
    CGUIComponent* AddChild(const std::string& cg)
    {
        // Part 10 must already be a layout box when the child is attached, even if the test has
        // not called Box() itself.
        Box();
        // Numbers run on from 11 in the order of the calls, which is what lets Child(i) find the
        // i-th child added.
        const int number = 11 + children++;
        CGUIComponent* part = Scene().GetComponent(number);
        part->EnsurePartsView()->SetCG(cg, 0, 1);
        CGUIComponent* box = Scene().GetComponent(10);
        // The child is entered twice, in the part tree and in the box model's child numbers. The
        // number is appended only if the tree took the child, so the two agree.
        if (box->GetTreeUnit().AddChild(number))
            box->EditModel().AppendChildNumber(number);
        return part;
    }
    // The position the child itself holds, not the place it is drawn at; under a free layout the
    // two differ.
    SPoint Pos(int index) { return {Child(index)->GetPosX(), Child(index)->GetPosY()}; }
    CGUIComponent* Child(int index) { return Scene().GetComponent(11 + index); }
    std::pair<int, int> Size()
    {
        int w = 0, h = 0;
        Box().GetSize(w, h, 1);
        return {w, h};
    }

    CPartsFrameFixture frame{LayoutOptions()};
    // Has to go back to 0 when the parts are deleted, or new children would get numbers that
    // Child(0) and its followers do not look up.
    int children = 0;
};

struct SCase {
    const char* name;
    int type;
    bool wrap;
    float wrapLength;
    int alignment;
    // The order is top, bottom, left, right: {10, 0, 5, 0} puts the first child at (5, 10), while
    // {0, 4, 0, 6} adds 4 to the height and 6 to the width.
    Padding padding;
    std::vector<std::string> cgs;
    int hidden; // the index of a child with "表示" off, or -1
    // In the order the children were added. Each is the place of the child's origin, so with
    // alignment 9 it is the bottom right corner that is given.
    std::vector<SPoint> positions;
    std::pair<int, int> size;
};

TEST_F(LayoutBox, ColumnsAndRowsPlaceWrapAndSizeTheirChildren)
{
    // From the bottom right the box is 100 + 6 wide and 30 + 20 + 4 high, so the first corner lies
    // at (106 - 6, 54 - 4) and the second 30 higher. At a wrap length of 50 a second 30 high child
    // would reach 60, so it opens a new column at x 30. At 70 two children fill 60 and the third,
    // which would reach 90, starts a row at y 30.
    const std::vector<SCase> cases = {
        {"column from the top left", kColumn, false, 200.0f, 1, {10, 0, 5, 0}, {"w100", "w80"}, -1,
         {{5, 10}, {5, 40}}, {105, 60}},
        // Stacked upward from the bottom right, less the paddings.
        {"column from the bottom right", kColumn, false, 200.0f, 9, {0, 4, 0, 6}, {"w100", "w80"}, -1,
         {{100, 50}, {100, 20}}, {106, 54}},
        {"column wrapping at 50", kColumn, true, 50.0f, 1, {}, {"sq", "sq", "sq"}, -1,
         {{0, 0}, {30, 0}, {60, 0}}, {90, 30}},
        {"row wrapping at 70", kRow, true, 70.0f, 1, {}, {"sq", "sq", "sq"}, -1, {{0, 0}, {30, 0}, {0, 30}},
         {60, 60}},
        {"row from the top right", kRow, false, 200.0f, 3, {2, 0, 0, 3}, {"w100", "w80"}, -1,
         {{180, 2}, {80, 2}}, {183, 32}},
        // A hidden child is placed at the cursor but takes no room.
        {"a hidden child", kColumn, false, 200.0f, 1, {}, {"w100", "w80", "sq"}, 0, {{0, 0}, {0, 0}, {0, 20}},
         {80, 50}},
        // Centred in a column maps to the top left.
        {"column centred", kColumn, false, 200.0f, 5, {}, {"w80", "sq"}, -1, {{0, 0}, {0, 20}}, {80, 50}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from nothing: part 10 is deleted with its children, so the Box() below
        // makes a fresh model and no wrap, alignment or padding is left from the case before.
        children = 0;
        for (int n = 10; n < 20; ++n)
            Scene().GetStack().GetList().DeleteComponent(n);
        CGUILayoutBoxModel& model = Box().GetModel();
        model.SetLayoutType(c.type);
        model.SetWrap(c.wrap, c.wrapLength);
        model.SetAlignment(c.alignment);
        model.SetPadding(c.padding);
        for (const std::string& cg : c.cgs)
            AddChild(cg);
        if (c.hidden >= 0)
            Child(c.hidden)->EditModel().shown = false;
        // The children get their places in this update, so the settings and children above have to
        // be complete before it.
        frame.Update(16);
        std::vector<SPoint> positions;
        for (int i = 0; i < children; ++i) {
            positions.push_back(Pos(i));
            // The layout writes the children's origin mode as well, since their positions are
            // measured to that point of the child.
            EXPECT_EQ(Child(i)->GetModel().originMode, Box().GetEffectiveAlignment());
        }
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(Size(), c.size);
    }
}

// Without wrap a column keeps 2 but turns 4 and 5 into 1, and a row keeps 4 but turns 5 and 8 into
// 1. With wrap on, the centred values tried here (2, 6 and 8) become 1 while the corners 3 and 9
// stay. A free layout keeps its 5.
TEST(LayoutBoxAlignment, ColumnsAndRowsMapTheCentresTheyCannotKeep)
{
    struct SMapping {
        int type;
        bool wrap;
        int alignment;
        int effective;
    };
    const SMapping mappings[] = {
        {kColumn, false, 5, 1}, {kColumn, false, 4, 1}, {kColumn, false, 2, 2}, {kColumn, true, 2, 1},
        {kColumn, true, 8, 1},  {kColumn, true, 9, 9},  {kRow, false, 5, 1},    {kRow, false, 8, 1},
        {kRow, false, 4, 4},    {kRow, true, 6, 1},     {kRow, true, 3, 3},     {kFree, true, 5, 5},
    };
    CPartsFrameFixture frame(LayoutOptions());
    ASSERT_TRUE(frame.IsStarted());
    CGUIComponent* part = frame.Engine().GetMainScene().GetComponent(10);
    part->SetType(CGUILayoutBoxView::kKind, 1);
    auto& view = *static_cast<CGUILayoutBoxView*>(part->GetView());
    // One view serves all the rows without a frame update between them, so the effective alignment
    // has to follow from the model's settings at the moment of asking.
    for (const SMapping& m : mappings) {
        view.GetModel().SetLayoutType(m.type);
        view.GetModel().SetWrap(m.wrap, 100.0f);
        view.GetModel().SetAlignment(m.alignment);
        EXPECT_EQ(view.GetEffectiveAlignment(), m.effective) << m.type << " " << m.wrap << " " << m.alignment;
    }
}

TEST_F(LayoutBox, AFreeLayoutShiftsItsChildrenByItsOriginAndSpansTheirEdges)
{
    Box().GetModel().SetLayoutType(kFree);
    // Origin mode 5 is the box's centre, so the children are drawn half the box's size up and to
    // the left.
    Scene().GetComponent(10)->EditModel().originMode = 5;
    AddChild("w100");
    AddChild("w80")->SetPos(50.0f, 40.0f);
    frame.Update(16);
    // The second child decides both edges: 50 + 80 = 130 and 40 + 20 = 60, against 100 and 30 for
    // the first.
    EXPECT_EQ(Size(), std::make_pair(130, 60));
    // Positions stay; the drawn place moves by (-65, -30) from the box.
    EXPECT_EQ(Pos(1), (SPoint{50, 40}));
    EXPECT_FLOAT_EQ(Child(1)->GetScreenX(), 20.0f + 50.0f - 65.0f);
    EXPECT_FLOAT_EQ(Child(1)->GetScreenY(), 20.0f + 40.0f - 30.0f);
    EXPECT_EQ(Child(1)->GetModel().originMode, 1) << "a free layout leaves its children's origin modes";

    // Children that all stay out span nothing, as no children do.
    Child(0)->EditModel().shown = false;
    // No update follows: outside one, the next ask measures the children as they stand.
    Child(1)->EditModel().shown = false;
    EXPECT_EQ(Size(), std::make_pair(0, 0));
}

TEST_F(LayoutBox, TheSizeIsKeptWithinTheFrameUpdateAndFreshOutsideIt)
{
    Box().GetModel().SetLayoutType(kFree);
    AddChild("sq");
    // A part of the test's own asks the box's size in its update (inside
    // the parts' frame update), moves the child, and asks again.
    std::vector<std::pair<int, int>> sizes;
    partsengine::RegisterViewCreator(15, [](const partsengine::CLLPartsFactory*, partsengine::CGUIComponentList*,
                                            CGUIComponent*) -> partsengine::CGUIView* {
        return new partstest::CTestWidget(15);
    });
    CGUIComponent* probe = Scene().GetComponent(30);
    probe->SetType(15, 1);
    // The lambda holds the local sizes by reference, so no update may run once the test body has
    // ended.
    static_cast<partstest::CTestWidget*>(probe->GetView())->onUpdate = [&] {
        sizes.push_back(Size());
        // Moves the child on by 100 in each update, after the box has measured: to x 100 in the
        // first and to 200 in the second.
        Child(0)->SetPos(Child(0)->GetPosX() + 100.0f, 0.0f);
        sizes.push_back(Size());
    };
    frame.Update(16);
    // The box's own update measured 30 x 30 first; the move inside the same
    // update does not show until the draw pass marks the size stale.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{30, 30}, {30, 30}}));
    EXPECT_EQ(Size(), std::make_pair(130, 30)) << "outside the update every ask measures";
    sizes.clear();
    frame.Update(16);
    // The box measured with the child at x 100, giving 100 + 30; the move to 200 stays unseen by
    // the second ask.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{130, 30}, {130, 30}}));
}

TEST_F(LayoutBox, TheWrapLengthGrowsWithTheBoxsSideAndAColumnConvertsWithTheHeight)
{
    CGUILayoutBoxModel& model = Box().GetModel();
    const partsengine::CPartsModelBlender state;
    model.SetWrap(true, 0.5f);
    model.SetWrapLengthRate(true);
    EXPECT_FLOAT_EQ(model.GetWrapLength(), 0.5f) << "turning the rate on converts nothing";
    // The last two arguments are the growth in width and height. A column uses only the height:
    // 0.5 x 240 = 120, plus 24 is 144, and 144 / 240 = 0.6.
    Box().Update(16, state, 7, 24);
    EXPECT_FLOAT_EQ(model.GetWrapLength(), (120.0f + 24.0f) / 240.0f);
    // The new wrap length does not leave the model marked as changed.
    EXPECT_FALSE(model.IsChanged());
    model.SetLayoutType(kRow);
    // A row uses only the width: 0.6 x 320 = 192, plus 32 is 224, and 224 / 320 = 0.7.
    Box().Update(16, state, 32, 5);
    EXPECT_FLOAT_EQ(model.GetWrapLength(), (0.6f * 320.0f + 32.0f) / 320.0f);
    model.SetWrapLengthRate(false);
    model.SetWrap(true, 100.0f);
    // With the rate off the length is in pixels and takes the growth as it is: 100 - 10.
    Box().Update(16, state, -10, 0);
    EXPECT_FLOAT_EQ(model.GetWrapLength(), 90.0f);
}

TEST(LayoutBoxModel, TheRecordByVersionAndTheEXText)
{
    CGUILayoutBoxModel model;
    model.SetLayoutType(kRow);
    model.SetWrap(true, 62.5f);
    model.SetWrapLengthRate(true);
    model.SetAlignment(9);
    model.SetPadding({1, 2, 3, 4});
    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(model.Save(maker));
    const std::vector<std::uint8_t> record = maker.GetImage();
    // Type 4, wrap flag 1, length 4, rate flag 1, alignment 4 and four paddings of 4 bytes each
    // make 30.
    ASSERT_EQ(record.size(), 30u);
    CGUILayoutBoxModel loaded;
    fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
    ASSERT_TRUE(loaded.Load(40, reader));
    EXPECT_EQ(loaded.GetLayoutType(), kRow);
    EXPECT_EQ(loaded.GetWrapLength(), 62.5f);
    EXPECT_TRUE(loaded.IsWrapLengthRate());
    EXPECT_EQ(loaded.GetAlignment(), 9);
    EXPECT_EQ(loaded.GetPadding(), (Padding{1, 2, 3, 4}));
    // A record cut at any length from 0 to 29 bytes has to be refused, not read as a model with
    // some fields left out.
    for (std::size_t cut = 0; cut < record.size(); ++cut) {
        fileimage::CFileImageAnalyser short_(record.data(), record.data() + cut);
        EXPECT_FALSE(CGUILayoutBoxModel().Load(40, short_)) << cut;
    }

    // Before version 4 the length is an integer and there is no rate flag.
    fileimage::CFileImageMaker old;
    old.WriteInt32(1);
    old.WriteBool(true);
    old.WriteInt32(75);
    old.WriteInt32(3);
    for (int p : {5, 6, 7, 8})
        old.WriteInt32(p);
    const std::vector<std::uint8_t> oldRecord = old.GetImage();
    fileimage::CFileImageAnalyser oldReader(oldRecord.data(), oldRecord.data() + oldRecord.size());
    CGUILayoutBoxModel fromOld;
    ASSERT_TRUE(fromOld.Load(3, oldReader));
    EXPECT_EQ(fromOld.GetWrapLength(), 75.0f);
    EXPECT_FALSE(fromOld.IsWrapLengthRate());
    EXPECT_EQ(fromOld.GetPadding(), (Padding{5, 6, 7, 8}));

    std::string text;
    ASSERT_TRUE(model.WriteEX("*\t", text));
    // The EX text is CP932 while this source is UTF-8, hence the conversion. The wrap length is
    // written with six decimals.
    EXPECT_EQ(text, platform::Utf8ToCp932("*\tレイアウトタイプ = 2\r\n*\t折り返し許可 = 1\r\n*\t折り返しサイズ = 62.500000\r\n"
                                          "*\t折り返しサイズをレートとして認識する = 1\r\n*\t配置 = 9\r\n"
                                          "*\tパディング = [1, 2, 3, 4]\r\n"));
    widgettest::CEXNode node(text);
    // The EX text has its own limit for the rate flag: version 4 still ignores the line, although
    // it is in the text.
    for (int version : {4, 5}) {
        CGUILayoutBoxModel read;
        ASSERT_TRUE(read.ReadEX(version, node.Node()));
        EXPECT_EQ(read.GetWrapLength(), 62.5f);
        EXPECT_EQ(read.IsWrapLengthRate(), version > 4) << "the rate flag is read only after version 4";
        EXPECT_EQ(read.GetPadding(), (Padding{1, 2, 3, 4}));
    }
    // Missing keys read as 0.
    widgettest::CEXNode empty(platform::Utf8ToCp932("*\tパディング = [7]\r\n"));
    // The text names only the padding, with one value of four, so this covers both missing keys
    // and a list that is too short.
    CGUILayoutBoxModel read;
    ASSERT_TRUE(read.ReadEX(5, empty.Node()));
    EXPECT_EQ(read.GetLayoutType(), 0);
    EXPECT_EQ(read.GetWrapLength(), 0.0f);
    EXPECT_EQ(read.GetPadding(), (Padding{7, 0, 0, 0}));
}

} // namespace

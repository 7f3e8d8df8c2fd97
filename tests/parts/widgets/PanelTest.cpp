// The panel: its picture against a pixel-by-pixel reference of its fades,
// its picture as the alpha clipper of another part on the GL device, its
// growth with an anchored parent, and its record and EX text.
#include "tests/parts/widgets/EXNode.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "graphics/surfacefactory/Surface.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIScene.h"
#include "parts/widgets/layoutbox/GUILayoutBoxView.h"
#include "parts/widgets/panel/GUIPanelView.h"
#include "platform/TextCodec.h"
#include "tests/graphics/FrameCompare.h"
#include "tests/parts/core/SolidPicture.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/SurfacePng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIPanelModel;
using partsengine::CGUIPanelView;
using testsupport::CPartsFrameFixture;

// The size serves both the frame and the surface PanelPixels draws to. It leaves a margin around
// the red picture placed at (10, 0), so the clipping test also sees pixels that must stay empty.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

CPartsFrameFixture::SOptions PanelOptions(bool gl)
{
    CPartsFrameFixture::SOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.gl = gl;
    options.widgets = true;
    options.cgs = {{"red", partstest::SolidPicture(140, 100, 200, 40, 40)}};
    return options;
}

// The frame runs without GL by default, which is enough for tests that read sizes or the panel's
// picture surface. PanelPixels asks for GL to draw a frame.
class Panel : public ::testing::Test {
protected:
    explicit Panel(bool gl = false) : frame(PanelOptions(gl)) {}
    void SetUp() override
    {
        if (!frame.IsStarted())
            GTEST_SKIP() << "the frame's components did not start (no GL context?)";
    }
    partsengine::CGUIScene& Scene() { return frame.Engine().GetMainScene(); }
    // The type comes first, since View casts the part's view to a panel view unchecked. The
    // returned reference belongs to the part, so it must not be used after the part is deleted.
    CGUIPanelView& MakePanel(int number, float x, float y)
    {
        CGUIComponent* part = Scene().GetComponent(number);
        part->SetType(CGUIPanelView::kKind, 1);
        part->SetPos(x, y);
        return View(number);
    }
    // The number must already be a panel's: the static_cast would accept any other view without
    // complaint.
    CGUIPanelView& View(int number)
    {
        return *static_cast<CGUIPanelView*>(Scene().GetComponent(number)->GetView());
    }
    // A parent's children are held twice, in the tree unit and as numbers in its model. The number
    // is appended only when the tree takes the child, which keeps the two in step.
    void Adopt(int parent, int child)
    {
        CGUIComponent* part = Scene().GetComponent(parent);
        if (part->GetTreeUnit().AddChild(child))
            part->EditModel().AppendChildNumber(child);
    }

    CPartsFrameFixture frame;
};

// The alpha a panel of the size, alpha and fades (top, bottom, left, right)
// gives a pixel: the fades from 0 at their side to the panel's alpha, in
// integer steps, the sides' over the top's and bottom's where they cross.
int ReferenceAlpha(int x, int y, int w, int h, int a, const int (&fade)[4])
{
    // A fade longer than its side is cut to that side before the slope is worked out. A top fade
    // of 300 on a height of 200 becomes 200, so the last row has 255 * 199 / 200 = 253.
    const int top = std::min(fade[0], h), bottom = std::min(fade[1], h);
    const int left = std::min(fade[2], w), right = std::min(fade[3], w);
    // The first matching side returns, so this order decides the crossings: right, left, bottom,
    // top. The right and bottom fades subtract a rounded-down share and so end above 0. With width
    // 64, alpha 200 and a right fade of 6, column 58 has 200 and column 63 has 200 - 166 = 34,
    // where 200 * 1 / 6 would give 33.
    if (right > 0 && x >= w - right)
        return a - a * (x - (w - right)) / right;
    // The multiplication comes before the integer division; a / left first would lose the
    // remainder. With alpha 200 and a left fade of 12, column 0 has 0 and column 11 has 183.
    if (left > 0 && x < left)
        return a * x / left;
    if (bottom > 0 && y >= h - bottom)
        return a - a * (y - (h - bottom)) / bottom;
    if (top > 0 && y < top)
        return a * y / top;
    return a;
}

TEST_F(Panel, ThePictureFadesItsAlphaTowardItsSidesByteForByte)
{
    struct SCase {
        const char* name;
        int w, h, a;
        int fade[4];
    };
    const SCase cases[] = {
        {"a top fade longer than the panel", 40, 200, 255, {300, 0, 0, 0}},
        {"crossing fades, the sides winning", 64, 48, 200, {10, 8, 12, 6}},
        {"a new panel", 200, 200, 255, {0, 0, 0, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIPanelView& panel = MakePanel(10, 0, 0);
        // The last case skips the setters, so its panel shows the defaults: 200 x 200, opaque, 220
        // in each colour channel.
        if (c.a != 255 || c.w != 200) {
            panel.SetSize(c.w, c.h);
            panel.SetColor(30, 90, 160, c.a);
        }
        for (int side = 0; side < 4; ++side)
            panel.SetAlphaGradation(side, c.fade[side]);
        // The setters change only the model's values; the picture is compared after an update has
        // brought it up to date.
        frame.Update(16);
        ISurface* picture = panel.GetPictureSurface();
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->GetWidth(), c.w);
        ASSERT_EQ(picture->GetHeight(), c.h);
        // Width 200 marks the default case here, as in the condition above. A new case with that
        // width would be held to the default colour even if it set its own.
        const int colour[3] = {c.w == 200 ? 220 : 30, c.w == 200 ? 220 : 90, c.w == 200 ? 220 : 160};
        int bad = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const std::uint8_t* p = picture->GetPixelAddress(x, y);
                const int want[4] = {colour[0], colour[1], colour[2], ReferenceAlpha(x, y, c.w, c.h, c.a, c.fade)};
                // The count rises on mismatches alone, and the first five are reported, so a
                // wholly wrong picture does not flood the log with a line for each byte.
                for (int k = 0; k < 4; ++k)
                    if (p[k] != want[k] && bad++ < 5)
                        ADD_FAILURE() << x << "," << y << " byte " << k << ": " << int(p[k]) << " against "
                                      << want[k];
            }
        testsupport::SaveSurfacePng(picture, std::string("panel-picture-") + std::to_string(c.w));
        // Each case needs a new part 10. Without the deletion the last case could inherit the size
        // and colour of the one before it instead of the defaults.
        Scene().GetStack().GetList().DeleteComponent(10);
    }
}

TEST_F(Panel, AFadeBelowOneStoresZeroAndASizeBelowOneOrBeyondTheLimitKeepsTheOldPicture)
{
    CGUIPanelView& panel = MakePanel(10, 0, 0);
    frame.Update(16);
    // The update has used up the change mark, so the mark checked next can come only from the fade
    // call.
    EXPECT_FALSE(panel.GetModel().IsChanged());
    // -5 differs from the 0 stored: the model is marked, and 0 stays.
    panel.SetAlphaGradation(CGUIPanelModel::kLeft, -5);
    EXPECT_TRUE(panel.GetModel().IsChanged());
    EXPECT_EQ(panel.GetModel().GetAlphaGradation(CGUIPanelModel::kLeft), 0);

    // The model takes a width of 0, but no picture can be made of it; the view keeps the last one
    // until a usable size arrives.
    panel.SetSize(0, 50);
    frame.Update(16);
    ASSERT_NE(panel.GetPictureSurface(), nullptr);
    EXPECT_EQ(panel.GetPictureSurface()->GetWidth(), 200) << "the old picture stays";
    panel.SetSize(30, 50);
    frame.Update(16);
    EXPECT_EQ(panel.GetPictureSurface()->GetWidth(), 30);
    EXPECT_EQ(panel.GetPictureSurface()->GetHeight(), 50);
    // A stretch past the surface limit keeps the old picture too.
    panel.GetModel().Grow(graphics::kMaxSurfaceSide, 0);
    // The width is now 30 plus the largest side allowed, so it is over the limit whatever that
    // limit is.
    frame.Update(16);
    EXPECT_EQ(panel.GetPictureSurface()->GetWidth(), 30);
}

// Growth is handed on as a difference, so the expected values are start values plus the parent's
// change. The anchors are listed as two for y, then two for x: both of a pair stretch the part,
// the second alone moves it.
TEST_F(Panel, AnchoredChildrenGrowWithTheirPanelAndAFreeLayoutPassesTheChangeOn)
{
    CGUIPanelView& outer = MakePanel(10, 0, 0);
    outer.SetSize(100, 100);
    // The panel's step from its default 200 to 100 is settled while it has no children, so it
    // cannot enter the sums below.
    frame.Update(16);
    // 11: grows sideways (both x anchors); 12: moves down (the second y
    // anchor only); 13: a free layout box with 14 in it, growing in height.
    MakePanel(11, 0, 0).SetSize(50, 50);
    Scene().GetComponent(11)->EditModel().anchors = {false, false, true, true};
    MakePanel(12, 0, 60).SetSize(20, 20);
    Scene().GetComponent(12)->EditModel().anchors = {false, true, false, false};
    Scene().GetComponent(13)->SetType(partsengine::CGUILayoutBoxView::kKind, 1);
    static_cast<partsengine::CGUILayoutBoxView*>(Scene().GetComponent(13)->GetView())->GetModel().SetLayoutType(0);
    MakePanel(14, 0, 0).SetSize(40, 40);
    Scene().GetComponent(14)->EditModel().anchors = {true, true, false, false};
    for (int child : {11, 12, 13})
        Adopt(10, child);
    // Part 14 is a grandchild of the panel. It can grow only if the layout box between them passes
    // the change on.
    Adopt(13, 14);
    frame.Update(16);
    // Ten more each way: 11 widens from 50 to 60, 12 moves from 60 to 70, and 14 heightens from 40
    // to 50.
    outer.SetSize(110, 110);
    frame.Update(16);
    EXPECT_EQ(View(11).GetModel().GetWidth(), 60);
    EXPECT_EQ(View(11).GetModel().GetHeight(), 50);
    EXPECT_EQ(Scene().GetComponent(12)->GetPosY(), 70.0f);
    EXPECT_EQ(View(12).GetModel().GetHeight(), 20);
    EXPECT_EQ(View(14).GetModel().GetHeight(), 50) << "through the free layout";
    EXPECT_EQ(View(14).GetModel().GetWidth(), 40);
    EXPECT_EQ(Scene().GetComponent(13)->GetPosY(), 0.0f) << "a free layout does not move by its anchors";
    // A change of one side alone is handed on along that side only.
    outer.SetSize(120, 110);
    frame.Update(16);
    EXPECT_EQ(View(11).GetModel().GetWidth(), 70);
    EXPECT_EQ(Scene().GetComponent(12)->GetPosY(), 70.0f);
    EXPECT_EQ(View(14).GetModel().GetHeight(), 50);
    // Now the height alone grows by 10, the counterpart of the width step: 11 stays, while 12 and
    // 14 follow.
    outer.SetSize(120, 120);
    frame.Update(16);
    EXPECT_EQ(View(11).GetModel().GetWidth(), 70);
    EXPECT_EQ(Scene().GetComponent(12)->GetPosY(), 80.0f);
    EXPECT_EQ(View(14).GetModel().GetHeight(), 60);
}

class PanelPixels : public Panel {
protected:
    PanelPixels() : Panel(true) {}
};

TEST_F(PanelPixels, APartClippedByAPanelShowsOnlyWhereThePanelsAlphaIs)
{
    // The panel is not drawn itself (alpha 0 on its part): its picture, a
    // 120 x 80 rectangle fading in over its left 60 columns, only masks.
    CGUIPanelView& panel = MakePanel(12, 20, 10);
    panel.SetSize(120, 80);
    panel.SetColor(255, 255, 255, 255);
    panel.SetAlphaGradation(CGUIPanelModel::kLeft, 60);
    Scene().GetComponent(12)->EditModel().alpha = 0;
    CGUIComponent* clipped = Scene().GetComponent(5);
    ASSERT_TRUE(clipped->EnsurePartsView()->SetCG("red", 0, 1));
    // The red picture covers x 10 to 149 and y 0 to 99, which encloses the panel's 20 to 139 and
    // 10 to 89. Any pixel missing around the panel is therefore the clipper's work.
    clipped->SetPos(10, 0);
    clipped->EditModel().alphaClipperPart = 12;
    frame.Update(16);
    frame.Update(16);
    testsupport::CTestSurface drawn(kWidth, kHeight);
    ASSERT_TRUE(frame.Draw(drawn, 0x00000000));
    graphtest::CompareFrame(
        "panel-alpha-clipper", drawn,
        [](int px, int py) -> graphtest::SExpectedPixel {
            // From frame pixels to the panel's own, whose corner is at (20, 10).
            const int x = px - 20, y = py - 10;
            if (x < 0 || y < 0 || x >= 120 || y >= 80)
                return {0, 0, 0, 0};
            // The mask takes the same integer step as the panel's fade before it becomes a
            // fraction: column 30 gives 255 * 30 / 60 = 127, so m is about 0.498. The colours are
            // multiplied by m as well as the alpha.
            const double m = (x < 60 ? 255 * x / 60 : 255) / 255.0;
            return {200 / 255.0 * m, 40 / 255.0 * m, 40 / 255.0 * m, m};
        },
        2);
}

TEST(PanelModel, TheRecordAndTheEXText)
{
    CGUIPanelModel model;
    model.SetSize(300, 120);
    model.SetColor(1, 2, 3, 4);
    // Four different values, 10 to 13, so that a swapped pair of sides would show.
    for (int side = 0; side < 4; ++side)
        model.SetAlphaGradation(side, 10 + side);
    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(model.Save(maker));
    const std::vector<std::uint8_t> record = maker.GetImage();
    // Ten 32-bit integers: width and height, four colour values, four fades.
    ASSERT_EQ(record.size(), 40u);
    CGUIPanelModel loaded;
    fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(loaded.GetWidth(), 300);
    EXPECT_EQ(loaded.GetAlpha(), 4);
    EXPECT_EQ(loaded.GetAlphaGradation(CGUIPanelModel::kRight), 13);
    // A cut record fails and keeps what it read.
    CGUIPanelModel cut;
    // Ten bytes hold the width and height in full and half of the red value. The two sizes are
    // therefore kept, and red stays at its default 220.
    fileimage::CFileImageAnalyser short_(record.data(), record.data() + 10);
    EXPECT_FALSE(cut.Load(short_));
    EXPECT_EQ(cut.GetWidth(), 300);
    EXPECT_EQ(cut.GetHeight(), 120);
    EXPECT_EQ(cut.GetRed(), 220);

    std::string text;
    ASSERT_TRUE(model.WriteEX("*\t", text));
    EXPECT_EQ(text, platform::Utf8ToCp932("*\tサイズ = [300, 120]\r\n*\t色 = [1, 2, 3, 4]\r\n"
                                          "*\tアルファグラデーション = [10, 11, 12, 13]\r\n"));
    widgettest::CEXNode node(text);
    CGUIPanelModel read;
    ASSERT_TRUE(read.ReadEX(node.Node()));
    EXPECT_EQ(read.GetHeight(), 120);
    EXPECT_EQ(read.GetBlue(), 3);
    EXPECT_EQ(read.GetAlphaGradation(CGUIPanelModel::kBottom), 11);
    // Without "色" a panel is transparent black.
    widgettest::CEXNode sizeOnly(platform::Utf8ToCp932("*\tサイズ = [5, 6]\r\n"));
    // The model still holds the colour 1, 2, 3, 4 from the text before, so this also shows that a
    // missing colour overwrites the old one.
    ASSERT_TRUE(read.ReadEX(sizeOnly.Node()));
    EXPECT_EQ(read.GetAlpha(), 0);
    EXPECT_EQ(read.GetRed(), 0);
}

// At most 16384 a side and 8192 x 8192 in area, from the script, a record
// or EX text; a refusal names the size in the log.
TEST(PanelModel, ASizeBeyondTheSurfaceLimitsIsNotTakenAndDamagesARecord)
{
    constexpr int kLimit = graphics::kMaxSurfaceSide;
    // Both limits are tried at their edges. 16384 x 4096 is exactly the area of 8192 x 8192 and is
    // taken; one more row is refused though each side is allowed. Sizes below one pass too, since
    // only the upper limits are checked here.
    const struct {
        int width, height;
        bool taken;
    } cases[] = {{kLimit + 1, 1, false}, {1, 100000, false}, {kLimit, kLimit, false}, {8193, 8193, false},
                 {kLimit, 4097, false},  {8192, 8192, true},  {kLimit, 4096, true},    {1, kLimit, true},
                 {-100000, 0, true},     {kLimit, -3, true}};
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        SCOPED_TRACE(size);
        CGUIPanelModel model;
        testing::internal::CaptureStderr();
        model.SetSize(c.width, c.height);
        const std::string log = testing::internal::GetCapturedStderr();
        // A refused size changes neither side, so both remain at the default 200.
        EXPECT_EQ(model.GetWidth(), c.taken ? c.width : 200);
        EXPECT_EQ(model.GetHeight(), c.taken ? c.height : 200);
        // The log must name the size exactly when it is refused; an accepted size must not produce
        // the message.
        EXPECT_EQ(log.find("a picture of " + size + " is refused") != std::string::npos, !c.taken) << log;
        fileimage::CFileImageMaker maker;
        // The record is written by hand, because a model that refuses the size could not save it.
        // Eight zeros stand for the colour and the fades.
        maker.WriteInt32(c.width);
        maker.WriteInt32(c.height);
        for (int i = 0; i < 8; ++i)
            maker.WriteInt32(0);
        const std::vector<std::uint8_t> record = maker.GetImage();
        CGUIPanelModel loaded;
        fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
        EXPECT_EQ(loaded.Load(reader), c.taken);
        widgettest::CEXNode node(platform::Utf8ToCp932("*\tサイズ = [") + std::to_string(c.width) + ", " +
                                 std::to_string(c.height) + "]\r\n");
        CGUIPanelModel read;
        EXPECT_EQ(read.ReadEX(node.Node()), c.taken);
    }
}

} // namespace

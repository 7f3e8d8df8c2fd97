// The form: its size limits, close handshake, folding, client area and
// bars, wheel, its stretch passed to anchored children, its frame on the GL
// device against a CPU reference, and its record by version and EX text.
#include "tests/parts/widgets/EXNode.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIScene.h"
#include "parts/widgets/form/GUIFormView.h"
#include "parts/widgets/layoutbox/GUILayoutBoxView.h"
#include "parts/widgets/panel/GUIPanelView.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"
#include "platform/TextCodec.h"
#include "tests/graphics/FrameCompare.h"
#include "parts/core/GUIControllerStack.h"
#include "tests/support/FakeInputEngine.h"
#include "tests/support/PartsFrameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIFormModel;
using partsengine::CGUIFormView;
using partsengine::CGUIPanelView;
using testsupport::CPartsFrameFixture;

// The frame and the surface of the pixel test share this size. The other tests use forms larger
// than it, such as 300 x 200, because they read models and views and draw nothing.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Only the pixel test asks for the GL device, so the rest can run where no GL context is
// available.
CPartsFrameFixture::SOptions FormOptions(bool gl)
{
    CPartsFrameFixture::SOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.gl = gl;
    options.widgets = true;
    return options;
}

// The event types a part sends, in order.
class CEventLog final : public partsengine::IEventObserver {
public:
    void OnEvent(partsengine::IEventSender*, const partsengine::IEventArgs& args) override
    {
        // Only the type is kept, so the log holds no pointer into an event after the call returns.
        types.push_back(args.GetType());
    }
    int Count(int type) const { return int(std::count(types.begin(), types.end(), type)); }
    std::vector<int> types;
};

// Gives the tests parts by number and lets them send events straight to a form. Events act on the
// form at once, while much of what follows from them, such as positions and shown flags, is
// settled in frame.Update, so the tests check on both sides of an update.
class Form : public ::testing::Test {
protected:
    explicit Form(bool gl = false) : frame(FormOptions(gl)) {}
    void SetUp() override
    {
        if (!frame.IsStarted())
            GTEST_SKIP() << "the frame's components did not start (no GL context?)";
    }
    partsengine::CGUIScene& Scene() { return frame.Engine().GetMainScene(); }
    CGUIComponent* Part(int number) { return Scene().GetComponent(number); }
    // The type must be set before View is called, since that is what gives the part a form view to
    // cast to. A loop that deletes its component calls this again and must not keep the old
    // reference.
    CGUIFormView& MakeForm(int number, int width, int height)
    {
        Part(number)->SetType(CGUIFormView::kKind, 1);
        CGUIFormView& form = View(number);
        form.SetSize(width, height);
        return form;
    }
    CGUIFormView& View(int number) { return *static_cast<CGUIFormView*>(Part(number)->GetView()); }
    // Unlike a form, the part needs no SetType beforehand: the tests call this on a number that
    // has had no earlier setup.
    CGUIPanelView& Panel(int number) { return *static_cast<CGUIPanelView*>(Part(number)->EnsurePanelView()); }
    partsengine::CGUILayoutBoxView& LayoutBox(int number)
    {
        return *static_cast<partsengine::CGUILayoutBoxView*>(Part(number)->EnsureLayoutBoxView());
    }
    // Tree unit and model both record the child; the number enters the model's list only if the
    // tree took the child, so a refused child leaves neither changed here.
    void Adopt(int parent, int child)
    {
        CGUIComponent* part = Part(parent);
        if (part->GetTreeUnit().AddChild(child))
            part->EditModel().AppendChildNumber(child);
    }
    // A column layout box holding one panel of the size: the form's content.
    void MakeContent(int form, int box, int panel, int width, int height)
    {
        // Called for its effect alone: it gives the part its layout box view, and the returned
        // reference is not needed.
        LayoutBox(box);
        Panel(panel).SetSize(width, height);
        Adopt(box, panel);
        Adopt(form, box);
    }
    // Calls the form's handler directly with the child as sender, with no pointer or hit test
    // involved. The sender is how the form tells its title bar from its client area or close
    // button.
    void Send(CGUIFormView& form, CGUIFormView::EChild child, const partsengine::IEventArgs& args)
    {
        form.OnEvent(form.GetChild(child), args);
    }

    CPartsFrameFixture frame;
};

TEST(FormModel, TheSizeStaysWithinItsLimitsTheLowerOneLast)
{
    CGUIFormModel model;
    // Limits are themselves limited: 10 x 10 is raised to 50 x 24, and further down a maximum
    // width of 5000 is cut to 2000.
    model.SetMinimumSize(10, 10);
    EXPECT_EQ(model.GetMinimumWidth(), 50);
    EXPECT_EQ(model.GetMinimumHeight(), 24);
    // Changing a limit also refits the current size. The height drops to the new maximum of 30,
    // while the default width of 200 already lies within 50 to 2000 and stays.
    model.SetMaximumSize(5000, 30);
    EXPECT_EQ(model.GetMaximumWidth(), 2000);
    EXPECT_EQ(model.GetMaximumHeight(), 30);
    EXPECT_EQ(model.GetHeight(), 30) << "the taller form shrinks";
    EXPECT_EQ(model.GetWidth(), 200);
    model.SetSize(1, 9000);
    EXPECT_EQ(model.GetWidth(), 50);
    EXPECT_EQ(model.GetHeight(), 30);

    // A minimum above the maximum comes only from stored data; the minimum
    // wins.
    widgettest::CEXNode node(platform::Utf8ToCp932("*\t最小サイズ = [300, 300]\r\n*\t最大サイズ = [100, 100]\r\n"));
    ASSERT_TRUE(model.ReadEX(node.Node()));
    // The order of the two bounds decides this: 200 is first cut to the maximum of 100, then
    // raised to the minimum of 300. The other way round, it would end at 100.
    model.SetSize(200, 200);
    EXPECT_EQ(model.GetWidth(), 300);
    EXPECT_EQ(model.GetHeight(), 300);
}

TEST(FormModel, TheRecordByVersionAndTheEXText)
{
    CGUIFormModel model;
    // The values set here differ from the defaults expected below, so a field that is lost or read
    // from the wrong place shows up in a comparison.
    model.SetCloseStep(1);
    model.SetMinimumSize(60, 30);
    model.SetMaximumSize(900, 800);
    model.SetSize(320, 240);
    model.SetResizable(true);
    model.SetTitleBarGrowth(6);
    model.SetIcon("ico\\n");
    model.SetTitle(platform::Utf8ToCp932("設定 \"A\""));
    model.SetCaptionColor(1, 2, 3);
    model.SetClientColor(4, 5, 6);
    model.SetFolded(true);
    model.SetCloseButtonEnabled(false);
    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(model.Save(maker));
    const std::vector<std::uint8_t> full = maker.GetImage();

    // Older records lack fields: the newest record's bytes without them.
    const std::size_t strings = model.GetIcon().size() + model.GetTitle().size() + 2;
    // The cut ranges are offsets into the full record. The other members are what the loaded model
    // must report, which is the default wherever the field was cut.
    struct SCase {
        int version;
        std::vector<std::pair<std::size_t, std::size_t>> cut; // offset, length in the full record
        int minimumWidth, growth, clientBlue;
        bool folded;
    };
    // Seven integers (close step, size, minimum, maximum), one byte for resizable and four for the
    // growth make 33. The two strings with their terminators take 15 bytes and the caption colour
    // 12, so the client colour starts at 60.
    const std::size_t afterGrowth = 4 * 7 + 1 + 4;
    const std::size_t clientAt = afterGrowth + strings + 12;
    // From the oldest row down, fields come in: 19 has the limits and the resizable flag, 22 the
    // folding fields and the close button, 23 the client colour, 28 the title bar growth. The
    // range {12, 17} is the four limits plus the resizable byte; the 6 bytes after the client
    // colour are the folded flag, the folded height and the close button.
    const SCase cases[] = {
        {18, {{12, 17}, {29, 4}, {clientAt, 12}, {clientAt + 12, 6}}, 50, 0, 120, false},
        {19, {{29, 4}, {clientAt, 12}, {clientAt + 12, 6}}, 60, 0, 120, false},
        {22, {{29, 4}, {clientAt, 12}}, 60, 0, 120, true},
        {23, {{29, 4}}, 60, 0, 6, true},
        {28, {}, 60, 6, 6, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.version);
        std::vector<std::uint8_t> record;
        // Walks positions of the full record, not of the shorter copy, because the ranges are
        // given in those. Version 19, for instance, keeps 56 of the 78 bytes.
        for (std::size_t at = 0; at < full.size(); ++at) {
            bool dropped = false;
            for (const auto& [from, length] : c.cut)
                dropped = dropped || (at >= from && at < from + length);
            if (!dropped)
                record.push_back(full[at]);
        }
        CGUIFormModel loaded;
        fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
        ASSERT_TRUE(loaded.Load(c.version, reader));
        // Nothing may be left over: a loader that skipped a field belonging to this version could
        // still succeed, but would leave its bytes unread.
        EXPECT_EQ(reader.Remaining(), 0u);
        EXPECT_EQ(loaded.GetCloseStep(), 1);
        EXPECT_EQ(loaded.GetWidth(), 320);
        EXPECT_EQ(loaded.GetMinimumWidth(), c.minimumWidth);
        EXPECT_EQ(loaded.GetTitleBarGrowth(), c.growth);
        EXPECT_EQ(loaded.GetTitle(), model.GetTitle());
        EXPECT_EQ(loaded.GetCaptionColor()[2], 3);
        EXPECT_EQ(loaded.GetClientColor()[2], c.clientBlue);
        EXPECT_EQ(loaded.IsFolded(), c.folded);
        // The close button is stored in the same block as the folded flag. With the block, the
        // saved values are folded and disabled; without it, the defaults are unfolded and enabled,
        // so one is the opposite of the other in each row.
        EXPECT_EQ(loaded.IsCloseButtonEnabled(), !c.folded);
        EXPECT_TRUE(loaded.IsChanged());
        // Cut anywhere, the record fails.
        CGUIFormModel cut;
        // The missing byte belongs to the last field of the version: the close button from 22 on,
        // the caption colour for 18 and 19.
        fileimage::CFileImageAnalyser short_(record.data(), record.data() + record.size() - 1);
        EXPECT_FALSE(cut.Load(c.version, short_));
    }

    std::string text;
    ASSERT_TRUE(model.WriteEX("*\t", text));
    // Quotes and backslashes in strings are escaped, so the icon's single backslash appears as
    // two. No call sets the folded height; the 240 is the height the form had when it was folded.
    EXPECT_EQ(text, platform::Utf8ToCp932("*\t閉じるステップ = 1\r\n*\tサイズ = [320, 240]\r\n*\t最小サイズ = [60, 30]\r\n"
                                          "*\t最大サイズ = [900, 800]\r\n*\tリサイズ許可 = 1\r\n"
                                          "*\tタイトルバー増加量 = 6\r\n*\tアイコン = \"ico\\\\n\"\r\n"
                                          "*\tタイトル = \"設定 \\\"A\\\"\"\r\n*\tキャプション色 = [1, 2, 3]\r\n"
                                          "*\tクライアント色 = [4, 5, 6]\r\n*\t折りたたみ = 1\r\n"
                                          "*\t折りたたみ時高さ = 240\r\n*\t閉じるボタン有効 = 0\r\n"));
    widgettest::CEXNode node(text);
    CGUIFormModel read;
    ASSERT_TRUE(read.ReadEX(node.Node()));
    EXPECT_EQ(read.GetTitle(), model.GetTitle());
    EXPECT_EQ(read.GetIcon(), model.GetIcon());
    EXPECT_EQ(read.GetFoldedHeight(), 240);
    EXPECT_EQ(read.GetMaximumHeight(), 800);
    EXPECT_EQ(read.GetClientColor()[1], 5);
    // Missing keys: the limits' and the close button's defaults.
    widgettest::CEXNode sizeOnly(platform::Utf8ToCp932("*\tサイズ = [70, 80]\r\n"));
    // The same model is read into again, still holding the earlier values. That separates keys
    // that fall back to a default (minimum width 60 to 50, maximum height 800 to 2000, folded to
    // unfolded) from the colours, which are left alone.
    ASSERT_TRUE(read.ReadEX(sizeOnly.Node()));
    EXPECT_EQ(read.GetMinimumWidth(), 50);
    EXPECT_EQ(read.GetMaximumHeight(), 2000);
    EXPECT_TRUE(read.IsCloseButtonEnabled());
    EXPECT_FALSE(read.IsFolded());
    EXPECT_EQ(read.GetClientColor()[1], 5) << "a missing colour keeps the current one";
}

TEST(FormModel, SizesBeyondTheSurfaceLimitsDamageARecordAndItsEXText)
{
    constexpr int kLimit = graphics::kMaxSurfaceSide;
    CGUIFormModel model;
    // A growth past the limit is ignored rather than cut to the limit, so the value stays 0;
    // exactly -kLimit is still accepted.
    model.SetTitleBarGrowth(-kLimit - 1);
    EXPECT_EQ(model.GetTitleBarGrowth(), 0) << "not taken from the script either";
    model.SetTitleBarGrowth(-kLimit);
    EXPECT_EQ(model.GetTitleBarGrowth(), -kLimit);

    // The record's fields in order: close step, width, height, minimum,
    // maximum, resizable, growth, icon, title, two colours, folded, folded
    // height, close button.
    struct SCase {
        // One row feeds both formats. The maximum is used for width and height alike, and taken
        // says whether both readers must accept the data.
        const char* what;
        int width, height, maximum, growth, foldedHeight;
        bool taken;
    };
    // Sides and areas are checked separately. 8192 x 8192 passes, 8193 x 8193 does not, even where
    // the maximum of 2000 would have cut the size down, so the stored size is judged before the
    // limits are applied. The folded area pairs the width with the folded height: 8192 x 8193
    // fails although the current height is only 200.
    const SCase cases[] = {
        {"at the limits", 8192, 8192, 8192, -kLimit, 8192, true},
        {"a side at the limit", kLimit, 4096, 4096, 0, 4096, true},
        {"the size", 100000, 100000, 100000, 0, 200, false},
        {"the area alone", 8193, 8193, 2000, 0, 200, false},
        {"the maximum's area", 300, 200, 8193, 0, 200, false},
        {"the folded picture's area", 8192, 200, 8192, 0, 8193, false},
        {"the height alone", 300, kLimit + 1, 2000, 0, 200, false},
        {"the maximum alone", 300, 200, kLimit + 1, 0, 200, false},
        {"the growth", 300, 200, 2000, -kLimit - 1, 200, false},
        {"the folded height", 300, 200, 2000, 0, kLimit + 1, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        fileimage::CFileImageMaker maker;
        // Close step, width, height, the minimum of 50 x 24 and the maximum twice. The record is
        // written by hand because the model's own setters would cut or ignore these values before
        // they could be saved.
        for (int value : {0, c.width, c.height, 50, 24, c.maximum, c.maximum})
            maker.WriteInt32(value);
        maker.WriteBool(false);
        maker.WriteInt32(c.growth);
        maker.WriteString("");
        maker.WriteString("");
        for (int i = 0; i < 6; ++i)
            maker.WriteInt32(0);
        maker.WriteBool(false);
        maker.WriteInt32(c.foldedHeight);
        maker.WriteBool(true);
        const std::vector<std::uint8_t> record = maker.GetImage();
        CGUIFormModel loaded;
        fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
        // Version 28 reads all of these fields, so each value under test is seen by the loader.
        EXPECT_EQ(loaded.Load(28, reader), c.taken);

        const auto pair = [](int a, int b) { return "[" + std::to_string(a) + ", " + std::to_string(b) + "]"; };
        // Only the keys that vary are written; the rest fall back to defaults or keep the model's
        // values. The folded height is checked even though no key says that the form is folded.
        // Digits and brackets are the same in cp932, so only the key names need converting.
        widgettest::CEXNode node(platform::Utf8ToCp932("*\tサイズ = ") + pair(c.width, c.height) +
                                 platform::Utf8ToCp932("\r\n*\t最大サイズ = ") + pair(c.maximum, c.maximum) +
                                 platform::Utf8ToCp932("\r\n*\tタイトルバー増加量 = ") + std::to_string(c.growth) +
                                 platform::Utf8ToCp932("\r\n*\t折りたたみ時高さ = ") + std::to_string(c.foldedHeight) +
                                 "\r\n");
        CGUIFormModel read;
        EXPECT_EQ(read.ReadEX(node.Node()), c.taken);
    }
}

TEST_F(Form, TheCloseButtonSendsClosingAtTheNextUpdateAndTheFormHidesOneLaterUnlessCancelled)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "closed");
        CGUIFormView& form = MakeForm(10, 200, 150);
        CEventLog log;
        Part(10)->AddObserver(&log);
        frame.Update(16);
        // The click only starts the handshake: observers hear nothing until the next update, and
        // the form is still shown when they do.
        Send(form, CGUIFormView::kCloseButton, partsengine::SMouseClickEventArgs(5, 5, 1));
        EXPECT_EQ(log.Count(partsengine::kEventClosing), 0);
        frame.Update(16);
        EXPECT_EQ(log.Count(partsengine::kEventClosing), 1);
        EXPECT_TRUE(Part(10)->GetModel().shown);
        // Setting the step back to 0 between the two updates is how a closing is called off;
        // otherwise the next update hides the form without sending the event a second time.
        if (cancel)
            form.GetModel().SetCloseStep(0);
        frame.Update(16);
        EXPECT_EQ(Part(10)->GetModel().shown, cancel);
        EXPECT_EQ(log.Count(partsengine::kEventClosing), 1);
        // The log lives only for this pass of the loop, so it must be detached before it goes out
        // of scope, or the part would keep a pointer to a dead object.
        Part(10)->RemoveObserver(&log);
        // The second case reuses number 10 and must not inherit the hidden state or the close step
        // of the first.
        Scene().GetStack().GetList().DeleteComponent(10);
    }
}

TEST_F(Form, ADoubleClickOnTheTitleBarFoldsToItAndBack)
{
    CGUIFormView& form = MakeForm(10, 200, 300);
    frame.Update(16);
    Send(form, CGUIFormView::kClientArea, partsengine::SMouseDoubleClickEventArgs(5, 5, 1));
    EXPECT_FALSE(form.GetModel().IsFolded()) << "only the title bar folds";
    // The view's height changes at once to the title bar's 24, while the model's height follows at
    // the update.
    Send(form, CGUIFormView::kTitleBar, partsengine::SMouseDoubleClickEventArgs(5, 5, 1));
    EXPECT_EQ(form.GetHeight(1), 24);
    frame.Update(16);
    EXPECT_EQ(form.GetModel().GetHeight(), 24) << "the shown height is stored at the update";
    EXPECT_EQ(form.GetChild(CGUIFormView::kClientArea)->GetModel().shown, false);
    // Unfolding takes the height remembered at folding, so the 300 has to survive the update that
    // stored 24 as the model's height.
    Send(form, CGUIFormView::kTitleBar, partsengine::SMouseDoubleClickEventArgs(5, 5, 1));
    frame.Update(16);
    EXPECT_EQ(form.GetHeight(1), 300);
}

TEST_F(Form, TheClientAreaMakesRoomForTheBarsItsContentNeeds)
{
    struct SCase {
        const char* name;
        int formW, formH, contentW, contentH;
        bool vertical, horizontal;
        int clientW, clientH;
    };
    // The frame takes 8 from the width and 24 from the height, and a bar takes 16 more: 300 x 200
    // leaves 292 x 176, or 276 x 160 with both bars. In the third row 280 would fit in 292 but not
    // in the 276 beside the vertical bar, so both appear. In the fourth, 50 - 24 - 16 leaves 10:
    // no bar is shown, yet the room is still taken. Content of exactly the available size needs no
    // bar.
    const SCase cases[] = {
        {"too wide: the horizontal bar", 300, 200, 500, 100, false, true, 292, 160},
        {"too tall: the vertical bar", 300, 200, 100, 500, true, false, 276, 176},
        {"too tall for the room the bar leaves", 300, 200, 280, 500, true, true, 276, 160},
        {"too low for bars: narrowed all the same", 300, 50, 500, 100, false, false, 276, 10},
        {"fits", 300, 200, 292, 176, false, false, 292, 176},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIFormView& form = MakeForm(10, c.formW, c.formH);
        MakeContent(10, 11, 12, c.contentW, c.contentH);
        frame.Update(16);
        frame.Update(16);
        EXPECT_EQ(form.GetChild(CGUIFormView::kVerticalBar)->GetModel().shown, c.vertical);
        EXPECT_EQ(form.GetChild(CGUIFormView::kHorizontalBar)->GetModel().shown, c.horizontal);
        CGUIComponent* client = form.GetChild(CGUIFormView::kClientArea);
        EXPECT_EQ(client->GetView()->GetWidth(1), c.clientW);
        EXPECT_EQ(client->GetView()->GetHeight(1), c.clientH);
        if (c.horizontal) {
            partsengine::CGUIScrollbarView* bar = form.GetHorizontalBar();
            ASSERT_NE(bar, nullptr);
            // The total is the content's full width and the visible amount the client area's. In
            // the first row that is 500 and 292, leaving 208 to scroll.
            EXPECT_EQ(bar->GetLinkedLength(bar->GetModel().totalLink, bar->GetModel().total), c.contentW);
            EXPECT_EQ(bar->GetModel().visible, c.clientW);
        }
        // The content sits in the client area, clipped to it.
        EXPECT_EQ(Part(11)->GetModel().clip.width, c.clientW);
        EXPECT_EQ(Part(11)->GetModel().clip.height, c.clientH);
        // Deletes from the inside out, panel, layout box, then form, so that the next case can
        // build on the same numbers from nothing.
        for (int number : {12, 11, 10})
            Scene().GetStack().GetList().DeleteComponent(number);
    }
}

TEST_F(Form, AWheelNotchTowardThePlayerScrollsHalfTheVisibleAmount)
{
    // The height is chosen to give an odd visible amount: 185 - 24 = 161. Half of it is 80.5, and
    // the scroll step drops the fraction.
    CGUIFormView& form = MakeForm(10, 300, 185);
    MakeContent(10, 11, 12, 200, 1000);
    frame.Update(16);
    frame.Update(16);
    partsengine::CGUIScrollbarView* bar = form.GetVerticalBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(form.GetChild(CGUIFormView::kVerticalBar)->GetModel().shown);
    ASSERT_EQ(bar->GetModel().visible, 161);
    Send(form, CGUIFormView::kClientArea, partsengine::SMouseWheelEventArgs(0, 1));
    EXPECT_EQ(bar->GetModel().GetScrollPosition(), 80);
    // The bar's position changes with the event, but the content moves only here. It goes up by 80
    // while its clip starts 80 further down, so the visible piece stays over the client area.
    frame.Update(16);
    EXPECT_EQ(Part(11)->GetPosY(), -80.0f) << "the content moves up by the position";
    EXPECT_EQ(Part(11)->GetModel().clip.y, 80);
    // Back past the top: held at 0.
    Send(form, CGUIFormView::kClientArea, partsengine::SMouseWheelEventArgs(3, 0));
    EXPECT_EQ(bar->GetModel().GetScrollPosition(), 0);
}

TEST_F(Form, AStretchReachesAnchoredPanelsAndThroughAFreeLayoutItsAnchoredChild)
{
    CGUIFormView& form = MakeForm(10, 200, 150);
    frame.Update(16);
    // 11: a panel growing with both sides; 13: the content, a free layout
    // box with panel 14 growing in height.
    Panel(11).SetSize(50, 50);
    Part(11)->EditModel().anchors = {false, false, true, true};
    LayoutBox(13).GetModel().SetLayoutType(0);
    Panel(14).SetSize(40, 40);
    // The first two anchors act on the height and the last two on the width, so panel 14 gains
    // height only and panel 11 gains width only.
    Part(14)->EditModel().anchors = {true, true, false, false};
    Adopt(10, 11);
    Adopt(10, 13);
    Adopt(13, 14);
    // The children go through one update at the old form size, so the stretch they get later is
    // exactly the difference made by the next SetSize.
    frame.Update(16);
    // Both sides grow by 10: panel 11 goes from 50 to 60 in width, panel 14 from 40 to 50 in
    // height, and the width of 14 stays 40 as it is not anchored that way.
    form.SetSize(210, 160);
    frame.Update(16);
    EXPECT_EQ(Panel(11).GetModel().GetWidth(), 60);
    EXPECT_EQ(Panel(14).GetModel().GetHeight(), 50) << "through the free layout";
    EXPECT_EQ(Panel(14).GetModel().GetWidth(), 40);
}

TEST_F(Form, OutsideAGroupTheEdgesShowOnlyWhileTheLeftButtonIsDown)
{
    CGUIFormView& form = MakeForm(10, 200, 150);
    // With resizing allowed, hidden edges can only be due to the button not being held, not to the
    // flag.
    form.GetModel().SetResizable(true);
    frame.Update(16);
    for (auto edge : {CGUIFormView::kLeftEdge, CGUIFormView::kRightEdge, CGUIFormView::kTopEdge,
                      CGUIFormView::kBottomEdge})
        EXPECT_FALSE(form.GetChild(edge)->GetModel().shown) << edge;
    // The title bar still moves the form.
    Part(10)->SetPos(20, 30);
    Send(form, CGUIFormView::kTitleBar, partsengine::SDragBeginEventArgs(1));
    // The pointer moves by (15, -7), so the form goes from (20, 30) to (35, 23). The child that
    // began the drag is still reported after the drag has ended.
    Send(form, CGUIFormView::kTitleBar, partsengine::SDragingEventArgs(40, 40, 55, 33, 1));
    EXPECT_EQ(Part(10)->GetPosX(), 35.0f);
    EXPECT_EQ(Part(10)->GetPosY(), 23.0f);
    Send(form, CGUIFormView::kTitleBar, partsengine::SDragEndEventArgs(1, false));
    EXPECT_EQ(form.GetDragStartChild(), form.GetChild(CGUIFormView::kTitleBar));
}

// Input from a fake engine: the left button held at a point decides what
// the edges offer.
class FormInput : public Form {
protected:
    void SetUp() override
    {
        // A skip inside the base SetUp returns only from that function, and this one carries on.
        // It therefore has to check again before it touches the stack.
        Form::SetUp();
        if (frame.IsStarted())
            Scene().GetStack().EnableInput();
    }
    // Built after the base class's frame and destroyed before it, so the system it is attached to
    // exists for its whole life.
    testsupport::CFakeInputEngine input{frame.MainSystem()};
};

TEST_F(FormInput, EdgeDragsResizeWithinTheLimitsAndTheEdgesShowWhileTheButtonIsDown)
{
    CGUIFormView& form = MakeForm(10, 200, 150);
    Part(10)->SetPos(40, 30);
    frame.Update(16);
    // The point lies inside the form, which covers (40, 30) to (240, 180), and away from its
    // edges: holding the button is enough to bring the edges out.
    input.MoveTo(100, 100);
    input.Hold(1);
    frame.Update(16);
    EXPECT_TRUE(form.GetChild(CGUIFormView::kRightEdge)->GetModel().shown) << "shown while the button is down";
    input.Release(1);
    frame.Update(16);
    EXPECT_FALSE(form.GetChild(CGUIFormView::kRightEdge)->GetModel().shown);

    struct SCase {
        const char* name;
        int x, y;   // the press, on the edges
        int dx, dy; // the drag
        int w, h;   // the size then
        float left, top;
    };
    // The form starts as 200 x 150 at (40, 30), so its bottom right corner is (240, 180). Dragging
    // the top left corner by (-10, -20) gives 210 x 170 at (30, 10), which keeps the opposite
    // corner at (240, 180). Drags past a limit stop at 50 x 24 or 2000 x 2000 without moving the
    // form.
    const SCase cases[] = {
        {"the bottom right corner grows", 240, 180, 40, 30, 240, 180, 40, 30},
        {"the top left corner grows and moves", 40, 30, -10, -20, 210, 170, 30, 10},
        {"past the minimum", 240, 180, -400, -400, 50, 24, 40, 30},
        {"past the maximum", 240, 180, 5000, 5000, 2000, 2000, 40, 30},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        form.SetSize(200, 150);
        Part(10)->SetPos(40, 30);
        frame.Update(16);
        // The pointer must be in place before the press, since the key event carries only the
        // button and no point. The right edge is the sender in all the cases, even for the top
        // left corner, so it is the pressed point that decides which sides move.
        input.MoveTo(c.x, c.y);
        Send(form, CGUIFormView::kRightEdge, partsengine::SKeyTriggerEventArgs(1));
        Send(form, CGUIFormView::kRightEdge, partsengine::SDragBeginEventArgs(1));
        Send(form, CGUIFormView::kRightEdge, partsengine::SDragingEventArgs(c.x, c.y, c.x + c.dx, c.y + c.dy, 1));
        Send(form, CGUIFormView::kRightEdge, partsengine::SDragEndEventArgs(1, false));
        EXPECT_EQ(form.GetWidth(1), c.w);
        EXPECT_EQ(form.GetHeight(1), c.h);
        EXPECT_EQ(Part(10)->GetPosX(), c.left);
        EXPECT_EQ(Part(10)->GetPosY(), c.top);
    }
}

class FormPixels : public Form {
protected:
    // Asks for the GL device; where none can be started, the inherited SetUp skips the test.
    FormPixels() : Form(true) {}
};

TEST_F(FormPixels, TheFrameTitleBarIconAndClientAreaDrawAsTheReference)
{
    // No title and no close button, so that every pixel is a plain colour:
    // the frame in the caption colour lightened by 30 (the focus is
    // elsewhere), the white icon and the client area.
    CGUIFormView& form = MakeForm(10, 100, 80);
    Part(10)->SetPos(20, 16);
    form.GetModel().SetCloseButtonEnabled(false);
    form.GetModel().SetCaptionColor(40, 60, 90);
    form.GetModel().SetClientColor(150, 170, 130);
    frame.Update(16);
    frame.Update(16);
    testsupport::CTestSurface drawn(kWidth, kHeight);
    ASSERT_TRUE(frame.Draw(drawn, 0x00000000));
    // The reference works in the form's own coordinates, hence the shift by its place (20, 16).
    // The areas are tried in turn, icon, then client area, and whatever remains within 100 x 80 is
    // frame. Pixels outside it must keep the colour the surface was cleared to.
    graphtest::CompareFrame("form-frame", drawn, [](int px, int py) -> graphtest::SExpectedPixel {
        const int x = px - 20, y = py - 16;
        if (x < 0 || y < 0 || x >= 100 || y >= 80)
            return {0, 0, 0, 0};
        if (x >= 4 && x < 16 && y >= 4 && y < 16)
            return {1, 1, 1, 1};
        // The same insets as in the client area test: 4 at the left, right and bottom and 20 at
        // the top leave 92 x 56 of the 100 x 80.
        if (x >= 4 && x < 96 && y >= 20 && y < 76)
            return {150 / 255.0, 170 / 255.0, 130 / 255.0, 1};
        // The caption colour (40, 60, 90) with 30 added to each channel.
        return {70 / 255.0, 90 / 255.0, 120 / 255.0, 1};
    });
}

} // namespace

// The list box: lines that fit, its bar's amounts, wheel and click
// selection through the input controller, selection by program, removals,
// the fitted font, its highlights in pixels and its state records.
#include "tests/parts/widgets/EXNode.h"
#include "tests/parts/widgets/PartsStateReload.h"
#include "tests/parts/widgets/ScrollbarFixture.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "graphics/ririduri/Sprite.h"
#include "parts/sprites/SpriteSurface.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/listbox/GUIListBoxView.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace scrollbartest;
using buttontest::kLeft;
using partsengine::CGUIComponent;
using partsengine::CGUIListBoxModel;
using partsengine::CGUIListBoxView;
using Bytes = std::vector<std::uint8_t>;

CGUIListBoxView& List(CGUIComponent* part)
{
    return *static_cast<CGUIListBoxView*>(part->GetView());
}

std::string LineText(CGUIComponent* line)
{
    auto* text = static_cast<partsengine::CTextSprite*>(line->GetPartsView()->EnsureSprite(partsengine::kSpriteText, 1));
    return text->GetText();
}

// The text of the line shown at the row from the top.
std::string RowText(CGUIListBoxView& list, int row)
{
    std::vector<CGUIComponent*> lines = list.GetLines();
    std::sort(lines.begin(), lines.end(),
              [](CGUIComponent* a, CGUIComponent* b) { return a->GetModel().y < b->GetModel().y; });
    return LineText(lines.at(std::size_t(row)));
}

ISurface* PictureOf(CGUIComponent* part)
{
    return part->GetPartsView()->GetPictureSurface();
}

class ListBoxFrame : public CScrollbarFrame {
protected:
    explicit ListBoxFrame(bool gl = false) : CScrollbarFrame(gl) {}

    // A list box of part 10 at (10, 10), user value 77, with items "item0"
    // and on.
    CGUIComponent* MakeList(int width, int height, int items)
    {
        CGUIComponent* part = Scene().GetComponent(10);
        part->SetType(CGUIListBoxView::kKind, 1);
        part->SetPos(10, 10);
        part->EditModel().userValue = 77;
        List(part).GetModel().SetSize(width, height);
        for (int i = 0; i < items; ++i)
            List(part).GetModel().AddItem("item" + std::to_string(i));
        Step();
        TakeMessages();
        return part;
    }
    int First(CGUIComponent* part) { return List(part).GetScrollbar()->GetModel().GetScrollPosition(); }
};

TEST_F(ListBoxFrame, TheLinesThatFitShowTheItemsAndTheWheelScrollsThreeANotch)
{
    CGUIComponent* part = MakeList(120, 100, 20);
    CGUIListBoxView& list = List(part);
    ASSERT_EQ(list.GetLines().size(), 6u);
    const partsengine::CGUIScrollbarModel& bar = list.GetScrollbar()->GetModel();
    EXPECT_EQ((std::vector<int>{bar.visible, bar.total, bar.GetRange(), bar.length, bar.width}),
              (std::vector<int>{6, 20, 14, 100, 16}));
    EXPECT_EQ(RowText(list, 0), "item0");
    ISurface* frameSurface = PictureOf(list.GetFrame());
    ISurface* highlightSurface = PictureOf(list.GetSelectionHighlight());
    ASSERT_NE(frameSurface, nullptr);

    // A notch toward the player over the box: three items down.
    input.MoveTo(40, 40);
    Step();
    input.wheelBackward = 1;
    Step();
    input.wheelBackward = 0;
    Step();
    EXPECT_EQ(First(part), 3);
    EXPECT_EQ(list.GetModel().GetScrollPosition(), 3);
    EXPECT_EQ(RowText(list, 0), "item3");
    EXPECT_EQ(RowText(list, 5), "item8");
    // The scroll rebuilt the box: its pictures came back from the cache.
    EXPECT_EQ(PictureOf(list.GetFrame()), frameSurface);
    EXPECT_EQ(PictureOf(list.GetSelectionHighlight()), highlightSurface);
    // A new width draws the frame and both highlights again, that wide
    // but for the bar.
    list.GetModel().SetSize(150, 100);
    Step();
    for (CGUIComponent* picture : {list.GetFrame(), list.GetSelectionHighlight(), list.GetCursorHighlight()})
        EXPECT_EQ(PictureOf(picture) ? PictureOf(picture)->GetWidth() : 0, 134);
    list.GetModel().SetSize(120, 100);
    Step();
    // The bar's Scroll stays inside the box.
    for (const std::string& m : TakeMessages())
        EXPECT_EQ(m.find(" Scroll("), std::string::npos) << m;

    // Forward notches stop at the top.
    input.wheelForward = 5;
    Step();
    input.wheelForward = 0;
    Step();
    EXPECT_EQ(First(part), 0);
}

// What a line's glyphs draw: for each glyph whether it shows, its clip
// corners, its pixel corners and its place in its texture.
std::vector<float> GlyphPlaces(CGUIComponent* line)
{
    auto* text = static_cast<partsengine::CTextSprite*>(line->GetPartsView()->EnsureSprite(partsengine::kSpriteText, 1));
    std::vector<partsengine::CSpriteSurface*> glyphs;
    text->CollectSprites(glyphs);
    std::vector<float> places;
    for (const partsengine::CSpriteSurface* glyph : glyphs) {
        const ririduri::CSprite* drawn = glyph->GetSprite();
        if (!drawn) {
            places.push_back(-1.0f);
            continue;
        }
        places.push_back(drawn->shown);
        for (const ririduri::SCorner& c : drawn->corners)
            places.insert(places.end(), {c.x, c.y, c.z, c.w});
        for (const ririduri::SCorner& c : drawn->projected)
            places.insert(places.end(), {c.x, c.y, c.z, c.w});
        for (const ririduri::STexCoord& t : drawn->texCoords)
            places.insert(places.end(), {t.u, t.v});
    }
    return places;
}

// A scroll hands the laid-out texts from line to line: whatever steps the
// box went through, each line draws its item exactly as the line of a box
// built at that position does, a box that lost lines included.
TEST_F(ListBoxFrame, AScrolledBoxDrawsItsLinesAsAFreshlyBuiltOne)
{
    CGUIComponent* part = MakeList(120, 100, 40);
    CGUIListBoxView& list = List(part);
    struct SCase {
        int position;
        int height;
    };
    // Steps of a notch, single lines up and down, a jump of exactly the
    // six lines and far ones, the end of the range, and four lines.
    const std::vector<SCase> cases = {{3, 100}, {6, 100}, {5, 100}, {4, 100}, {10, 100}, {2, 100}, {1, 100},
                                      {31, 100}, {34, 100}, {33, 100}, {0, 100}, {2, 64}, {1, 64}, {3, 64}};
    int number = 11;
    for (const SCase& c : cases) {
        list.GetModel().SetSize(120, c.height);
        list.SetScrollPosition(c.position);
        CGUIComponent* fresh = Scene().GetComponent(number++);
        fresh->SetType(CGUIListBoxView::kKind, 1);
        fresh->SetPos(10, 10);
        List(fresh).GetModel().SetSize(120, c.height);
        for (const std::string& item : list.GetModel().GetItems())
            List(fresh).GetModel().AddItem(item);
        List(fresh).SetScrollPosition(c.position);
        Step();
        fresh->EditModel().shown = false;
        ASSERT_EQ(list.GetLines().size(), List(fresh).GetLines().size());
        for (std::size_t row = 0; row < list.GetLines().size(); ++row) {
            EXPECT_EQ(RowText(list, int(row)), "item" + std::to_string(c.position + int(row)))
                << "at " << c.position << " row " << row;
            EXPECT_EQ(GlyphPlaces(list.GetLines()[row]), GlyphPlaces(List(fresh).GetLines()[row]))
                << "at " << c.position << " row " << row;
        }
    }
}

TEST_F(ListBoxFrame, AClickSelectsItsLineAndBelowTheLastItemNothing)
{
    CGUIComponent* part = MakeList(120, 100, 3);
    CGUIListBoxView& list = List(part);
    ASSERT_EQ(list.GetLines().size(), 3u);
    // Line 1 spans y 26..42.
    input.MoveTo(40, 30);
    Step();
    EXPECT_EQ(list.GetCursorIndex(), 1) << "the cursor follows the mouse";
    input.Hold(kLeft);
    Step();
    input.Release(kLeft);
    Step();
    std::vector<std::string> messages = TakeMessages(10);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "10/77 Selected(1)"), messages.end());
    EXPECT_EQ(list.GetModel().GetSelectedIndex(), 1);
    EXPECT_TRUE(list.GetSelectionHighlight()->GetModel().shown);
    EXPECT_EQ(int(list.GetSelectionHighlight()->GetModel().y), 16);

    // Below the three items (lines stop at y 58): no selection, the click
    // still goes on.
    input.MoveTo(40, 80);
    Step();
    input.Hold(kLeft);
    Step();
    input.Release(kLeft);
    Step();
    messages = TakeMessages(10);
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.find(" Selected(") != std::string::npos; }),
              0);
    EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                           [](const std::string& m) { return m.find(" MouseClick(") != std::string::npos; }),
              messages.end());
    EXPECT_EQ(list.GetModel().GetSelectedIndex(), 1);
}

TEST_F(ListBoxFrame, SelectingByProgramScrollsTheItemToTheLastLineOnce)
{
    CGUIComponent* part = MakeList(120, 100, 20);
    CGUIListBoxView& list = List(part);
    list.SelectWithEvent(15);
    EXPECT_EQ(TakeMessages(10), std::vector<std::string>{"10/77 Selected(15)"});
    Step();
    Step();
    EXPECT_EQ(First(part), 10) << "15 - 6 + 1";
    EXPECT_EQ(RowText(list, 5), "item15");
    // Scrolled back by hand, it stays: the program's selection was seen.
    list.SetScrollPosition(0);
    Step();
    EXPECT_EQ(First(part), 0);
    list.SelectWithEvent(99);
    EXPECT_EQ(TakeMessages(10), std::vector<std::string>{"10/77 Selected(19)"});

    // Keys move the cursor: limited to the items and scrolled into view.
    list.MoveCursor(-7);
    EXPECT_EQ(list.GetCursorIndex(), 0);
    list.MoveCursor(12);
    EXPECT_EQ(First(part), 7);
}

TEST_F(ListBoxFrame, ALowBoxStillBuildsA64HighFrameAndTheFontFitsTheLine)
{
    CGUIComponent* part = MakeList(120, 40, 10);
    CGUIListBoxView& list = List(part);
    EXPECT_EQ(list.GetLines().size(), 4u) << "64 / 16";
    EXPECT_EQ(list.GetFrame()->GetView()->GetHeight(1), 64);
    EXPECT_EQ(list.GetScrollbar()->GetModel().length, 64);
    EXPECT_EQ(list.GetScrollbar()->GetModel().visible, 4);

    struct SCase {
        int size, lineHeight, marginY;
        float weight;
        int expected;
    };
    for (const SCase& c : {SCase{24, 16, 2, 0.0f, 12}, SCase{25, 16, 2, 0.0f, 11}, SCase{16, 16, 2, 1.5f, 8},
                           SCase{16, 20, 0, 0.0f, 20}}) {
        textsurface::CTextSurfaceProperty font;
        font.size = c.size;
        font.weight = c.weight;
        EXPECT_EQ(CGUIListBoxView::LineFontSize(font, c.lineHeight, c.marginY), c.expected) << c.size;
    }
    // A line height of 0 from a damaged record divides nothing by zero.
    list.GetModel().SetLineHeight(0);
    Step();
    EXPECT_EQ(list.GetLines().size(), 10u) << "counted as 1: every item fits";
}

TEST(ListBoxModel, RemovalsSelectTheItemBeforeAndSelectionsAreLimited)
{
    CGUIListBoxModel model;
    for (int i = 0; i < 10; ++i)
        model.AddItem(std::to_string(i));
    model.SetSelectedIndex(0);
    model.RemoveItem(0);
    EXPECT_EQ(model.GetSelectedIndex(), -1);
    model.SetSelectedIndex(8);
    model.RemoveItem(5);
    EXPECT_EQ(model.GetSelectedIndex(), 4);
    EXPECT_EQ(model.GetItem(5), "7");
    model.SetSelectedIndex(99);
    EXPECT_EQ(model.GetSelectedIndex(), 7);
    model.RemoveItem(8);
    model.SetItem(-1, "x");
    EXPECT_EQ(model.GetItemCount(), 8);
    EXPECT_EQ(model.GetItem(8), "");
    model.InsertItem(-4, "first");
    EXPECT_EQ(model.GetItem(0), "first");
    model.ClearItems();
    model.SetSelectedIndex(3);
    EXPECT_EQ(model.GetSelectedIndex(), -1);
}

TEST(ListBoxModel, TheRecordAndEXTextReadBackAndDamagedCountsFail)
{
    CGUIListBoxModel model;
    model.SetSize(150, 90);
    model.SetLineHeight(18);
    model.SetMargin(4, 1);
    model.SetCGName("frame");
    model.SetScrollPosition(2);
    model.SetTextProperty(textsurface::CTextSurfaceProperty(1, 20, 10, 20, 30, 1.0f, 2.0f, 40, 50, 60));
    model.AddItem("a");
    model.AddItem("b\"c");
    model.SetSelectedIndex(1);
    model.SetCharSpacing(3);
    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(model.Save(maker));
    const Bytes record = maker.GetImage();
    CGUIListBoxModel loaded;
    fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
    ASSERT_TRUE(loaded.Load(reader));
    fileimage::CFileImageMaker again;
    loaded.Save(again);
    EXPECT_EQ(again.GetImage(), record);
    for (std::size_t cut = 0; cut < record.size(); ++cut) {
        fileimage::CFileImageAnalyser short_(record.data(), record.data() + cut);
        EXPECT_FALSE(CGUIListBoxModel().Load(short_)) << cut;
    }
    // The item count sits after the 5 sizes, the name "frame", the
    // position and the 10 font values.
    const std::size_t countAt = 5 * 4 + 6 + 4 + 10 * 4;
    for (std::int32_t count : {-1, 3, 0x7FFFFFFF}) {
        Bytes damaged = record;
        std::memcpy(&damaged[countAt], &count, 4);
        fileimage::CFileImageAnalyser bad(damaged.data(), damaged.data() + damaged.size());
        EXPECT_FALSE(CGUIListBoxModel().Load(bad)) << count;
    }

    std::string text;
    ASSERT_TRUE(model.WriteEX("*\t", text));
    const std::string utf8 = platform::Cp932ToUtf8(text);
    EXPECT_NE(utf8.find("*\tリスト内容 = [\"a\", \"b\\\"c\", ]\r\n"), std::string::npos) << utf8;
    widgettest::CEXNode node(text);
    CGUIListBoxModel read;
    read.ReadEX(node.Node());
    std::string back;
    read.WriteEX("*\t", back);
    EXPECT_EQ(back, text);
    std::string empty;
    CGUIListBoxModel().WriteEX("*\t", empty);
    EXPECT_EQ(platform::Cp932ToUtf8(empty).find("リスト内容"), std::string::npos);
}

// A scrolled list through the parts state: the position beyond the bar's
// first amounts comes back, and the load reports nothing.
TEST(ListBoxStateRoundTrip, AScrolledListComesBackAtItsPosition)
{
    Bytes image;
    {
        testsupport::CPartsFrameFixture frame(ScrollbarOptions(false));
        ASSERT_TRUE(frame.IsStarted());
        CGUIComponent* part = frame.Engine().GetMainScene().GetComponent(10);
        part->SetType(CGUIListBoxView::kKind, 1);
        for (int i = 0; i < 200; ++i)
            List(part).GetModel().AddItem(std::to_string(i));
        List(part).GetModel().SetSelectedIndex(150);
        frame.Update(16);
        List(part).SetScrollPosition(150);
        frame.Update(16);
        image = widgettest::SavePartsState(frame);
    }
    testsupport::CPartsFrameFixture fresh(ScrollbarOptions(false));
    ASSERT_TRUE(fresh.IsStarted());
    ASSERT_TRUE(widgettest::LoadPartsState(fresh, image));
    fresh.Update(16);
    CGUIComponent* part = fresh.Engine().GetMainScene().GetComponent(10);
    EXPECT_EQ(List(part).GetScrollbar()->GetModel().GetScrollPosition(), 150);
    EXPECT_EQ(RowText(List(part), 0), "150");
    EXPECT_EQ(partsengine::MakePartsStateImage(fresh.Engine(), false), image);
}

class ListBoxPixels : public ListBoxFrame {
protected:
    ListBoxPixels() : ListBoxFrame(true) {}
};

TEST_F(ListBoxPixels, TheHighlightsBlendOverTheWhiteFrame)
{
    CGUIComponent* part = MakeList(120, 100, 3);
    List(part).GetModel().SetSelectedIndex(0);
    input.MoveTo(40, 30);
    Step();
    Step();
    testsupport::CTestSurface shot(kFrameWidth, kFrameHeight);
    ASSERT_TRUE(frame.Draw(shot, 0xFF000000));
    buttontest::SaveFramePng(shot, "listbox-highlights");
    // Right of the short texts: selection on line 0, cursor on line 1,
    // plain white on line 2; each highlight is its colour at alpha 200.
    const auto blend = [](int s) { return int(std::lround((s * 200 + 255 * 55) / 255.0)); };
    const std::vector<std::vector<int>> expected = {
        {255, blend(100), blend(100)}, {255, blend(200), blend(200)}, {255, 255, 255}};
    for (int line = 0; line < 3; ++line)
        for (int y = 10 + line * 16; y < 10 + (line + 1) * 16; ++y)
            for (int x = 70; x < 10 + 104; ++x) {
                const std::uint8_t* p = shot.GetPixelAddress(x, y);
                for (int i = 0; i < 3; ++i)
                    ASSERT_LE(std::abs(int(p[i]) - expected[line][i]), 1)
                        << "line " << line << " at " << x << "," << y << " see listbox-highlights.png";
            }
}

} // namespace

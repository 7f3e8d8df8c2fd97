/*
 * Runs a multi-line edit box from five children: background, text, caret and two scroll bars. The
 * text is kept split at the caret, m_before and m_after, and the key and mouse handlers move that
 * split or edit around it. Each Update rebuilds the pictures if the model changed, then lays out
 * the children, takes typed text, and copies the text and bar positions back into the model. The
 * bar models own the scroll positions, which drawing, caret placing and mouse hits all subtract.
 * Pixel sums are made in 64 bits and saturated, so extreme sizes do not overflow.
 */
#include "parts/widgets/multitextbox/GUIMultiTextBoxView.h"
#include "foundation/common/FloatToInt.h"
#include "parts/widgets/textedit/TextFieldBackground.h"

#include "foundation/host/WindowServices.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/InputState.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/PlainPicture.h"
#include "parts/widgets/WidgetSprites.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"
#include "parts/widgets/textedit/SJISText.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace partsengine {

namespace {

// Windows virtual-key codes; the left mouse button arrives through the same key events.
constexpr int kKeyLeftButton = 1;
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyShift = 16;
constexpr int kKeyCtrl = 17;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyDelete = 46;

// Null while the part has no view of that kind, as before SetUpBars has run. The kind asked for is
// what makes the cast valid.
CGUIScrollbarModel* BarModel(CGUIComponent* part, int kind)
{
    CGUIView* view = part->GetViewOfKind(kind);
    return view ? &static_cast<CGUIScrollbarView*>(view)->GetModel() : nullptr;
}

int BarPosition(const CGUIScrollbarModel* bar)
{
    // A missing bar counts as not scrolled.
    return bar ? bar->GetScrollPosition() : 0;
}

// A track picture's thickness, or the default for none.
int Thickness(CGUIComponent* part, int kind, bool vertical)
{
    CGUIView* view = part->GetViewOfKind(kind);
    int width = 0, height = 0;
    if (view)
        GetCGPictureSize(static_cast<CGUIScrollbarView*>(view)->GetBackgroundCGName(), width, height);
    // A vertical bar is as thick as its picture is wide, a horizontal one as its picture is high.
    const int size = vertical ? width : height;
    return size != 0 ? size : CGUIMultiTextBoxView::kDefaultBarThickness;
}

} // namespace

CGUIMultiTextBoxView::CGUIMultiTextBoxView(const CLLPartsFactory* factory, CGUIComponentList* list,
                                           CGUIComponent* part)
    : CGUIWidgetView(factory, list, part),
      CTextEditCore(m_model, true),
      m_background(m_children.CreateChild()),
      m_text(m_children.CreateChild()),
      m_caret(m_children.CreateChild()),
      m_verticalBar(m_children.CreateChild()),
      m_horizontalBar(m_children.CreateChild())
{
    for (int type : {kEventScroll, kEventChangedFlg, kEventSelected})
        m_subject.SetBlocked(type, true);
}

CGUIScrollbarModel* CGUIMultiTextBoxView::VerticalBarModel() const
{
    return BarModel(m_verticalBar, CGUIScrollbarView::kVerticalKind);
}

CGUIScrollbarModel* CGUIMultiTextBoxView::HorizontalBarModel() const
{
    return BarModel(m_horizontalBar, CGUIScrollbarView::kHorizontalKind);
}

int CGUIMultiTextBoxView::GetLineHeight() const
{
    // A cell height of 16 with a line spacing of 4 gives 20.
    return SaturateToInt(std::int64_t(GetCellHeight()) + m_model.GetLineSpacing());
}

void CGUIMultiTextBoxView::GetSize(int& width, int& height, int state)
{
    (void)state;
    width = m_model.GetWidth();
    height = m_model.GetHeight();
}

int CGUIMultiTextBoxView::GetWidth(int state)
{
    (void)state;
    return m_model.GetWidth();
}

int CGUIMultiTextBoxView::GetHeight(int state)
{
    (void)state;
    return m_model.GetHeight();
}

// The width left for text: a 256 wide background with insets of 3 and a shown bar 16 wide leaves
// 256 - 6 - 16 = 234. A hidden bar takes nothing. The result is negative when insets and bar
// outgrow the box.
int CGUIMultiTextBoxView::GetTextAreaWidth()
{
    std::int64_t width = std::int64_t(m_background->GetView()->GetWidth(1)) - m_model.GetInsetLeft() -
                         m_model.GetInsetRight();
    if (m_model.IsVerticalBarShown())
        width -= m_verticalBar->GetView()->GetWidth(1);
    return SaturateToInt(width);
}

int CGUIMultiTextBoxView::GetTextAreaHeight()
{
    std::int64_t height = std::int64_t(m_background->GetView()->GetHeight(1)) - m_model.GetInsetTop() -
                          m_model.GetInsetBottom();
    if (m_model.IsHorizontalBarShown())
        height -= m_horizontalBar->GetView()->GetHeight(1);
    return SaturateToInt(height);
}

// Measures the whole text for the scroll bars' ranges: the widest line, and one line height for
// each line. Characters are measured one by one, with the spacing added after each.
void CGUIMultiTextBoxView::MeasureTextExtent(const std::string& text, int& width, int& height) const
{
    width = height = 0;
    if (text.empty())
        return;
    const textsurface::CTextSurfaceProperty& font = m_model.GetTextProperty();
    const int spacing = m_model.GetCharSpacing();
    const std::int64_t lineHeight = GetLineHeight();
    std::int64_t w = 0, h = lineHeight, line = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SJISCharLength(text, at);
        // Steps go by whole characters, so the second byte of a two-byte one is not examined on
        // its own. A final line feed opens one more, empty line: "a\n" is two lines high.
        if (text[at] == '\n') {
            h += lineHeight;
            w = std::max(w, line);
            line = 0;
        } else {
            line += std::int64_t(MeasureWidth(font, text.substr(at, length), 0, false)) + spacing;
        }
        at += length;
    }
    w = std::max(w, line);
    // Spacing belongs between characters and lines, so the last one is taken off: two characters
    // 10 wide with spacing 2 add up to 24 and measure 22. Three lines of 16 with spacing 4
    // likewise give 60 - 4 = 56.
    width = SaturateToInt(w - spacing);
    height = SaturateToInt(h - m_model.GetLineSpacing());
}

void CGUIMultiTextBoxView::Update(int elapsed, const CPartsModelBlender& state, int dx, int dy)
{
    // Growth goes into the model first, so the layout below already uses the new size.
    if (dx != 0 || dy != 0)
        m_model.Grow(dx, dy);
    m_caretTimer = AddElapsed(m_caretTimer, elapsed);
    if (m_model.IsChanged())
        RebuildPictures();
    UpdateLayout(state);
    m_children.ForEachChild([&](CGUIComponent& child) { UpdateChild(child, elapsed, state, dx, dy); });
    // Needs the layout above, which has put the caret child in its place; the input method's
    // position is read from it.
    if (IsFocused() && IsInCurrentLayer(*m_part))
        PlaceInputMethod();
    m_children.UpdateCursorEvents();
    SendCreated();
}

void CGUIMultiTextBoxView::RebuildPictures()
{
    // Cleared first, so a change made during the rebuild is kept for the next Update.
    m_model.ClearChanged();
    m_background->EnsurePartsView();
    m_caret->EnsurePartsView();
    const textsurface::CTextSurfaceProperty& font = m_model.GetTextProperty();
    if (CTextSprite* sprite = ChildSpriteOf<CTextSprite>(*m_text, kSpriteText)) {
        sprite->SetFontProperty(font);
        if (!sprite->GetShowLineBreaks())
            sprite->SetShowLineBreaks(true);
        sprite->SetDashJoining(false);
        if (sprite->GetTracking() != m_model.GetCharSpacing())
            sprite->SetTracking(m_model.GetCharSpacing());
        if (sprite->GetLeading() != m_model.GetLineSpacing())
            sprite->SetLeading(m_model.GetLineSpacing());
    }
    const int w = m_model.GetWidth();
    const int h = m_model.GetHeight();
    // Without a positive size no surface can be made, so both pictures stay as they were.
    if (w > 0 && h > 0) {
        if (CConstructionSprite* back = ChildSpriteOf<CConstructionSprite>(*m_background, kSpriteConstruction)) {
            BuildTextFieldBackground(*back, m_model, m_model.GetBackgroundCGName(), w, h, false);
        }
        if (CConstructionSprite* caret = ChildSpriteOf<CConstructionSprite>(*m_caret, kSpriteConstruction)) {
            caret->ClearProcesses();
            // The caret is a bar one pixel wide and one cell high in the font's colour; PlaceCaret
            // later shortens it at the edges of the text area.
            const int c = GetCellHeight();
            if (c > 0 && caret->CreateSurface(1, c))
                caret->AddFillWithAlpha(0, 0, 1, c, font.color.r, font.color.g, font.color.b, 255);
            caret->Build();
        }
    }
    SetUpBars();
    for (CGUIComponent* child : {m_background, m_caret, m_text})
        child->EnsurePartsView()->SetClickRecord(false);
    m_background->EditModel().clickAllowed = true;
}

void CGUIMultiTextBoxView::SetUpBars()
{
    int contentWidth = 0, contentHeight = 0;
    MeasureTextExtent(m_model.GetText(), contentWidth, contentHeight);
    // The bar views must exist before their models are fetched, for the lookups give null without
    // them.
    m_verticalBar->EnsureVerticalScrollbarView();
    m_horizontalBar->EnsureHorizontalScrollbarView();
    CGUIScrollbarModel* vertical = VerticalBarModel();
    CGUIScrollbarModel* horizontal = HorizontalBarModel();
    if (!vertical || !horizontal)
        return;
    // The names go in before the thicknesses are taken, because Thickness measures the bar's
    // background picture.
    vertical->SetCGName(m_model.GetVerticalBarCGName());
    horizontal->SetCGName(m_model.GetHorizontalBarCGName());
    // A hidden bar has thickness 0, so the other one runs the full length of the box.
    const int tv = m_model.IsVerticalBarShown() ? Thickness(m_verticalBar, CGUIScrollbarView::kVerticalKind, true) : 0;
    const int th =
        m_model.IsHorizontalBarShown() ? Thickness(m_horizontalBar, CGUIScrollbarView::kHorizontalKind, false) : 0;
    const std::int64_t w = m_model.GetWidth(), h = m_model.GetHeight();
    const auto apply = [](CGUIScrollbarModel& bar, std::int64_t length, int thickness, int total,
                          std::int64_t visible) {
        // Writes a field and marks the bar changed only when the value differs, so setting up the
        // same bar again causes no needless rebuild.
        const auto store = [&bar](std::int32_t& field, int value) {
            if (field != value) {
                field = value;
                bar.SetChanged();
            }
        };
        store(bar.length, SaturateToInt(length));
        store(bar.width, thickness);
        // The buttons at both ends are as long as the bar is thick, which makes them square.
        store(bar.prevSize, thickness);
        store(bar.nextSize, thickness);
        const int oldTotal = bar.total, oldVisible = bar.visible;
        store(bar.total, total);
        store(bar.visible, SaturateToInt(visible));
        // Passing the position through its setter again lets the bar fit it to the new range, for
        // instance after text was deleted.
        if (bar.total != oldTotal || bar.visible != oldVisible)
            bar.SetScrollPosition(bar.GetScrollPosition());
    };
    m_verticalBar->EditModel().shown = m_model.IsVerticalBarShown();
    // With a height of 200, insets of 3 and a horizontal bar 16 thick, the bar is 184 long and 178
    // pixels of the content are visible.
    apply(*vertical, h - th, tv, contentHeight, h - m_model.GetInsetTop() - m_model.GetInsetBottom() - th);
    m_horizontalBar->EditModel().shown = m_model.IsHorizontalBarShown();
    apply(*horizontal, w - tv, th, contentWidth, w - m_model.GetInsetLeft() - m_model.GetInsetRight() - tv);
}

void CGUIMultiTextBoxView::UpdateLayout(const CPartsModelBlender& state)
{
    // Hidden by default; only the focused branch below can show it again.
    m_caret->EditModel().shown = false;
    if (state.shown) {
        FollowModelText();
        int ox = 0, oy = 0;
        GetOriginOffset(ox, oy);
        CopyOwnerSettings(m_children, *m_part);
        const std::int64_t w = m_model.GetWidth(), h = m_model.GetHeight();
        m_background->EditModel().x = float(ox);
        m_background->EditModel().y = float(oy);
        m_text->EditModel().x = float(SaturateToInt(std::int64_t(ox) + m_model.GetInsetLeft()));
        m_text->EditModel().y = float(SaturateToInt(std::int64_t(oy) + m_model.GetInsetTop()));
        // The bars sit against the right and bottom edges: in a box 256 wide, a bar 16 wide starts
        // 240 from the origin.
        m_verticalBar->EditModel().x = float(SaturateToInt(ox + w - m_verticalBar->GetView()->GetWidth(1)));
        m_verticalBar->EditModel().y = float(oy);
        m_horizontalBar->EditModel().x = float(ox);
        m_horizontalBar->EditModel().y = float(SaturateToInt(oy + h - m_horizontalBar->GetView()->GetHeight(1)));
        // Typed text is taken only while the box has the focus and its layer is the current one.
        if (IsFocused() && IsInCurrentLayer(*m_part)) {
            PlaceCaret();
            m_caret->EditModel().shown = IsCaretVisible();
            SetInputMethodFont(GetCellHeight());
            TakeInputText();
            // Key-down and drag events only set this flag, so however many arrive, they cause one
            // scroll here.
            if (m_caretMoved) {
                m_caretMoved = false;
                EnsureCaretVisible();
            }
        }
        if (CTextSprite* sprite = ChildSpriteOf<CTextSprite>(*m_text, kSpriteText)) {
            if (sprite->GetText() != GetText())
                sprite->SetText(GetText());
            UpdateSelectionHighlight(*sprite, IsFocused());
            // Scrolling moves no text: the bar positions choose which part of the text sprite's
            // surface is shown, in a window the size of the text area.
            sprite->SetSurfaceArea(BarPosition(HorizontalBarModel()), BarPosition(VerticalBarModel()),
                                   GetTextAreaWidth(), GetTextAreaHeight());
        }
        // The model gets the edited text and the bar positions back, because Save and WriteEX
        // write from the model alone.
        m_model.SetText(GetText());
        m_model.StoreScrollPositions(BarPosition(VerticalBarModel()), BarPosition(HorizontalBarModel()));
        m_caret->EditModel().onCursorTransparent = true;
        m_text->EditModel().onCursorTransparent = true;
    }
    // Outside the shown test, so a pending text change is reported for a hidden box too.
    if (TakeTextChange())
        m_subject.Notify(SChangedEventArgs(), this);
}

// Finds the caret's top left corner from m_before: the width of its last line gives x, its line
// feeds give y. With "ab\ncd" in front of the caret, a line height of 20, a top inset of 3, no
// origin offset and 10 scrolled, y is 3 + 20 - 10 = 13. The result can lie outside the text area.
void CGUIMultiTextBoxView::GetCaretCell(int& x, int& y)
{
    const textsurface::CTextSurfaceProperty& font = m_model.GetTextProperty();
    const std::size_t lineFeed = m_before.rfind('\n');
    const std::string line = lineFeed == std::string::npos ? m_before : m_before.substr(lineFeed + 1);
    // True when the caret stands at the end of a line, with no further character after it there.
    const bool drop = m_after.empty() || m_after[0] == '\n';
    const std::int64_t lines = std::count(m_before.begin(), m_before.end(), '\n');
    const std::int64_t caretX = line.empty() ? 0 : MeasureWidth(font, line, m_model.GetCharSpacing(), drop);
    int ox = 0, oy = 0;
    GetOriginOffset(ox, oy);
    x = SaturateToInt(std::int64_t(ox) + m_model.GetInsetLeft() + caretX - BarPosition(HorizontalBarModel()));
    y = SaturateToInt(std::int64_t(oy) + m_model.GetInsetTop() + lines * GetLineHeight() -
                 BarPosition(VerticalBarModel()));
}

void CGUIMultiTextBoxView::PlaceCaret()
{
    int cx = 0, cy = 0;
    GetCaretCell(cx, cy);
    int ox = 0, oy = 0;
    GetOriginOffset(ox, oy);
    const std::int64_t top = std::int64_t(oy) + m_model.GetInsetTop();
    const std::int64_t bottom = top + GetTextAreaHeight();
    const std::int64_t c = GetCellHeight();
    // The rows of the caret above and below the text area are cut off. With top at 3, the caret at
    // -5 and a cell of 16, 8 rows are cut, the caret moves down to 3 and 8 rows remain.
    const std::int64_t topCut = std::max<std::int64_t>(top - cy, 0);
    const std::int64_t bottomCut = std::max<std::int64_t>(cy + c - bottom, 0);
    m_caret->EditModel().x = float(cx);
    m_caret->EditModel().y = float(SaturateToInt(cy + topCut));
    const std::int64_t rows = c - topCut - bottomCut;
    // Negative when the caret lies well outside; the area then stays as it was, and IsCaretVisible
    // keeps the caret hidden. Starting at row 0 is right for a top cut too, since the caret is one
    // flat colour.
    if (rows >= 0) {
        if (CConstructionSprite* caret = ChildSpriteOf<CConstructionSprite>(*m_caret, kSpriteConstruction))
            caret->SetSurfaceArea(0, 0, 1, SaturateToInt(rows));
    }
}

bool CGUIMultiTextBoxView::IsCaretVisible()
{
    int cx = 0, cy = 0;
    GetCaretCell(cx, cy);
    int ox = 0, oy = 0;
    GetOriginOffset(ox, oy);
    const std::int64_t left = std::int64_t(ox) + m_model.GetInsetLeft();
    const std::int64_t right = left + GetTextAreaWidth();
    const std::int64_t top = std::int64_t(oy) + m_model.GetInsetTop();
    const std::int64_t bottom = top + GetTextAreaHeight();
    // A caret partly inside the area from top to bottom counts, as PlaceCaret trims the rest.
    // Sideways it may also just touch either edge, so it still shows at the end of a full line.
    return std::int64_t(cx) + 1 >= left && cx <= right && cy < bottom && top < std::int64_t(cy) + GetCellHeight() &&
           IsCaretBlinkOn(m_caretTimer, true);
}

// Moves a bar by a signed number of pixels; a missing bar or a step of 0 does nothing.
void CGUIMultiTextBoxView::ScrollBar(CGUIScrollbarModel* bar, std::int64_t by)
{
    if (bar && by != 0)
        bar->SetScrollPosition(SaturateToInt(std::int64_t(bar->GetScrollPosition()) + by));
}

// Scrolls by the least amount that brings the caret inside. With the right edge at 240 and the
// caret at 250, the step is 251 - 240 = 11, which puts the one-pixel caret just within the edge.
void CGUIMultiTextBoxView::EnsureCaretVisible()
{
    const std::int64_t c = GetCellHeight();
    if (c < 2)
        return;
    int cx = 0, cy = 0;
    GetCaretCell(cx, cy);
    int ox = 0, oy = 0;
    GetOriginOffset(ox, oy);
    const std::int64_t left = std::int64_t(ox) + m_model.GetInsetLeft();
    const std::int64_t right = left + GetTextAreaWidth();
    const std::int64_t top = std::int64_t(oy) + m_model.GetInsetTop();
    const std::int64_t bottom = top + GetTextAreaHeight();
    if (left > cx)
        ScrollBar(HorizontalBarModel(), -(left - cx));
    else if (right < std::int64_t(cx) + 1)
        ScrollBar(HorizontalBarModel(), std::int64_t(cx) + 1 - right);
    // The top is tested first, so in an area lower than one cell a caret above it is aligned to
    // the top.
    if (top > cy)
        ScrollBar(VerticalBarModel(), -(top - cy));
    else if (bottom < cy + c)
        ScrollBar(VerticalBarModel(), cy + c - bottom);
}

void CGUIMultiTextBoxView::PlaceInputMethod()
{
    IInputString* input = InputMethod();
    if (!input)
        return;
    // View pixels throughout: the host maps them to the window.
    float caretX = 0, caretY = 0;
    m_caret->GetScreenPos(caretX, caretY);
    int ox = 0, oy = 0;
    GetOriginOffset(ox, oy);
    const std::int64_t left = std::int64_t(m_part->GetScreenX()) + ox;
    const std::int64_t top = std::int64_t(m_part->GetScreenY()) + oy;
    const std::int64_t right = left + GetTextAreaWidth();
    const std::int64_t bottom = top + GetTextAreaHeight();
    // Holds the position within bounds, so a caret scrolled out of view does not carry the
    // composition away from the box. The lower bound is applied last and wins if the area has a
    // negative size.
    const std::int64_t x = std::max(left, std::min(std::int64_t(caretX), right));
    const std::int64_t y = std::max(top, std::min(std::int64_t(caretY), bottom));
    input->SetCompositionPos(SaturateToInt(x), SaturateToInt(y));
}

// Gives the cursor relative to the unscrolled text area's corner; SetCaretFromPoint accounts for
// the scrolling.
void CGUIMultiTextBoxView::GetMousePoint(int& x, int& y)
{
    int ox = 0, oy = 0;
    GetOriginOffset(ox, oy);
    const SCursorState cursor = ReadCursorState(FindInputEngine());
    x = SaturateToInt(std::int64_t(cursor.viewX) - std::int64_t(m_part->GetScreenX()) - ox - m_model.GetInsetLeft());
    y = SaturateToInt(std::int64_t(cursor.viewY) - std::int64_t(m_part->GetScreenY()) - oy - m_model.GetInsetTop());
}

// Puts the caret at a point by moving characters from the text into m_before until the point is
// reached; what remains becomes m_after. Here a is where the next character starts and l the lower
// limit of the current line, both shifted by the scrolling.
void CGUIMultiTextBoxView::SetCaretFromPoint(std::string text, int x, int y)
{
    m_before.clear();
    m_after.clear();
    const textsurface::CTextSurfaceProperty& font = m_model.GetTextProperty();
    // A quarter of a cell of tolerance. With a cell of 16 and no scrolling, x = 4 stays in front
    // of the first character and x = 5 goes behind it. With a line height of 20, y = 24 still
    // belongs to the first line and y = 25 to the second.
    const std::int64_t q = GetCellHeight() / 4;
    const std::int64_t lineHeight = GetLineHeight();
    const std::int64_t startX = -std::int64_t(BarPosition(HorizontalBarModel()));
    std::int64_t a = startX;
    std::int64_t l = lineHeight + q - BarPosition(VerticalBarModel());
    while (!text.empty() && (q + a < x || l < y)) {
        const std::string ch = PopFirstSJISChar(text);
        // The point lies right of the end of its line. The line feed goes back into the rest, so
        // the caret stays at the end of this line instead of dropping to the next.
        if (ch == "\n" && l >= y) {
            text.insert(0, ch);
            break;
        }
        m_before += ch;
        if (ch == "\n") {
            l += lineHeight;
            a = startX;
        } else {
            a += std::int64_t(MeasureWidth(font, ch, 0, false)) + m_model.GetCharSpacing();
        }
    }
    m_after = text;
}

void CGUIMultiTextBoxView::SplitAtByte(std::string full, std::size_t at)
{
    // Never inside a two-byte character: a lead byte whose trail follows
    // goes in front of the caret with it.
    std::size_t start = 0;
    while (start < at)
        start += SJISCharLength(full, start);
    // The walk stops at the first character boundary at or after the wanted byte: with a two-byte
    // character at the start, byte 1 becomes 2. The minimum keeps the cut within the text.
    at = std::min(start, full.size());
    m_before = full.substr(0, at);
    m_after = full.substr(at);
}

// Moves the caret up by byte column, not by pixels. The column is counted from the line feed, so 1
// is the line start. In "abcd\nef" with the caret at the end, n is 4, col is 3 and p is -1, so the
// target is byte 2, behind "ab". A shorter line above puts the caret at its end. On the first line
// nothing happens.
void CGUIMultiTextBoxView::MoveCaretLineUp()
{
    const std::size_t n = m_before.rfind('\n');
    if (n == std::string::npos)
        return;
    const std::size_t col = m_before.size() - n;
    // With n at 0, n - 1 would wrap to the largest value and the search would find the same line
    // feed again.
    const std::size_t prev = n == 0 ? std::string::npos : m_before.rfind('\n', n - 1);
    const std::int64_t p = prev == std::string::npos ? -1 : std::int64_t(prev);
    const std::size_t target = std::int64_t(col) < std::int64_t(n) - p ? std::size_t(p + std::int64_t(col)) : n;
    SplitAtByte(GetText(), target);
}

// The counterpart of MoveCaretLineUp. In "ab\ncdef" with the caret behind "ab", col is 3 and the
// line ends at e = 2, so the target is byte 5, behind "cd".
void CGUIMultiTextBoxView::MoveCaretLineDown()
{
    const std::string full = GetText();
    const std::size_t last = m_before.rfind('\n');
    const std::int64_t n = last == std::string::npos ? -1 : std::int64_t(last);
    const std::int64_t col = std::int64_t(m_before.size()) - n;
    const std::size_t e = full.find('\n', m_before.size());
    // No line feed after the caret means this is the last line, and the caret stays.
    if (e == std::string::npos)
        return;
    const std::size_t next = full.find('\n', e + 1);
    // The end of the next line, which limits the target when that line is shorter than the column.
    const std::size_t f = next == std::string::npos ? full.size() : next;
    const std::size_t target = col >= std::int64_t(f - e) ? f : e + std::size_t(col);
    SplitAtByte(full, target);
}

void CGUIMultiTextBoxView::MoveCaretLineStart()
{
    if (m_before.empty() || m_before.back() == '\n')
        return;
    const std::size_t n = m_before.rfind('\n');
    const std::size_t from = n == std::string::npos ? 0 : n + 1;
    // Text only crosses from one side of the caret to the other, so the whole text is unchanged.
    m_after.insert(0, m_before.substr(from));
    m_before.erase(from);
}

void CGUIMultiTextBoxView::MoveCaretLineEnd()
{
    if (m_after.empty() || m_after.front() == '\n')
        return;
    // Without a line feed, find gives the largest size value, and the minimum turns that into the
    // rest of the text.
    const std::size_t n = std::min(m_after.find('\n'), m_after.size());
    m_before += m_after.substr(0, n);
    m_after.erase(0, n);
}

bool CGUIMultiTextBoxView::IsBar(IEventSender* sender) const
{
    // Both sides are compared as IEventSender pointers, since a component's own address may differ
    // from that of its sender base.
    return sender == static_cast<IEventSender*>(m_verticalBar) || sender == static_cast<IEventSender*>(m_horizontalBar);
}

void CGUIMultiTextBoxView::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    const int type = args.GetType();
    // The wheel scrolls before the event is passed on, while key events below are passed on first
    // and handled after.
    if (type == kEventMouseWheel) {
        const CEventInts values = IntValuesOf(args);
        if (values.size() >= 2)
            OnMouseWheel(values[0], values[1]);
        m_subject.Notify(args, sender);
        return;
    }
    m_subject.Notify(args, sender);
    // Relies on the key event types being consecutive; the switch below treats what is left as a
    // key-up.
    if (type < kEventKeyTrigger || type > kEventKeyUp)
        return;
    const CEventInts values = IntValuesOf(args);
    const int key = values.empty() ? 0 : values[0];
    // While the input method is busy the keys belong to it. The release of Shift is still noted,
    // or the box would think it held and later caret moves would go on extending the selection.
    if (IsFocused() && IsInputMethodBusy()) {
        if (type == kEventKeyUp && key == kKeyShift)
            m_shiftHeld = false;
        return;
    }
    switch (type) {
    case kEventKeyTrigger: OnKeyTrigger(sender, key); break;
    case kEventKeyDown: OnKeyDown(sender, key); break;
    case kEventKeyPress: OnKeyPress(sender, key); break;
    default: OnKeyUp(sender, key); break;
    }
}

void CGUIMultiTextBoxView::OnMouseWheel(int forward, int backward)
{
    // One step is three cells: with a cell of 16, one step backward scrolls down by 48 pixels and
    // one forward scrolls up by 48.
    ScrollBar(VerticalBarModel(), (std::int64_t(backward) - forward) * GetCellHeight() * 3);
}

void CGUIMultiTextBoxView::OnKeyTrigger(IEventSender* sender, int key)
{
    // With Shift held the anchor must stay, so the press is ignored here and OnKeyDown moves only
    // the caret, which extends the selection. Presses on the bars do not concern the text.
    if (key != kKeyLeftButton || m_shiftHeld || IsBar(sender))
        return;
    if (IInputString* input = InputMethod())
        input->OpenIME();
    int x = 0, y = 0;
    GetMousePoint(x, y);
    SetCaretFromPoint(GetText(), x, y);
    // The selection starts where the button went down; dragging then moves the caret away from
    // this point.
    AnchorAtCaret();
}

void CGUIMultiTextBoxView::OnKeyDown(IEventSender* sender, int key)
{
    switch (key) {
    case kKeyLeftButton:
        if (!IsBar(sender))
            FollowDrag();
        break;
    case kKeyShift:
        // An anchor of -1 means none is set. One already there is kept, so Shift extends the
        // existing selection.
        if (m_anchor == -1)
            AnchorAtCaret();
        m_shiftHeld = true;
        break;
    case kKeyCtrl: m_ctrlHeld = true; break;
    case kKeyBackspace:
    case kKeyEnter:
    case kKeyEnd:
    case kKeyHome:
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
    case kKeyDelete:
        // Restarting the blink timer together with the move keeps the caret from blinking by its
        // old rhythm while it travels.
        m_caretTimer = 0;
        m_caretMoved = true;
        break;
    default: break;
    }
}

void CGUIMultiTextBoxView::OnKeyPress(IEventSender* sender, int key)
{
    // The caret moves first; a move whose condition fails counts as any
    // other key.
    bool moved = true;
    switch (key) {
    // The comma expression moves the caret only if the condition holds and then yields true; at
    // the very start of the text, Left leaves moved false.
    case kKeyLeft: moved = GetCaretIndex() > 0 && (MoveLeft(), true); break;
    case kKeyRight: moved = !m_after.empty() && (MoveRight(), true); break;
    case kKeyUp: moved = GetCaretIndex() > 0 && (MoveCaretLineUp(), true); break;
    case kKeyDown: moved = !m_after.empty() && (MoveCaretLineDown(), true); break;
    case kKeyHome:
        moved = GetCaretIndex() > 0;
        // With Ctrl the caret goes to the start of the whole text, without it to the start of the
        // line; End mirrors this.
        if (moved && m_ctrlHeld) {
            m_after.insert(0, m_before);
            m_before.clear();
        } else if (moved) {
            MoveCaretLineStart();
        }
        break;
    case kKeyEnd:
        moved = !m_after.empty();
        if (moved && m_ctrlHeld) {
            m_before += m_after;
            m_after.clear();
        } else if (moved) {
            MoveCaretLineEnd();
        }
        break;
    default: moved = false; break;
    }
    if (moved) {
        // A plain move drops the selection. With Shift held the anchor stays, and the selection
        // runs from it to the new caret.
        if (!m_shiftHeld) {
            m_anchor = -1;
            m_highlightedCaret = -1;
        }
        EnsureCaretVisible();
        return;
    }
    switch (key) {
    case kKeyEnter:
        // A read-only box gets no line feed, though the view still scrolls to the caret below.
        if (!m_model.IsReadOnly())
            InsertText("\n");
        break;
    case kKeyLeftButton:
        // A click moves the caret where it is, but never scrolls.
        if (!IsBar(sender))
            m_caretTimer = 0;
        return;
    default: EditKey(key); break;
    }
    EnsureCaretVisible();
}

// Moves the caret to the pointer and leaves the anchor, so the selection spans the two. The flag
// makes the next layout scroll, which lets a drag beyond the edge keep scrolling.
void CGUIMultiTextBoxView::FollowDrag()
{
    int x = 0, y = 0;
    GetMousePoint(x, y);
    SetCaretFromPoint(GetText(), x, y);
    m_caretMoved = true;
}

void CGUIMultiTextBoxView::OnKeyUp(IEventSender* sender, int key)
{
    // As the single-line box: the selection ends where the button was let
    // go, however few frames the drag spanned.
    if (key == kKeyLeftButton && !IsBar(sender) && IsReleaseAtPointer(FindInputEngine()))
        FollowDrag();
    // A caret back at its anchor selects nothing, so the anchor is dropped. This is how a plain
    // click ends: OnKeyTrigger set the anchor and the caret never left it.
    if (((key == kKeyLeftButton && !IsBar(sender)) || key == kKeyShift) && GetCaretIndex() == m_anchor) {
        m_anchor = -1;
        m_highlightedCaret = -1;
    }
    if (key == kKeyCtrl)
        m_ctrlHeld = false;
    else if (key == kKeyShift)
        m_shiftHeld = false;
}

bool CGUIMultiTextBoxView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUIMultiTextBoxView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUIMultiTextBoxView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    MarkCreatedSent();
    if (!m_model.Load(version, reader))
        return false;
    // The bars need their views and ranges before a position can be set; the changed flag would
    // bring that only at the next Update.
    SetUpBars();
    if (CGUIScrollbarModel* bar = VerticalBarModel())
        bar->SetScrollPosition(m_model.GetVerticalScroll());
    if (CGUIScrollbarModel* bar = HorizontalBarModel())
        bar->SetScrollPosition(m_model.GetHorizontalScroll());
    PutTextBehindCaret(m_model.GetText());
    // Comes after the text is in place, so that loading does not count as an edit to report.
    MarkNotified();
    return true;
}

bool CGUIMultiTextBoxView::ReadEX(int context, int version, IEXTreeReader* node,
                                  const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version, (void)numberOf;
    MarkCreatedSent();
    m_model.ReadEX(node);
    // The same order as in Load: bars, positions, text, then the notified mark. The model's ReadEX
    // falls back to defaults and reports no failure, so the result is true.
    SetUpBars();
    if (CGUIScrollbarModel* bar = VerticalBarModel())
        bar->SetScrollPosition(m_model.GetVerticalScroll());
    if (CGUIScrollbarModel* bar = HorizontalBarModel())
        bar->SetScrollPosition(m_model.GetHorizontalScroll());
    PutTextBehindCaret(m_model.GetText());
    MarkNotified();
    return true;
}

} // namespace partsengine

/*
 * Shows a list box through child parts: a frame, two highlights, a scroll bar and one text line
 * for each item row that fits. A changed model makes the next update rebuild pictures, fonts and
 * the number of lines; after that every update of a shown box places the children and hands the
 * visible texts to the lines. The scroll bar holds the true position and the model copies it, so
 * scrolling needs no rebuild. Mouse events and calls from outside change the selection, cursor or
 * bar, and the next pass over the list state shows the result.
 */
#include "parts/widgets/listbox/GUIListBoxView.h"

#include "foundation/common/FloatToInt.h"
#include "images/cgmanager/CGManager.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/InputState.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/WidgetSprites.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"

#include <algorithm>
#include <climits>

namespace partsengine {

namespace {

// The frame, the bar and the number of lines use at least this height; GetSize still reports the
// stored one.
constexpr int kMinimumBoxHeight = 64;
// Items a wheel notch scrolls.
constexpr int kWheelStep = 3;

// A margin held to 0..half of the extent.
int LimitMargin(int margin, int extent)
{
    // Zero is applied last and so wins for a negative margin or extent; a margin of 90 in an
    // extent of 150 becomes 75.
    return std::max(std::min(margin, extent / 2), 0);
}

} // namespace

// Members are initialised in declaration order, so m_children has to be declared before the four
// parts made from it. Line parts are created later, in Rebuild, and so stay behind these four.
CGUIListBoxView::CGUIListBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : CGUIWidgetView(factory, list, part),
      m_frame(m_children.CreateChild()),
      m_selectionHighlight(m_children.CreateChild()),
      m_cursorHighlight(m_children.CreateChild()),
      m_scrollbar(m_children.CreateChild())
{
    // The box's own bar scrolls the box; its reports do not leave it.
    for (int type : {kEventScroll, kEventChanged, kEventChangedFlg})
        m_subject.SetBlocked(type, true);
    m_scrollbar->SetType(CGUIScrollbarView::kVerticalKind, 1);
}

CGUIScrollbarView* CGUIListBoxView::GetScrollbar() const
{
    return static_cast<CGUIScrollbarView*>(m_scrollbar->GetViewOfKind(CGUIScrollbarView::kVerticalKind));
}

int CGUIListBoxView::FirstItem() const
{
    const CGUIScrollbarView* bar = GetScrollbar();
    return bar ? const_cast<CGUIScrollbarView*>(bar)->GetModel().GetScrollPosition() : 0;
}

int CGUIListBoxView::LineFontSize(const textsurface::CTextSurfaceProperty& font, int lineHeight, int marginY)
{
    const std::int64_t size = font.size;
    const std::int64_t weight = std::min<std::int64_t>(textsurface::CeilWeight(font.weight), size);
    const std::int64_t edge = std::min<std::int64_t>(textsurface::CeilWeight(font.edgeWeight), size);
    const std::int64_t even = size + (size & 1);
    // Comes down to the line height less the margin and the larger weight on both sides, less 1
    // for an odd stored size: a line of 24 with margin 2 and weight 2 gives 16 for size 16 and 15
    // for size 17. A tight line can give 0 or less.
    return SaturateToInt(size + lineHeight - 2 * (std::max(weight, edge) + marginY) - even);
}

void CGUIListBoxView::Update(int elapsed, const CPartsModelBlender& state, int dx, int dy)
{
    // Anchor growth that would turn the box inside out is ignored.
    if ((dx != 0 || dy != 0) && std::int64_t(m_model.GetWidth()) + dx >= 0 &&
        std::int64_t(m_model.GetHeight()) + dy >= 0)
        m_model.Grow(dx, dy);
    m_children.UpdateCursorEvents();
    // Rebuild must come before UpdateListState, which places and fills the lines it makes; the
    // children are updated last and so work with values written in the same update.
    if (m_model.IsChanged())
        Rebuild();
    UpdateListState(state);
    m_children.ForEachChild([&](CGUIComponent& child) { UpdateChild(child, elapsed, state, dx, dy); });
    SendCreated();
}

void CGUIListBoxView::GetSize(int& width, int& height, int state)
{
    (void)state;
    width = m_model.GetWidth();
    height = m_model.GetHeight();
}

bool CGUIListBoxView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUIListBoxView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUIListBoxView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    (void)version;
    MarkCreatedSent();
    if (!m_model.Load(reader))
        return false;
    // Counted as already seen, so that the loaded selection does not scroll the box away from its
    // stored position.
    m_lastSeenSelection = m_model.GetSelectedIndex();
    SetScrollPosition(m_model.GetScrollPosition());
    return true;
}

bool CGUIListBoxView::ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version, (void)numberOf;
    MarkCreatedSent();
    m_model.ReadEX(node);
    m_lastSeenSelection = m_model.GetSelectedIndex();
    SetScrollPosition(m_model.GetScrollPosition());
    return true;
}

void CGUIListBoxView::SetScrollPosition(int position)
{
    if (CGUIScrollbarView* bar = GetScrollbar()) {
        // The bar limits by the amounts the box will give it, not by the
        // ones of its last rebuild.
        const int lines = std::min(std::max(m_model.GetHeight(), kMinimumBoxHeight) / m_model.GetUsableLineHeight(),
                                   m_model.GetItemCount());
        // Height 150, line height 16 and 20 items give the bar 9 visible lines of 20 before the
        // position is set, so the position meets the limits of the present list.
        ApplyScrollAmounts(lines);
        bar->GetModel().SetScrollPosition(position);
    }
    m_model.SetScrollPosition(position);
}

void CGUIListBoxView::ApplyScrollAmounts(int lineCount)
{
    CGUIScrollbarView* bar = GetScrollbar();
    if (!bar)
        return;
    CGUIScrollbarModel& model = bar->GetModel();
    const int boxHeight = std::max(m_model.GetHeight(), kMinimumBoxHeight);
    if (model.visible != lineCount || model.total != m_model.GetItemCount()) {
        model.visible = lineCount;
        model.total = m_model.GetItemCount();
        // Setting the position to itself sends it through the limits again, which matters when the
        // list has become shorter.
        model.SetScrollPosition(model.GetScrollPosition());
        model.SetChanged();
    }
    for (auto [field, value] : {std::pair{&model.length, boxHeight}, std::pair{&model.width, kScrollbarWidth},
                                std::pair{&model.prevSize, kScrollbarWidth}, std::pair{&model.nextSize, kScrollbarWidth}}) {
        if (*field != value) {
            *field = value;
            model.SetChanged();
        }
    }
}

void CGUIListBoxView::Rebuild()
{
    // Cleared first, so a change made while rebuilding stays marked for the next update.
    m_model.ClearChanged();
    const int width = m_model.GetWidth();
    const int lineHeight = m_model.GetUsableLineHeight();
    const int boxHeight = std::max(m_model.GetHeight(), kMinimumBoxHeight);
    const int lineCount = std::min(boxHeight / lineHeight, m_model.GetItemCount());
    const int marginX = LimitMargin(m_model.GetMarginX(), width);
    const int marginY = LimitMargin(m_model.GetMarginY(), boxHeight);

    textsurface::CTextSurfaceProperty font = m_model.GetTextProperty();
    // The size is replaced in this copy, so the line height decides how large the text is.
    font.size = LineFontSize(font, lineHeight, marginY);
    while (int(m_lines.size()) < lineCount)
        m_lines.push_back(m_children.CreateChild());
    // RemoveLastChild fits the popped line because lines are the last children made; a part
    // created after them would be removed in their place.
    while (int(m_lines.size()) > lineCount) {
        m_lines.pop_back();
        m_children.RemoveLastChild();
    }
    const int textWidth = SaturateToInt(std::int64_t(width) - marginX - kScrollbarWidth);
    const int textHeight = SaturateToInt(std::int64_t(lineHeight) - 2 * std::int64_t(marginY));
    for (CGUIComponent* line : m_lines) {
        if (CTextSprite* text = ChildSpriteOf<CTextSprite>(*line, kSpriteText)) {
            text->SetFontProperty(font);
            text->SetSurfaceArea(0, 0, textWidth, textHeight);
        }
    }
    BuildHighlight(*m_selectionHighlight, m_selectionPicture, 255, 100, 100);
    BuildHighlight(*m_cursorHighlight, m_cursorPicture, 255, 200, 200);
    ApplyScrollAmounts(lineCount);
    BuildFrame(boxHeight);
}

void CGUIListBoxView::BuildHighlight(CGUIComponent& part, CPlainPictureKeeper& kept, int red, int green, int blue)
{
    CConstructionSprite* sprite = ChildSpriteOf<CConstructionSprite>(part, kSpriteConstruction);
    part.GetPartsView()->SetClickRecord(false);
    const int width = SaturateToInt(std::int64_t(m_model.GetWidth()) - kScrollbarWidth);
    const int height = m_model.GetUsableLineHeight();
    // The colour is not part of this test, so each highlight must keep one colour; another would
    // not be drawn until the size changes.
    if (!kept.Needs(sprite, width, height))
        return;
    sprite->ClearProcesses();
    // A box no wider than its bar gets an empty program, which is still built so that an earlier
    // picture does not remain.
    const bool made = width > 0 && sprite->CreateSurface(width, height);
    if (made)
        sprite->AddFillWithAlpha(0, 0, width, height, red, green, blue, 200);
    // An unchanged program comes back from the maker's cache.
    sprite->Build();
    kept.Drawn(sprite, width, height, made);
}

void CGUIListBoxView::BuildFrame(int boxHeight)
{
    m_frame->WriteModelIfChanged(&CGUIModel::clickAllowed, true);
    CConstructionSprite* sprite = ChildSpriteOf<CConstructionSprite>(*m_frame, kSpriteConstruction);
    m_frame->GetPartsView()->SetClickRecord(false);
    if (!sprite)
        return;
    const std::string& name = m_model.GetCGName();
    cgmanager::CCGManager* manager = ::GetCGManager();
    if (!name.empty() && manager && manager->CGExists(name.c_str()) && sprite->CreateCGSurface(name)) {
        // Forgetting the plain picture makes a later return to it draw again, even at an unchanged
        // size.
        m_framePicture.Forget();
        sprite->Build();
        return;
    }
    const int width = SaturateToInt(std::int64_t(m_model.GetWidth()) - kScrollbarWidth);
    if (!m_framePicture.Needs(sprite, width, boxHeight))
        return;
    sprite->ClearProcesses();
    const bool made = width > 0 && sprite->CreatePixelOnlySurface(width, boxHeight);
    if (made)
        sprite->AddBlendFill(0, 0, width, boxHeight, 255, 255, 255, 255);
    sprite->Build();
    m_framePicture.Drawn(sprite, width, boxHeight, made);
}

void CGUIListBoxView::GetBoxCorner(float& x, float& y)
{
    int ox = 0, oy = 0;
    GetOriginOffset(ox, oy);
    m_part->GetScreenPos(x, y);
    x += float(ox);
    y += float(oy);
}

void CGUIListBoxView::UpdateListState(const CPartsModelBlender& state)
{
    // A hidden box keeps a pending selection by program, as the flag for it is cleared further
    // down.
    if (!state.shown)
        return;
    // Read once so that highlights and lines agree within this update; a scroll made further down
    // moves them at the next one.
    const int first = FirstItem();
    const int count = m_model.GetItemCount();
    const int lineHeight = m_model.GetUsableLineHeight();
    const int width = m_model.GetWidth();
    const int visible = std::min(m_model.GetHeight() / lineHeight, count);
    const int marginX = LimitMargin(m_model.GetMarginX(), width);
    const int marginY = LimitMargin(m_model.GetMarginY(), m_model.GetHeight());
    int ox = 0, oy = 0;
    GetOriginOffset(ox, oy);
    const bool onCursor = IsOnCursor();

    if (!m_keyboardCursor) {
        const SCursorState cursor = ReadCursorState(FindInputEngine());
        float x0 = 0.0f, y0 = 0.0f;
        GetBoxCorner(x0, y0);
        const float mx = float(cursor.viewX), my = float(cursor.viewY);
        const float right = x0 + float(std::int64_t(width) - kScrollbarWidth);
        const float bottom = y0 + float(std::int64_t(m_lines.size()) * lineHeight);
        if (onCursor && x0 <= mx && mx <= right && y0 <= my && my <= bottom) {
            // 40 pixels down with lines of 16 and first 3 gives 2.5 + 3, item 5. The bottom edge
            // is included, so k can lie one past the last line; an index beyond the items leaves
            // the cursor where it was.
            const int k = TruncateFloatToInt((my - y0) / float(lineHeight) + float(first));
            if (k < count)
                m_cursor = k;
        } else {
            m_cursor = -1;
        }
    }
    const int selected = m_model.GetSelectedIndex();
    const auto inView = [&](int index) {
        return first <= index && std::int64_t(index) < std::int64_t(first) + visible;
    };
    const bool selectionShown = inView(selected);
    const bool cursorShown = (onCursor || m_keyboardCursor) && inView(m_cursor);
    // Has to come before the placing below, which sets onCursorTransparent back to true on the
    // lines and on shown highlights.
    CopyOwnerSettings(selectionShown, cursorShown);

    // The children's values are written only where they differ, so that
    // a resting child keeps its values and folds nothing.
    const auto placeHighlight = [&](CGUIComponent& part, bool shown, int index) {
        if (shown) {
            part.WriteModelIfChanged(&CGUIModel::x, float(ox));
            part.WriteModelIfChanged(&CGUIModel::y,
                                     float(SaturateToInt((std::int64_t(index) - first) * lineHeight + oy)));
            part.WriteModelIfChanged(&CGUIModel::onCursorTransparent, true);
        }
        part.WriteModelIfChanged(&CGUIModel::shown, shown);
    };
    placeHighlight(*m_selectionHighlight, selectionShown, selected);
    placeHighlight(*m_cursorHighlight, cursorShown, m_cursor);

    m_scrollbar->WriteModelIfChanged(&CGUIModel::x, float(SaturateToInt(std::int64_t(width) - kScrollbarWidth + ox)));
    m_scrollbar->WriteModelIfChanged(&CGUIModel::y, float(oy));
    const CGUIModel& own = m_part->GetModel();
    for (int slot : {2, 3})
        m_scrollbar->WriteSoundNameIfChanged(slot, own.GetSoundNames()[std::size_t(slot)]);

    // A selection made by program is scrolled into view once.
    if (selected != m_lastSeenSelection && m_selectionByProgram) {
        if (CGUIScrollbarView* scrollbar = GetScrollbar()) {
            // Scrolls no further than needed: with 9 in view from 0, selecting 12 goes to 12 - 9 +
            // 1 = 4 and makes it the last line.
            if (selected < first)
                scrollbar->GetModel().SetScrollPosition(selected);
            else if (std::int64_t(selected) >= std::int64_t(first) + visible)
                scrollbar->GetModel().SetScrollPosition(SaturateToInt(std::int64_t(selected) - visible + 1));
        }
    }
    m_selectionByProgram = false;
    m_lastSeenSelection = selected;

    m_frame->WriteModelIfChanged(&CGUIModel::x, float(ox));
    m_frame->WriteModelIfChanged(&CGUIModel::y, float(oy));
    // Line i shows item first + i; with no items the lines keep their
    // texts.
    static const std::string kNoItem;
    if (count > 0) {
        // A line without a text sprite adds a null, which keeps these indexes the same as those of
        // m_lines.
        m_lineTexts.clear();
        for (CGUIComponent* line : m_lines)
            m_lineTexts.push_back(ChildSpriteOf<CTextSprite>(*line, kSpriteText));
        PassTextsAlong(first);
    }
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        CGUIComponent& line = *m_lines[i];
        const std::int64_t item = std::int64_t(first) + std::int64_t(i);
        if (count > 0 && m_lineTexts[i])
            m_lineTexts[i]->SetText(item < count ? m_model.GetItem(int(item)) : kNoItem);
        line.WriteModelIfChanged(&CGUIModel::x, float(SaturateToInt(std::int64_t(marginX) + ox)));
        line.WriteModelIfChanged(&CGUIModel::y,
                                 float(SaturateToInt(std::int64_t(i) * lineHeight + oy + marginY)));
        line.WriteModelIfChanged(&CGUIModel::onCursorTransparent, true);
    }
    // Read again because the selection may have moved the bar; copying it into the model does not
    // mark the model changed.
    const int scrolled = FirstItem();
    if (scrolled != m_model.GetScrollPosition())
        m_model.SetScrollPosition(scrolled);
}

void CGUIListBoxView::PassTextsAlong(int first)
{
    const std::int64_t lines = std::int64_t(m_lineTexts.size());
    const std::int64_t step = std::int64_t(first) - m_textsFirst;
    m_textsFirst = first;
    // A jump of a whole view or more leaves no text in common, so there is nothing to pass; the
    // new first item has been noted already.
    if (step == 0 || step >= lines || step <= -lines)
        return;
    const auto swap = [this](std::int64_t a, std::int64_t b) {
        CTextSprite* at = m_lineTexts[std::size_t(a)];
        CTextSprite* from = m_lineTexts[std::size_t(b)];
        if (at && from)
            at->SwapText(*from);
    };
    // Line i takes the text of line i + step; the texts that leave the
    // view end on the lines that show new items, whose glyph sprites the
    // new items take again.
    if (step > 0) {
        // Scrolling by 1 turns A B C D into B C D A, and the last line then takes the new text.
        for (std::int64_t i = 0; i + step < lines; ++i)
            swap(i, i + step);
    } else {
        // Runs backward so that a text is passed on before its line is reused: scrolling by -1
        // turns A B C D into D A B C.
        for (std::int64_t i = lines - 1; i + step >= 0; --i)
            swap(i, i + step);
    }
}

void CGUIListBoxView::CopyOwnerSettings(bool selectionShown, bool cursorShown)
{
    // With both highlights shown the two tests below would turn away each child. With one shown
    // just that highlight takes the settings, with none shown all children do.
    if (selectionShown && cursorShown)
        return;
    const CGUIModel& own = m_part->GetModel();
    const auto copy = [&](CGUIComponent& child) {
        if (selectionShown && &child != m_selectionHighlight)
            return;
        if (cursorShown && &child != m_cursorHighlight)
            return;
        child.WriteModelIfChanged(&CGUIModel::mipmap, own.mipmap);
        child.WriteModelIfChanged(&CGUIModel::onCursorTransparent, own.onCursorTransparent);
        child.WriteModelIfChanged(&CGUIModel::swipe, own.swipe);
    };
    m_children.ForEachChild(copy);
}

void CGUIListBoxView::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    switch (args.GetType()) {
    case kEventMouseMove:
        // Moving the mouse over the frame ends the keyboard's hold on the cursor that MoveCursor
        // began.
        if (sender == static_cast<IEventSender*>(m_frame))
            m_keyboardCursor = false;
        break;
    case kEventMouseWheel:
        if (!GetScrollbar())
            return;
        OnWheel(args);
        break;
    case kEventMouseClick: OnClick(sender, args); break;
    default: break;
    }
    // A click on an item has by now sent its selected event, so listeners get that before the
    // click itself.
    m_subject.Notify(args, sender);
}

void CGUIListBoxView::OnWheel(const IEventArgs& args)
{
    // OnEvent has checked that there is a bar. Counts of 0 and 2 move it 2 * 3 = 6 items down.
    const CEventInts values = IntValuesOf(args);
    if (values.size() < 2)
        return;
    // Toward the player (backward) scrolls down.
    CGUIScrollbarModel& bar = GetScrollbar()->GetModel();
    const std::int64_t notches = std::int64_t(values[1]) - values[0];
    bar.SetScrollPosition(SaturateToInt(bar.GetScrollPosition() + notches * kWheelStep));
}

void CGUIListBoxView::OnClick(IEventSender* sender, const IEventArgs& args)
{
    const CEventInts values = IntValuesOf(args);
    // The third value must be 1 or 2; a click with another value is still passed on by OnEvent but
    // selects nothing.
    if (values.size() < 3 || (values[2] != 1 && values[2] != 2))
        return;
    float x0 = 0.0f, y0 = 0.0f;
    GetBoxCorner(x0, y0);
    CGUIScrollbarView* bar = GetScrollbar();
    const std::int64_t width = std::int64_t(m_model.GetWidth()) - (bar ? bar->GetWidth(1) : 0);
    const int lineHeight = m_model.GetUsableLineHeight();
    const float x = float(values[0]), y = float(values[1]);
    if (x < x0 || x > x0 + float(width) || y < y0 || y > y0 + float(std::int64_t(m_lines.size()) * lineHeight))
        return;
    // Same arithmetic as the hover in UpdateListState; the two must stay alike, or a click would
    // select another item than the highlighted one.
    const int k = TruncateFloatToInt((y - y0) / float(lineHeight) + float(FirstItem()));
    if (k >= m_model.GetItemCount())
        return;
    m_model.SetSelectedIndex(k);
    m_cursor = k;
    m_subject.Notify(SSelectedEventArgs(k), sender);
}

void CGUIListBoxView::MoveCursor(int index)
{
    m_keyboardCursor = true;
    const int count = m_model.GetItemCount();
    // The lower limit is applied last, so an empty list gives 0.
    m_cursor = std::max(std::min(index, count - 1), 0);
    CGUIScrollbarView* bar = GetScrollbar();
    if (!bar)
        return;
    const int first = bar->GetModel().GetScrollPosition();
    const int shown = std::min(m_model.GetHeight() / m_model.GetUsableLineHeight(), count);
    if (m_cursor < first)
        bar->GetModel().SetScrollPosition(m_cursor);
    else if (std::int64_t(m_cursor) >= std::int64_t(first) + shown)
        bar->GetModel().SetScrollPosition(SaturateToInt(std::int64_t(m_cursor) + 1 - shown));
}

void CGUIListBoxView::SelectWithEvent(int index)
{
    m_selectionByProgram = true;
    m_model.SetSelectedIndex(index);
    m_cursor = index;
    // Reports the index as the model limited it: asking for 99 among 10 items reports 9.
    m_subject.Notify(SSelectedEventArgs(m_model.GetSelectedIndex()), this);
}

} // namespace partsengine

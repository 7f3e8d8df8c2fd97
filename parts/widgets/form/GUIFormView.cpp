/*
 * Shows a form as a set of child parts, such as frame, title bar, close button, client area,
 * scroll bars and edges, all driven by one model. Update adds the size change to the model,
 * rebuilds looks and sizes if the model changed, then places the children, updates them and moves
 * the close handshake on. The content is not one of these children: it is a layout box among the
 * part's own children, which the view scrolls by the two bars and clips to the client area.
 * Rebuild leaves the positions to LayoutChildren, and the client area has to be laid out before
 * the content is placed.
 */
#include "parts/widgets/form/GUIFormView.h"

#include "foundation/common/FloatToInt.h"
#include "foundation/host/InputServices.h"
#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/InputState.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/WidgetSprites.h"
#include "parts/widgets/button/GUIButtonView.h"
#include "parts/widgets/form/FormKeys.h"
#include "parts/widgets/formgroup/GUIFormGroupView.h"
#include "parts/widgets/layoutbox/GUILayoutBoxView.h"
#include "parts/widgets/panel/GUIPanelView.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace partsengine {

namespace {

constexpr int kPlainPart = 16;
constexpr int kKeyLeftButton = 1;

// Callers add up positions in 64 bits, so that an extreme offset ends at the int range here
// instead of overflowing on the way.
void Place(CGUIComponent* child, std::int64_t x, std::int64_t y)
{
    child->SetPos(float(SaturateToInt(x)), float(SaturateToInt(y)));
}

// Both flags have to be set. Drawing uses this, and so does PlaceContent to decide whether a bar's
// scroll position counts.
bool IsShown(const CGUIComponent* child)
{
    return child->GetModel().shown && child->GetModel().shownInEditor;
}

// A plain child whose state 1 answers hits on a rectangle and draws nothing.
void SetDetectionRectangle(CGUIComponent& child, std::int64_t width, std::int64_t height)
{
    child.SetType(kPlainPart, 1);
    if (auto* sprite = ChildSpriteOf<CRectangleDetectionSprite>(child, kSpriteRectangleDetection))
        sprite->SetRectangle(float(width), float(height));
}

// LayoutBar runs at each layout, so marking the bar without a difference would have it changed all
// the time.
void StoreBarField(CGUIScrollbarModel& bar, std::int32_t& field, int value)
{
    if (field != value) {
        field = value;
        bar.SetChanged();
    }
}

} // namespace

CGUIFormView::CGUIFormView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : CGUIWidgetView(factory, list, part)
{
    for (int type : {kEventScroll, kEventChanged, kEventChangedFlg, kEventSelected})
        m_subject.SetBlocked(type, true);
    // The children are created before anything else asks for them, as the code below uses GetChild
    // without a null test.
    for (int i = 0; i < kChildCount; ++i)
        m_children.CreateChild();
    // These three start hidden. Rebuild gives them their look and LayoutChildren lets the cursor
    // through them, but neither shows them.
    for (EChild hidden : {kDragLine, kVerticalHighlight, kHorizontalHighlight})
        GetChild(hidden)->EditModel().shown = false;
}

// Takes the first child whose view in state 1 is a layout box, skipping empty slots and numbers
// the list does not know. The result is looked up anew at each call and is null for a form without
// content.
CGUIComponent* CGUIFormView::FindContentPart() const
{
    CGUIComponentList* list = m_part ? m_part->GetList() : nullptr;
    if (!list)
        return nullptr;
    for (std::int32_t number : m_part->GetModel().GetChildNumbers()) {
        CGUIComponent* child = number != 0 ? list->FindComponent(number) : nullptr;
        if (child && child->GetView()->GetKind(1) == CGUILayoutBoxView::kKind)
            return child;
    }
    return nullptr;
}

// Starts at the focused part and climbs by parent numbers until it meets this form or a parent
// number of 0. The form counts as focused itself, and so does a part nested at some depth inside
// it.
bool CGUIFormView::ContainsFocus() const
{
    CGUIComponent* root = m_part ? m_part->FindLayerRoot() : nullptr;
    CGUIController* controller = root ? root->GetController() : nullptr;
    CGUIComponentList* list = m_part ? m_part->GetList() : nullptr;
    const CGUIComponent* part = controller ? controller->GetFocusedPart() : nullptr;
    // Bounded, so that a damaged parent chain cannot loop.
    for (int steps = 0; part && list && steps < 100000; ++steps) {
        if (part == m_part)
            return true;
        const int parent = part->GetModel().parentNumber;
        part = parent != 0 ? list->FindComponent(parent) : nullptr;
    }
    return false;
}

// Only the direct parent is asked. A form nested deeper below a group gets null and is offered no
// edges by it.
CGUIFormGroupView* CGUIFormView::GetFormGroupView() const
{
    CGUIComponent* parent = m_part ? m_part->GetParent() : nullptr;
    return parent ? static_cast<CGUIFormGroupView*>(parent->GetViewOfKind(CGUIFormGroupView::kKind)) : nullptr;
}

// LayoutBar asks for the bar's view only once the content does not fit, so callers have to be
// ready for null here.
CGUIScrollbarView* CGUIFormView::GetVerticalBar() const
{
    return static_cast<CGUIScrollbarView*>(GetChild(kVerticalBar)->GetViewOfKind(CGUIScrollbarView::kVerticalKind));
}

CGUIScrollbarView* CGUIFormView::GetHorizontalBar() const
{
    return static_cast<CGUIScrollbarView*>(
        GetChild(kHorizontalBar)->GetViewOfKind(CGUIScrollbarView::kHorizontalKind));
}

CGUIPanelView* CGUIFormView::PanelOf(EChild child) const
{
    return static_cast<CGUIPanelView*>(GetChild(child)->EnsurePanelView());
}

void CGUIFormView::Update(int elapsed, const CPartsModelBlender& state, int dx, int dy)
{
    // A folded form stores its shown height here; folding kept the height
    // it gives back.
    m_model.SetSize(SaturateToInt(std::int64_t(m_model.GetWidth()) + dx),
                    SaturateToInt(std::int64_t(m_model.GetShownHeight()) + dy));
    m_children.UpdateCursorEvents();
    if (m_model.IsChanged())
        Rebuild();
    // Runs at each update, not only after a rebuild, since focus, scroll position and content size
    // can change without the model being marked. The children are updated after it and so work
    // with the new positions.
    LayoutChildren(state);
    m_children.ForEachChild([&](CGUIComponent& child) { UpdateChild(child, elapsed, state, dx, dy); });
    // The handshake: Closing goes out at the update after the request, and
    // the form hides one update later unless the script cancelled between.
    if (m_model.GetCloseStep() == 1) {
        m_subject.Notify(SClosingEventArgs(), this);
        m_model.SetCloseStep(2);
    } else if (m_model.GetCloseStep() == 2) {
        // Back to 0 before hiding. Left at 2, the form would hide again at each update after being
        // shown once more.
        m_model.SetCloseStep(0);
        if (m_part)
            m_part->EditModel().shown = false;
    }
    SendCreated();
}

// The size is the same for each state, and a folded form reports its folded height.
void CGUIFormView::GetSize(int& width, int& height, int state)
{
    (void)state;
    width = m_model.GetWidth();
    height = m_model.GetShownHeight();
}

// The client area's picture serves as the clipping shape. The view is only looked up here, not
// ensured, so the result is null while the child has no panel view.
ISurface* CGUIFormView::GetAlphaClipperSurface()
{
    CGUIView* view = GetChild(kClientArea)->GetViewOfKind(CGUIPanelView::kKind);
    return view ? static_cast<CGUIPanelView*>(view)->GetPictureSurface() : nullptr;
}

ririduri::CSprite* CGUIFormView::GetAlphaClipperSprite()
{
    CGUIView* view = GetChild(kClientArea)->GetViewOfKind(CGUIPanelView::kKind);
    return view ? view->GetAlphaClipperSprite() : nullptr;
}

template <typename TFunction>
void CGUIFormView::ForEachInOrder(bool deferred, TFunction&& function)
{
    // The frame comes first and the smaller parts after it, so the close button and the icon
    // follow the title bar they lie on. The same order serves drawing and input.
    for (EChild child : {kFrame, kClientArea, kTitleText, kVerticalBar, kHorizontalBar, kTitleBar, kCloseButton,
                         kIcon, kDragLine})
        function(*GetChild(child), deferred);
    // The edges and highlights go deferred whatever the caller asked for, which puts them over
    // parts that are not, such as the form's content.
    for (EChild child : {kLeftEdge, kRightEdge, kTopEdge, kBottomEdge, kVerticalHighlight, kHorizontalHighlight})
        function(*GetChild(child), true);
}

void CGUIFormView::CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                                       std::vector<CPartsInputWorker*>& deferredTargets, bool deferred)
{
    ForEachInOrder(deferred, [&](CGUIComponent& child, bool asDeferred) {
        child.GetView()->CollectInputTargets(targets, deferredTargets, asDeferred);
    });
}

void CGUIFormView::PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred)
{
    // Besides hidden children, those with alpha 0 are left out, as the client area is when it has
    // no room.
    ForEachInOrder(deferred, [&](CGUIComponent& child, bool asDeferred) {
        if (IsShown(&child) && child.GetModel().alpha != 0)
            child.GetView()->PutIntoDrawList(deferredParts, asDeferred);
    });
}

void CGUIFormView::Rebuild()
{
    // Cleared before the size test, so that a form without a usable size does not come back here
    // at each update.
    m_model.SetChanged(false);
    const int w = m_model.GetWidth();
    const int h = m_model.GetShownHeight();
    if (w < 1 || h < 1)
        return;
    // LayoutChildren does this again, but it leaves early while the form is not shown.
    LayoutClientArea();
    const std::array<int, 3>& caption = m_model.GetCaptionColor();
    CGUIPanelView* frame = PanelOf(kFrame);
    frame->SetSize(w, h);
    frame->SetColor(caption[0], caption[1], caption[2], 255);
    RebuildTitle(*GetChild(kTitleText));

    CGUIComponent* titleBar = GetChild(kTitleBar);
    // The title bar only answers hits. The caption colour seen behind the title is the frame's.
    SetDetectionRectangle(*titleBar, w, kTitleBarHeight);
    titleBar->EditModel().clickAllowed = true;

    CGUIComponent* close = GetChild(kCloseButton);
    // The origin mode belongs with the position: LayoutChildren places this child by the form's
    // right side, so the two have to be changed together.
    close->EditModel().originMode = 3;
    close->SetType(CGUIButtonView::kKind, 1);
    if (CGUIView* view = close->GetViewOfKind(CGUIButtonView::kKind)) {
        CGUIButtonModel& button = static_cast<CGUIButtonView*>(view)->GetModel();
        button.SetSize(kTitleBarHeight, kTitleBarHeight);
        button.SetButtonColor(120, 120, 120);
        button.SetText(kCloseButtonText);
    }

    // The edges start kBorder outside the form's corner. Without the extra thickness they would
    // end short of the far corner.
    const std::int64_t reach = std::int64_t(h) + kEdgeThickness;
    SetDetectionRectangle(*GetChild(kLeftEdge), kEdgeThickness, reach);
    SetDetectionRectangle(*GetChild(kRightEdge), kEdgeThickness, reach);
    const std::int64_t span = std::int64_t(w) + kEdgeThickness;
    SetDetectionRectangle(*GetChild(kTopEdge), span, kEdgeThickness);
    SetDetectionRectangle(*GetChild(kBottomEdge), span, kEdgeThickness);

    RebuildIcon(*GetChild(kIcon));

    GetChild(kDragLine)->EditModel().originMode = 4;
    CGUIPanelView* line = PanelOf(kDragLine);
    line->SetSize(1, 3);
    line->SetColor(255, 0, 0, 150);
    // The highlights have the same size as the edges' rectangles, so one placed on an edge covers
    // it exactly.
    CGUIPanelView* vertical = PanelOf(kVerticalHighlight);
    vertical->SetSize(kEdgeThickness, SaturateToInt(reach));
    vertical->SetColor(100, 100, 255, 150);
    CGUIPanelView* horizontal = PanelOf(kHorizontalHighlight);
    horizontal->SetSize(SaturateToInt(span), kEdgeThickness);
    horizontal->SetColor(100, 100, 255, 150);
}

void CGUIFormView::RebuildTitle(CGUIComponent& title)
{
    title.SetType(kPlainPart, 1);
    title.EditModel().originMode = 4;
    title.EnsurePartsView()->SetClickRecord(false);
    auto* sprite = ChildSpriteOf<CTextSprite>(title, kSpriteText);
    if (!sprite)
        return;
    sprite->SetFontProperty(textsurface::CTextSurfaceProperty(0, 14, 255, 255, 255, 0.0f, 0.0f, 0, 0, 0));
    sprite->SetText(m_model.GetTitle());
    // The room is counted from where the title stands. For a 200 wide form with the title at x 24,
    // 200 - 24 - 20 leaves 156; folded, with the title at y 10, the height left is 24 - 10 = 14.
    const float width = float(m_model.GetWidth()) - title.GetPosX() - 20.0f;
    const float height = float(m_model.GetShownHeight()) - title.GetPosY();
    sprite->SetSurfaceArea(0, 0, SaturateToInt(std::int64_t(width)), SaturateToInt(std::int64_t(height)));
}

void CGUIFormView::RebuildIcon(CGUIComponent& icon)
{
    if (m_model.GetIcon().empty()) {
        CGUIPanelView* panel = static_cast<CGUIPanelView*>(icon.EnsurePanelView());
        panel->SetSize(kIconSize, kIconSize);
        panel->SetColor(255, 255, 255, 255);
        // An earlier CG may have left the child scaled or hidden, so both are put back for the
        // plain white square.
        icon.EditModel().scaleX = icon.EditModel().scaleY = 1.0f;
        icon.EditModel().shown = true;
        return;
    }
    icon.SetType(kPlainPart, 1);
    icon.EnsurePartsView()->SetClickRecord(false);
    auto* sprite = ChildSpriteOf<CCGSprite>(icon, kSpriteCG);
    if (sprite)
        sprite->SetCG(m_model.GetIcon(), 0);
    // Measured only after SetCG, since the size is that of the picture just set.
    const int width = icon.GetView()->GetWidth(1);
    const int height = icon.GetView()->GetHeight(1);
    // A CG that could not be found has no size to scale from: the icon
    // hides rather than showing at a scale of infinity.
    const bool found = sprite && width > 0 && height > 0;
    icon.EditModel().shown = found;
    if (found) {
        // Each direction is scaled on its own, so the icon fills the square whatever its
        // proportions. A CG twice as wide as kIconSize gets a scaleX of 0.5.
        icon.EditModel().scaleX = float(kIconSize) / float(width);
        icon.EditModel().scaleY = float(kIconSize) / float(height);
    }
}

// Finds the room for the content, decides which bars are needed and sizes the client area to what
// they leave. Without content the wanted size is 0 x 0.
void CGUIFormView::LayoutClientArea()
{
    const int w = m_model.GetWidth();
    const int h = m_model.GetShownHeight();
    if (w < 1 || h < 1)
        return;
    int cw = 0, ch = 0;
    if (CGUIComponent* content = FindContentPart())
        content->GetView()->GetSize(cw, ch, 1);
    // The room is counted in 64 bits and may come out zero or negative, for instance in a small
    // form or with a large title bar growth.
    std::int64_t aw = std::int64_t(w) - 2 * kBorder;
    std::int64_t ah = std::int64_t(h) - m_model.GetTitleBarGrowth() - kTitleBarHeight - kBorder;
    bool fitsW = cw <= aw;
    bool fitsH = ch <= ah;
    // A bar needed for one direction takes its width from the other.
    if (fitsW && !fitsH)
        fitsW = cw <= aw - kBarWidth;
    else if (fitsH && !fitsW)
        fitsH = ch <= ah - kBarWidth;
    // Say the room is 190 x 150, a bar is 16 wide and the content is 180 x 300. The height does
    // not fit, so the width is tested again as 180 against 174 and fails too: both bars appear and
    // 174 x 134 remains.
    if (!fitsH)
        aw -= kBarWidth;
    if (!fitsW)
        ah -= kBarWidth;

    CGUIComponent* client = GetChild(kClientArea);
    CGUIPanelView* panel = PanelOf(kClientArea);
    // Without room the panel is hidden with alpha 0 and kept at 1 x 1, so that it is never given
    // an empty or negative size.
    const bool room = aw > 0 && ah > 0;
    client->EditModel().shown = room;
    if (room)
        panel->SetSize(SaturateToInt(aw), SaturateToInt(ah));
    else
        panel->SetSize(1, 1);
    const int alpha = room ? 255 : 0;
    client->EditModel().alpha = alpha;
    const std::array<int, 3>& colour = m_model.GetClientColor();
    panel->SetColor(colour[0], colour[1], colour[2], alpha);

    LayoutBar(kVerticalBar, fitsH, SaturateToInt(ah), ch);
    LayoutBar(kHorizontalBar, fitsW, SaturateToInt(aw), cw);
}

// Sets up one bar, where length is both the bar's own length and the visible amount, and total is
// the content's size in that direction.
void CGUIFormView::LayoutBar(EChild child, bool fits, int length, int total)
{
    CGUIComponent* part = GetChild(child);
    part->EditModel().originMode = child == kVerticalBar ? 3 : 7;
    if (fits) {
        // Only hidden: the bar keeps its amounts and its position, and PlaceContent takes a hidden
        // bar as a scroll of 0.
        part->EditModel().shown = false;
        return;
    }
    part->EditModel().shown = m_model.GetShownHeight() >= kBarsFrom && m_model.GetWidth() >= kBarsFrom;
    CGUIView* view = child == kVerticalBar ? part->EnsureVerticalScrollbarView() : part->EnsureHorizontalScrollbarView();
    // The cast below is valid only for a scrollbar of the right direction, so a view of another
    // kind ends the set-up here.
    if (view->GetViewKind() != (child == kVerticalBar ? CGUIScrollbarView::kVerticalKind
                                                      : CGUIScrollbarView::kHorizontalKind))
        return;
    CGUIScrollbarModel& bar = static_cast<CGUIScrollbarView*>(view)->GetModel();
    StoreBarField(bar, bar.prevSize, kBarWidth);
    StoreBarField(bar, bar.nextSize, kBarWidth);
    StoreBarField(bar, bar.width, kBarWidth);
    StoreBarField(bar, bar.length, length);
    // New amounts keep the position within the new range.
    if (bar.total != total) {
        bar.total = total;
        // Setting the position to itself passes it through the setter's limits again, now with the
        // new total.
        bar.SetScrollPosition(bar.GetScrollPosition());
    }
    if (bar.visible != length) {
        bar.visible = length;
        bar.SetScrollPosition(bar.GetScrollPosition());
    }
}

void CGUIFormView::LayoutChildren(const CPartsModelBlender& state)
{
    // The test of m_part also covers UpdateEdgeVisibility, which uses the part without a test of
    // its own.
    if (!state.shown || !m_part)
        return;
    const CGUIModel& own = m_part->GetModel();
    // The form's own settings are handed down at each layout, so that a later change on the form
    // reaches its children too.
    m_children.ForEachChild([&](CGUIComponent& child) {
        CGUIModel& model = child.EditModel();
        for (int slot : {2, 3})
            model.SetSoundName(slot, own.GetSoundNames()[std::size_t(slot)]);
        model.pixelHitTest = own.pixelHitTest;
        model.onCursorTransparent = own.onCursorTransparent;
        model.drag = own.drag;
    });
    // A form without the focus has its frame tinted by 30 in each channel. The 0 is stored as
    // well, or the tint would stay once the focus comes back.
    const int shade = ContainsFocus() ? 0 : 30;
    GetChild(kFrame)->EditModel().SetAddColor(shade, shade, shade);

    int ox = 0, oy = 0;
    // Positions count from the part's origin offset, so the children move along when the origin
    // changes.
    GetOriginOffset(ox, oy);
    const std::int64_t x = ox, y = oy, w = m_model.GetWidth(), h = m_model.GetShownHeight();
    const std::int64_t top = y + kTitleBarHeight + m_model.GetTitleBarGrowth();
    Place(GetChild(kFrame), x, y);
    Place(GetChild(kClientArea), x + kBorder, top);
    Place(GetChild(kTitleText), x + 24, y + 10);
    Place(GetChild(kVerticalBar), x + w - kBorder, top);
    Place(GetChild(kHorizontalBar), x + kBorder, y + h - kBorder);
    Place(GetChild(kTitleBar), x, y);
    Place(GetChild(kCloseButton), x + w, y);
    Place(GetChild(kLeftEdge), x - kBorder, y - kBorder);
    Place(GetChild(kRightEdge), x + w - kBorder, y - kBorder);
    Place(GetChild(kTopEdge), x - kBorder, y - kBorder);
    Place(GetChild(kBottomEdge), x - kBorder, y + h - kBorder);
    Place(GetChild(kIcon), x + kBorder, y + kBorder);
    GetChild(kCloseButton)->EditModel().shown = m_model.IsCloseButtonEnabled();
    UpdateEdgeVisibility();
    // Has to follow the loop above, which copies the form's own flag to all children. Otherwise
    // these three could take the cursor from the edges below them.
    for (EChild child : {kDragLine, kVerticalHighlight, kHorizontalHighlight})
        GetChild(child)->EditModel().onCursorTransparent = true;
    // The content may have grown since the last update without marking the form. PlaceContent
    // comes after, as it reads the bars and the client area's size.
    LayoutClientArea();
    PlaceContent();
}

// Moves the content against the scroll position and moves its clip area along with it. With a
// vertical scroll of 40 and a client area 150 high, the content stands at y -40 and its rows 40 to
// 190 are let through.
void CGUIFormView::PlaceContent()
{
    CGUIComponent* content = FindContentPart();
    if (!content)
        return;
    CGUIScrollbarView* vertical = GetVerticalBar();
    CGUIScrollbarView* horizontal = GetHorizontalBar();
    // The scroll is negated, as scrolling down moves the content up. A missing or hidden bar gives
    // 0, so content that fits again returns to its start.
    const int sx = horizontal && IsShown(GetChild(kHorizontalBar)) ? -horizontal->GetModel().GetScrollPosition() : 0;
    const int sy = vertical && IsShown(GetChild(kVerticalBar)) ? -vertical->GetModel().GetScrollPosition() : 0;
    int ox = 0, oy = 0;
    GetOriginOffset(ox, oy);
    // The way to the client area's corner goes into the extra offset, leaving the position itself
    // to carry only the scroll.
    content->SetExtraOffset(0, float(SaturateToInt(std::int64_t(ox) + kBorder)),
                            float(SaturateToInt(std::int64_t(oy) + m_model.GetTitleBarGrowth() + kTitleBarHeight)));
    CGUIView* client = GetChild(kClientArea)->GetView();
    content->SetClipArea(SaturateToInt(-std::int64_t(sx)), SaturateToInt(-std::int64_t(sy)), client->GetWidth(1),
                         client->GetHeight(1));
    // Both bars are tied to the content by its number, which changes when another layout box takes
    // its place. They are marked only then.
    for (CGUIScrollbarView* bar : {vertical, horizontal}) {
        if (bar && bar->GetModel().totalLink != content->GetNumber()) {
            bar->GetModel().totalLink = content->GetNumber();
            bar->GetModel().SetChanged();
        }
    }
    // Written at each layout, so a position given to the content by other code does not last.
    content->SetPos(float(sx), float(sy));
}

void CGUIFormView::UpdateEdgeVisibility()
{
    // Outside a form group no edge is offered: the edges show only while
    // the left button is held.
    bool left = false, right = false, top = false, bottom = false;
    // The group fills the flags in the order top, bottom, left, right, unlike their declaration
    // above. Without a group they stay false.
    if (CGUIFormGroupView* group = GetFormGroupView())
        group->GetEdgeFlags(m_part->GetNumber(), top, bottom, left, right);
    IInputEngine* engine = FindInputEngine();
    // A missing input engine or an inactive window counts as the button not being held.
    const bool held = engine && engine->IsWindowActive() && engine->IsKeyDown(kKeyLeftButton);
    const bool resizable = m_model.IsResizable();
    const bool folded = m_model.IsFolded();
    // A held button shows each edge, even on a form that may not be resized. Otherwise the form
    // has to be resizable and the group has to offer that edge.
    GetChild(kLeftEdge)->EditModel().shown = held || (resizable && left);
    GetChild(kRightEdge)->EditModel().shown = held || (resizable && right);
    // A folded form has a fixed height, so its top and bottom edges are not offered, while its
    // width can still be changed.
    GetChild(kTopEdge)->EditModel().shown = held || (resizable && top && !folded);
    GetChild(kBottomEdge)->EditModel().shown = held || (resizable && bottom && !folded);
}

// Only the model is stored. The child parts are built from it, as a completed load leaves the
// model marked as changed.
bool CGUIFormView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUIFormView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUIFormView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    // Done before reading, so it holds whether or not the record turns out to be readable; ReadEX
    // does the same.
    MarkCreatedSent();
    return m_model.Load(version, reader);
}

bool CGUIFormView::ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version, (void)numberOf;
    MarkCreatedSent();
    return m_model.ReadEX(node);
}

} // namespace partsengine

/*
 * Turns the group's table lists into positions, sizes and z values for its child forms, and turns
 * the forms' events into edits of those lists. Update runs Layout while the group is shown: it
 * orders the children by z, brings the model into line with the visible ones, then lets Arrange
 * place them column by column. Events bubbling up from the forms reach the same model between
 * updates, so docking and snapping change only numbers and flags, and the next layout makes
 * coordinates of them. A title bar drag needs its order of begin, dragging and end, because the
 * end handler uses the snap flags and position the earlier two stored.
 */
#include "parts/widgets/formgroup/GUIFormGroupView.h"

#include "foundation/common/FloatToInt.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/ViewMetrics.h"
#include "parts/widgets/form/GUIFormView.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace partsengine {

namespace {

// The event handlers test the result for null, since any part can be a drop target. The layout
// code does not, because its parts come from FindForm, which has already checked the kind.
CGUIFormView* FormViewOf(CGUIComponent& form)
{
    return static_cast<CGUIFormView*>(form.GetViewOfKind(CGUIFormView::kKind));
}

} // namespace

CGUIFormGroupView::CGUIFormGroupView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : CGUIWidgetView(factory, list, part)
{
    for (int type : {kEventScroll, kEventChanged, kEventChangedFlg, kEventSelected})
        m_subject.SetBlocked(type, true);
}

CGUIComponent* CGUIFormGroupView::FindForm(int number) const
{
    CGUIComponentList* list = m_part ? m_part->GetList() : nullptr;
    // The model answers 0 for a missing anchor or column top, so 0 means no form and is never
    // looked up.
    CGUIComponent* part = number != 0 && list ? list->FindComponent(number) : nullptr;
    return part && part->GetView()->GetKind(1) == CGUIFormView::kKind ? part : nullptr;
}

CGUIComponent* CGUIFormGroupView::GetAnchorFormPart(int form) const
{
    return FindForm(m_model.GetAnchorForm(form));
}

CGUIComponent* CGUIFormGroupView::GetColumnTopFormPart(int form) const
{
    return FindForm(m_model.GetColumnTopForm(form));
}

void CGUIFormGroupView::GetEdgeFlags(int form, bool& top, bool& bottom, bool& left, bool& right) const
{
    // A form in no table list stands alone and keeps all four edges.
    top = bottom = left = right = true;
    const SFormGroupTableList* list = m_model.FindTableList(form);
    if (!list)
        return;
    const std::vector<std::int32_t>* column = list->FindColumn(form);
    // Within a column only the first form offers its top edge; the boundary between two stacked
    // forms is moved by the bottom edge of the upper one.
    top = column->front() == form;
    // FindColumn returns the address of an element of verticalLists, so comparing addresses is
    // enough to recognise the leftmost column.
    left = column == &list->verticalLists.front();
    if (list->snapTop) {
        top = false;
    } else if (list->snapBottom) {
        // With the list held at the bottom of the screen, every form offers its top edge instead
        // of its bottom one. The right snap below does the same for the left edge.
        top = true;
        bottom = false;
    }
    if (list->snapLeft) {
        left = false;
    } else if (list->snapRight) {
        left = true;
        right = false;
    }
}

void CGUIFormGroupView::Update(int elapsed, const CPartsModelBlender& state, int dx, int dy)
{
    (void)elapsed, (void)dx, (void)dy;
    m_children.UpdateCursorEvents();
    if (state.shown && m_part)
        Layout();
    SendCreated();
}

void CGUIFormGroupView::Layout()
{
    // Each form lies 10 above everything of the one before, so that the
    // last in the child list, the last focused, is on top.
    std::int64_t z = 1;
    std::vector<int> shown;
    const std::vector<std::int32_t> children = m_part->GetModel().GetChildNumbers();
    for (std::int32_t number : children) {
        CGUIComponent* form = FindForm(number);
        if (!form)
            continue;
        form->EditModel().SetZ(SaturateToInt(z));
        // The next z is this one plus the height of the form's own stack plus 10: a form at 1
        // whose highest part lies 4 above it puts the next at 15. Hidden forms take their share
        // too. The sum is 64 bits wide and is saturated only when stored.
        z = z - form->GetAbsoluteZ() + form->GetMaxAbsoluteZ() + 10;
        // A hidden form leaves its table list at once, so when shown again it gets a list of its
        // own from Synchronize, not its old place.
        if (form->GetModel().shown && form->GetModel().shownInEditor)
            shown.push_back(number);
        else
            m_model.RemoveForm(number);
    }
    // This must come before Arrange: it drops numbers that are no longer shown children and gives
    // undocked forms a list, without which they would not be placed.
    m_model.Synchronize(shown, [&](int number) {
        return FindForm(number) && std::find(shown.begin(), shown.end(), number) != shown.end();
    });
    Arrange();
}

void CGUIFormGroupView::Arrange()
{
    for (const SFormGroupTableList& list : m_model.GetTableLists()) {
        if (list.verticalLists.empty())
            continue;
        float x = 0.0f, y = 0.0f;
        // Taken before the loop, because an unsnapped list starts at its anchor's current position
        // and the loop then moves that anchor.
        GetTableListOrigin(list, x, y);
        for (const std::vector<std::int32_t>& column : list.verticalLists) {
            int width = 0, height = 0;
            MeasureColumn(column, width, height);
            float at = y;
            for (std::int32_t number : column) {
                CGUIComponent* form = FindForm(number);
                if (!form)
                    continue;
                form->SetPos(x, at);
                CGUIView* view = form->GetView();
                // All forms of a column share its width but keep their own heights. The height is
                // read again afterwards, so the next form starts where this one really ends:
                // heights of 100 and 60 from y = 20 give tops at 20 and 120.
                FormViewOf(*form)->SetSize(width, view->GetHeight(1));
                at += float(view->GetHeight(1));
            }
            x += float(width);
        }
    }
}

// For a first form 200 wide above forms with minimum widths of 240 and 100, the width is 240. The
// heights are simply added, and numbers without a form add nothing.
void CGUIFormGroupView::MeasureColumn(const std::vector<std::int32_t>& column, int& width, int& height) const
{
    std::int64_t w = 0, h = 0;
    bool first = true;
    for (std::int32_t number : column) {
        CGUIComponent* form = FindForm(number);
        if (form) {
            // The first form sets the column's width; those under it can
            // only widen it to their minimum.
            const int own = first ? form->GetView()->GetWidth(1) : FormViewOf(*form)->GetModel().GetMinimumWidth();
            w = first ? own : std::max<std::int64_t>(w, own);
            h += form->GetView()->GetHeight(1);
        }
        first = false;
    }
    width = SaturateToInt(w);
    height = SaturateToInt(h);
}

// Columns stand side by side, so widths add up and the tallest column gives the height: 200 by 160
// next to 150 by 90 measures 350 by 160.
void CGUIFormGroupView::MeasureTableList(const SFormGroupTableList& list, int& width, int& height) const
{
    std::int64_t w = 0;
    int h = 0;
    for (const std::vector<std::int32_t>& column : list.verticalLists) {
        int cw = 0, ch = 0;
        MeasureColumn(column, cw, ch);
        w += cw;
        h = std::max(h, ch);
    }
    width = SaturateToInt(w);
    height = h;
}

void CGUIFormGroupView::GetTableListOrigin(const SFormGroupTableList& list, float& x, float& y) const
{
    x = y = 0.0f;
    // With both snaps set the origin is the corner itself and no anchor is needed.
    if (list.snapLeft && list.snapTop)
        return;
    // A first vertical list left empty by the script has no anchor: (0, 0)
    // until the layout erases it.
    CGUIComponent* anchor = FindForm(list.GetAnchor());
    if (!anchor)
        return;
    if (!list.snapLeft)
        x = anchor->GetPosX();
    if (!list.snapTop)
        y = anchor->GetPosY();
    // Only these two snaps depend on the size of the whole list, so it is measured only for them.
    // A list 350 wide on a screen 800 wide starts at x = 450; one wider than the screen starts at
    // a negative x.
    if (list.snapRight || list.snapBottom) {
        int width = 0, height = 0;
        MeasureTableList(list, width, height);
        const SViewSize screen = GetViewSize();
        if (list.snapRight)
            x = float(screen.width) - float(width);
        if (list.snapBottom)
            y = float(screen.height) - float(height);
    }
}

void CGUIFormGroupView::OnBubbledEvent(CGUIComponent* child, IEventSender* sender, const IEventArgs& args)
{
    (void)sender;
    // Only direct children count; events of parts deeper inside a form are ignored here.
    if (!child || child->GetParent() != m_part)
        return;
    CGUIFormView* form = FormViewOf(*child);
    if (!form)
        return;
    const int type = args.GetType();
    // Handled ahead of the IsFocused test below, so raising a form does not depend on it.
    if (type == kEventFocus) {
        // To the end of the child list: the next layout puts it on top.
        m_part->EditModel().MoveChildNumber(child->GetNumber(), int(m_part->GetModel().GetChildNumbers().size()));
        return;
    }
    if (!form->IsFocused())
        return;
    CGUIComponent* started = form->GetDragStartChild();
    // The child where the drag began decides its meaning: the title bar snaps, the icon docks.
    // Testing `started` first keeps a null start from matching a child the form lacks.
    const bool titleBar = started && started == form->GetChild(CGUIFormView::kTitleBar);
    const bool icon = started && started == form->GetChild(CGUIFormView::kIcon);
    if (type == kEventDragBegin && titleBar)
        OnFormDragBegin(*child);
    else if (type == kEventDraging && titleBar)
        OnFormDraging(*child, args);
    else if (type == kEventDragEnd && titleBar)
        OnFormDragEnd(*child, args);
    else if (type == kEventDragged && icon)
        OnFormDragged(*child, args);
}

// Remembers the snaps of the form's table list, since dragging overwrites them with every move.
void CGUIFormGroupView::OnFormDragBegin(CGUIComponent& form)
{
    const int number = form.GetNumber();
    m_savedTop = m_model.IsSnappedTop(number);
    m_savedBottom = m_model.IsSnappedBottom(number);
    m_savedLeft = m_model.IsSnappedLeft(number);
    m_savedRight = m_model.IsSnappedRight(number);
}

void CGUIFormGroupView::OnFormDraging(CGUIComponent& form, const IEventArgs& args)
{
    const auto& drag = static_cast<const SDragingEventArgs&>(args);
    if (drag.released)
        return;
    const float x = float(drag.ints[2]), y = float(drag.ints[3]);
    const SViewSize screen = GetViewSize();
    // On a screen 800 wide, x up to 30 snaps left and x from 770 snaps right. All four flags are
    // set anew each time, so moving away from an edge releases the snap.
    m_model.SetScreenSnapOf(form.GetNumber(), y <= kSnapDistance, y >= float(screen.height) - kSnapDistance,
                            x <= kSnapDistance, x >= float(screen.width) - kSnapDistance);
    // The form moved itself first: this is where the drag has put it.
    m_draggedX = form.GetModel().x;
    m_draggedY = form.GetModel().y;
}

void CGUIFormGroupView::OnFormDragEnd(CGUIComponent& form, const IEventArgs& args)
{
    const auto& end = static_cast<const SDragEndEventArgs&>(args);
    if (!end.released) {
        // With the flag set the snaps from the start of the drag come back; otherwise those of the
        // last move stand.
        if (end.flag)
            m_model.SetScreenSnapOf(form.GetNumber(), m_savedTop, m_savedBottom, m_savedLeft, m_savedRight);
        return;
    }
    // Released outside the window: the cancel moved it back; it stays where
    // it was dragged.
    form.EditModel().x = m_draggedX;
    form.EditModel().y = m_draggedY;
}

void CGUIFormGroupView::OnFormDragged(CGUIComponent& form, const IEventArgs& args)
{
    const auto& dragged = static_cast<const SDraggedEventArgs&>(args);
    CGUIComponentList* list = m_part->GetList();
    CGUIComponent* target = list && dragged.ints[0] != 0 ? list->FindComponent(dragged.ints[0]) : nullptr;
    // No target, or the form itself, leaves the table lists unchanged.
    if (!target || target == &form)
        return;
    const int number = form.GetNumber();
    CGUIFormView* targetView = FormViewOf(*target);
    if (!targetView) {
        // Dropped elsewhere: out of its table list, where it was dropped.
        m_model.RemoveForm(number);
        // The drop point is made relative to the group: 300 with the group at 120 gives 180. The
        // form will be the anchor of its new list, so this becomes that list's origin.
        float gx = 0.0f, gy = 0.0f;
        m_part->GetScreenPos(gx, gy);
        form.EditModel().x = float(dragged.ints[1]) - gx;
        form.EditModel().y = float(dragged.ints[2]) - gy;
        return;
    }
    // The edge that took the drop picks the side. A drop on any other child of the target form
    // changes nothing.
    const CGUIComponent* edge = targetView->GetLastDropChild();
    const int on = target->GetNumber();
    if (edge == targetView->GetChild(CGUIFormView::kTopEdge))
        m_model.AttachAbove(on, number);
    else if (edge == targetView->GetChild(CGUIFormView::kBottomEdge))
        m_model.AttachBelow(on, number);
    else if (edge == targetView->GetChild(CGUIFormView::kLeftEdge))
        m_model.AttachLeft(on, number);
    else if (edge == targetView->GetChild(CGUIFormView::kRightEdge))
        m_model.AttachRight(on, number);
}

void CGUIFormGroupView::GetSize(int& width, int& height, int state)
{
    (void)state;
    width = height = 0;
}

bool CGUIFormGroupView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUIFormGroupView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUIFormGroupView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    (void)version;
    // Set before reading, so the mark stands for the SendCreated in Update even when the load
    // fails.
    MarkCreatedSent();
    return m_model.Load(reader);
}

bool CGUIFormGroupView::ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version, (void)numberOf;
    MarkCreatedSent();
    return m_model.ReadEX(node);
}

} // namespace partsengine

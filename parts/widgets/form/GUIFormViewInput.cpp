// The form's answers to its children's input: the close button, folding by
// the title bar, the wheel, edge highlights, and drags of the title bar
// (moving), of the edges (resizing) and of the icon (the drag line).
#include "parts/widgets/form/GUIFormView.h"

#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/InputState.h"
#include "parts/widgets/formgroup/GUIFormGroupView.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace partsengine {

namespace {

// Compared with the first value of a key trigger event in OnEvent, so that a press of another key
// on an edge records no hits.
constexpr int kKeyLeftButton = 1;
// 180 over the single-precision pi, as the drag line has always turned.
constexpr double kDegreesPerRadian = 57.29577791868205;

} // namespace

// kChildCount stands for "none of the children" and is no valid index, so callers must test for it
// before handing the result to GetChild.
CGUIFormView::EChild CGUIFormView::ChildOf(IEventSender* sender) const
{
    const int index = m_children.IndexOfSender(sender);
    return index >= 0 && index < kChildCount ? EChild(index) : kChildCount;
}

// The form reacts first and then passes the event on with its original sender, whatever its type,
// so listeners see the form already changed. A resize depends on the order of events: the key
// trigger records which edges were hit, the drag begin reads those hits to choose the starting
// height, and each drag event works from both.
void CGUIFormView::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    const EChild child = ChildOf(sender);
    std::vector<CGUIMessageVariable> values;
    // The values are built on the first request and then reused, so events that need none skip the
    // work. An index past the end reads as 0.
    const auto intAt = [&](std::size_t i) {
        if (values.empty())
            args.BuildValues(values);
        return i < values.size() ? values[i].GetInt() : 0;
    };
    switch (args.GetType()) {
    case kEventMouseLeave:
        GetChild(kVerticalHighlight)->EditModel().shown = false;
        GetChild(kHorizontalHighlight)->EditModel().shown = false;
        break;
    case kEventMouseWheel:
        ScrollByWheel(intAt(0), intAt(1));
        break;
    case kEventMouseClick:
        // Step 1 starts the close handshake; nothing is closed here.
        if (child == kCloseButton)
            m_model.SetCloseStep(1);
        break;
    case kEventMouseDoubleClick:
        if (child == kTitleBar)
            ToggleFold();
        break;
    case kEventMouseOnCursor:
        UpdateEdgeHighlights();
        break;
    case kEventDragBegin:
        BeginDrag(child);
        break;
    case kEventDraging:
        Drag(child, intAt(0), intAt(1), intAt(2), intAt(3));
        break;
    case kEventDragEnd:
        EndDrag();
        break;
    case kEventDropped:
        // A drop whose sender is none of the children keeps the earlier drop child.
        if (child != kChildCount)
            m_lastDropChild = GetChild(child);
        break;
    case kEventKeyTrigger:
        if (intAt(0) == kKeyLeftButton && IsEdge(child))
            RecordEdgeHits();
        break;
    default:
        break;
    }
    m_subject.Notify(args, sender);
}

void CGUIFormView::ScrollByWheel(int forward, int backward)
{
    // Turning backward raises the position, turning forward lowers it. The subtraction is done in
    // 64 bits because the difference of two ints may not fit an int.
    const std::int64_t notches = std::int64_t(backward) - forward;
    const bool horizontalShown = GetChild(kHorizontalBar)->GetModel().shown;
    const bool verticalShown = GetChild(kVerticalBar)->GetModel().shown;
    CGUIScrollbarView* bar = nullptr;
    // The vertical bar wins when both are shown; the wheel moves the horizontal one only when it
    // stands alone.
    if (horizontalShown && !verticalShown)
        bar = GetHorizontalBar();
    else if (verticalShown)
        bar = GetVerticalBar();
    if (!bar)
        return;
    CGUIScrollbarModel& model = bar->GetModel();
    // One notch moves half the linked visible length. With a length of 100 and a position of 40,
    // one notch backward gives 90; a length of 101 still gives steps of 50.
    const std::int64_t half = bar->GetLinkedLength(model.visibleLink, model.visible) / 2;
    const std::int64_t position = model.GetScrollPosition() + notches * half;
    model.SetScrollPosition(int(std::clamp<std::int64_t>(position, INT32_MIN, INT32_MAX)));
}

void CGUIFormView::UpdateEdgeHighlights()
{
    CGUIComponent* line = GetChild(kDragLine);
    // While the drag line is shown the highlights stay as they are; EndDrag hides the line and so
    // lets them follow the cursor again.
    if (!m_model.IsResizable() || line->GetModel().shown)
        return;
    // Hit tests take window pixels: the cursor as the engine has it.
    const SCursorState cursor = ReadCursorState(FindInputEngine());
    if (!cursor.valid)
        return;
    // Hides the mark, then shows it on the first of the two edges that is shown and under the
    // cursor. The two calls below are independent, so at a corner both marks can appear.
    const auto highlight = [&](EChild highlight, EChild first, EChild second) {
        CGUIComponent* mark = GetChild(highlight);
        mark->EditModel().shown = false;
        for (EChild edge : {first, second}) {
            CGUIComponent* part = GetChild(edge);
            if (part->GetModel().shown && part->GetView()->HitTest(cursor.x, cursor.y, 1)) {
                mark->EditModel().shown = true;
                mark->SetPos(part->GetPosX(), part->GetPosY());
                return;
            }
        }
    };
    highlight(kVerticalHighlight, kLeftEdge, kRightEdge);
    highlight(kHorizontalHighlight, kTopEdge, kBottomEdge);
}

// Falls back to the form's own part when there is no group or the group has no answer, so callers
// can use the result without a null test.
CGUIComponent* CGUIFormView::GetAnchorPart() const
{
    CGUIFormGroupView* group = GetFormGroupView();
    CGUIComponent* anchor = group ? group->GetAnchorFormPart(m_part->GetNumber()) : nullptr;
    return anchor ? anchor : m_part;
}

CGUIComponent* CGUIFormView::GetColumnTopPart() const
{
    CGUIFormGroupView* group = GetFormGroupView();
    CGUIComponent* top = group ? group->GetColumnTopFormPart(m_part->GetNumber()) : nullptr;
    return top ? top : m_part;
}

bool CGUIFormView::IsSnappedBottom() const
{
    CGUIFormGroupView* group = GetFormGroupView();
    return group && group->GetModel().IsSnappedBottom(m_part->GetNumber());
}

bool CGUIFormView::IsSnappedRight() const
{
    CGUIFormGroupView* group = GetFormGroupView();
    return group && group->GetModel().IsSnappedRight(m_part->GetNumber());
}

void CGUIFormView::BeginDrag(EChild child)
{
    if (child == kChildCount)
        return;
    // Set for every known child, also for those that record no starting place, such as the icon.
    m_dragStartChild = GetChild(child);
    if (child != kTitleBar && !IsEdge(child))
        return;
    // In a group the table list's anchor carries the place and the first
    // form of the column the width.
    CGUIComponent* anchor = GetAnchorPart();
    CGUIComponent* top = GetColumnTopPart();
    m_dragStartX = int(anchor->GetPosX());
    m_dragStartY = int(anchor->GetPosY());
    m_dragStartWidth = top->GetView()->GetWidth(1);
    // Must pick the same form whose height Drag will change: this one when the bottom edge is
    // pulled or the table list is snapped to the bottom, otherwise the first of the column.
    m_dragStartHeight = (m_bottomHit || IsSnappedBottom() ? m_part : top)->GetView()->GetHeight(1);
}

// Each call computes from the values BeginDrag stored and the whole distance since the start, not
// from the last call, so rounding and clamping do not add up over a long drag.
void CGUIFormView::Drag(EChild child, int startX, int startY, int x, int y)
{
    const std::int64_t dx = std::int64_t(x) - startX;
    const std::int64_t dy = std::int64_t(y) - startY;
    const auto clamp = [](std::int64_t value) { return int(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)); };
    if (child == kTitleBar) {
        // Recorded edge hits block moving, so a resize and a move do not mix.
        if (!m_leftHit && !m_rightHit && !m_topHit && !m_bottomHit)
            GetAnchorPart()->SetPos(float(clamp(m_dragStartX + dx)), float(clamp(m_dragStartY + dy)));
    } else if (IsEdge(child)) {
        std::int64_t left = m_dragStartX, top = m_dragStartY, w = m_dragStartWidth, h = m_dragStartHeight;
        // Moving the left edge shifts the place and takes the same amount off the width, so the
        // right side stays put: x 100, width 200 and dx 30 give 130 and 170, still ending at 300.
        // The top edge works alike with y and height.
        if (m_leftHit) {
            left += dx;
            w -= dx;
        }
        if (m_rightHit)
            w += dx;
        if (m_topHit) {
            top += dy;
            h -= dy;
        }
        if (m_bottomHit)
            h += dy;
        CGUIComponent* anchor = GetAnchorPart();
        CGUIComponent* columnTop = GetColumnTopPart();
        const bool snappedBottom = IsSnappedBottom();
        int topHeight = clamp(h);
        if (m_bottomHit || snappedBottom) {
            SetSize(GetWidth(1), clamp(h));
            // Read after SetSize because the column's first form may be this one; an earlier
            // reading would put the old height back below.
            topHeight = columnTop->GetView()->GetHeight(1);
        }
        // The width goes to the column's first form, since BeginDrag took it from there. The
        // height does too unless this form took it above.
        if (auto* view = static_cast<CGUIFormView*>(columnTop->GetViewOfKind(kKind)))
            view->SetSize(clamp(w), topHeight);
        // A table list snapped right or bottom keeps that side: the
        // arrangement puts it at the screen edge anyway.
        anchor->SetPos(float(IsSnappedRight() ? m_dragStartX : clamp(left)),
                       float(snappedBottom ? m_dragStartY : clamp(top)));
    } else if (child == kIcon) {
        float sx = 0.0f, sy = 0.0f;
        m_part->GetScreenPos(sx, sy);
        CGUIComponent* line = GetChild(kDragLine);
        line->EditModel().shown = true;
        // The start point is in screen coordinates while a child's place is relative to the form,
        // hence the subtraction.
        line->SetPos(float(startX) - sx, float(startY) - sy);
        // Wide, so that a cursor far away cannot overflow the length.
        const std::int64_t squares = dx * dx + dy * dy;
        // The length becomes the horizontal scale and the direction the rotation in degrees: dx 30
        // and dy 40 give 50 and about 53.13.
        line->EditModel().scaleX = float(std::sqrt(double(squares)));
        line->EditModel().rotationZ =
            dy == 0 && dx > 0 ? 0.0f : float(std::atan2(double(dy), double(dx)) * kDegreesPerRadian);
    }
}

void CGUIFormView::EndDrag()
{
    m_dragStartX = m_dragStartY = m_dragStartWidth = m_dragStartHeight = 0;
    // The hits must be cleared here, or the next drag of the title bar would not move the form.
    m_leftHit = m_rightHit = m_topHit = m_bottomHit = false;
    GetChild(kDragLine)->EditModel().shown = false;
}

void CGUIFormView::RecordEdgeHits()
{
    const SCursorState cursor = ReadCursorState(FindInputEngine());
    // Without a position there is nothing to test: no edge counts as hit.
    if (!cursor.valid)
        return;
    // All four edges are tested, not just the one that got the press, so a press where two overlap
    // resizes in both directions.
    m_leftHit = GetChild(kLeftEdge)->GetView()->HitTest(cursor.x, cursor.y, 1);
    m_rightHit = GetChild(kRightEdge)->GetView()->HitTest(cursor.x, cursor.y, 1);
    m_topHit = GetChild(kTopEdge)->GetView()->HitTest(cursor.x, cursor.y, 1);
    m_bottomHit = GetChild(kBottomEdge)->GetView()->HitTest(cursor.x, cursor.y, 1);
}

} // namespace partsengine

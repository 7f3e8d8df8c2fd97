/*
 * Owns a widget's child parts and merges their cursor events into one stream for the widget.
 * OnEvent records each child's hover time as its events arrive; UpdateCursorEvents, called once
 * per frame, turns those records into the set's own enter, on-cursor and leave. Children and hover
 * times are parallel vectors, so both must grow and shrink together.
 */
#include "parts/core/ComponentSet.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIView.h"
#include "parts/core/InputState.h"
#include "parts/core/KeptInputParts.h"


namespace partsengine {

namespace {

// The number every child part carries: it is in no list.
constexpr int kChildPartNumber = 1;

} // namespace

CComponentSet::CComponentSet(CGUIComponent* owner, CGUIComponentList* list, const CLLPartsFactory* factory)
    : m_owner(owner), m_list(list), m_factory(factory), m_subject(this)
{
}

// Other holders may keep a child alive past this set, so it must stop observing before it lets go.
CComponentSet::~CComponentSet()
{
    for (CGUIComponent* child : m_children) {
        child->RemoveObserver(this);
        child->Release();
    }
}

CGUIComponent* CComponentSet::CreateChild()
{
    auto* child = new CGUIComponent(kChildPartNumber, m_list, m_factory, m_owner);
    m_children.push_back(child);
    CKeptInputParts::NoteStructureChanged();
    child->AddObserver(this);
    m_hoverTimes.push_back(-1);
    return child;
}

void CComponentSet::RemoveLastChild()
{
    if (m_children.empty())
        return;
    CGUIComponent* child = m_children.back();
    m_children.pop_back();
    CKeptInputParts::NoteStructureChanged();
    // A cursor on the leaving child no longer counts as on the set.
    if (m_hoverTimes.back() >= 0 && m_hoverAccumulator != -1)
        m_hoverAccumulator = AddElapsed(m_hoverAccumulator, m_hoverTimes.back());
    // Cleared before the pop so that the count of hovered children drops too.
    SetHoverTime(m_hoverTimes.size() - 1, -1);
    m_hoverTimes.pop_back();
    child->RemoveObserver(this);
    child->Release();
}

CGUIComponent* CComponentSet::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? m_children[index] : nullptr;
}

int CComponentSet::IndexOfSender(IEventSender* sender) const
{
    for (int i = 0; i < GetChildCount(); ++i) {
        if (static_cast<IEventSender*>(m_children[i]) == sender)
            return i;
    }
    return -1;
}

void CComponentSet::SetFocusedChild(CGUIComponent* part)
{
    for (CGUIComponent* child : m_children)
        child->GetView()->SetFocused(child == part);
}

void CComponentSet::DrawChildren(std::vector<CLLParts*>& deferredParts, bool deferred)
{
    for (CGUIComponent* child : m_children)
        DrawChild(*child, deferredParts, deferred);
}

void CComponentSet::DrawChild(CGUIComponent& child, std::vector<CLLParts*>& deferredParts, bool deferred)
{
    const CGUIModel& model = child.GetModel();
    if (model.shown && model.shownInEditor && model.alpha != 0)
        child.GetView()->PutIntoDrawList(deferredParts, deferred);
}

bool CComponentSet::HitTestChildren(int x, int y, int state)
{
    for (CGUIComponent* child : m_children) {
        if (child->GetView()->HitTest(x, y, state))
            return true;
    }
    return false;
}

// Adjusts the count by the change of state: -1 to 30 adds one, 30 to 45 adds nothing, 45 to -1
// takes one away.
void CComponentSet::SetHoverTime(std::size_t index, int time)
{
    int& hover = m_hoverTimes[index];
    m_hovering += int(time != -1) - int(hover != -1);
    hover = time;
}

// Sends enter and the first on-cursor in the same frame, and leave once no child is hovered.
// Moving between children gives no leave as long as one of them has a hover time when this runs.
void CComponentSet::UpdateCursorEvents()
{
    // Most widgets are not under the cursor: they ask nothing of the input
    // engine.
    const bool anyOnCursor = m_hovering != 0;
    if (!anyOnCursor && m_hoverAccumulator == -1)
        return;
    // Sums the children under the cursor now; the accumulator holds the time of those already
    // left. After 300 on one child and 200 so far on the next, the set reports 500.
    int time = 0;
    for (int hover : m_hoverTimes) {
        if (hover >= 1)
            time = AddElapsed(time, hover);
    }
    // View pixels, as every other event carries.
    const SCursorState cursor = ReadCursorState(FindInputEngine());
    if (anyOnCursor) {
        // The accumulator changes before the notification, here and on leave, so an observer that
        // calls back in finds the new state.
        if (m_hoverAccumulator == -1) {
            m_hoverAccumulator = 0;
            m_subject.Notify(SMouseEnterEventArgs(cursor.viewX, cursor.viewY), nullptr);
        }
        m_subject.Notify(SMouseOnCursorEventArgs(cursor.viewX, cursor.viewY, AddElapsed(m_hoverAccumulator, time)),
                         nullptr);
    } else if (m_hoverAccumulator != -1) {
        m_hoverAccumulator = -1;
        m_subject.Notify(SMouseLeaveEventArgs(cursor.viewX, cursor.viewY), nullptr);
    }
}

bool CComponentSet::IsCursorOnChild() const
{
    return m_hovering != 0;
}

void CComponentSet::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    const int index = IndexOfSender(sender);
    switch (args.GetType()) {
    case kEventMouseEnter:
    case kEventFocus:
    case kEventLostFocus:
    case kEventCreated:
        return;
    // Banks the child's time in the accumulator, so the widget's total runs on when the cursor
    // reaches another child.
    case kEventMouseLeave:
        if (index >= 0 && m_hoverTimes[index] >= 0) {
            // Before the set's own enter there is no running time to add to.
            if (m_hoverAccumulator != -1)
                m_hoverAccumulator = AddElapsed(m_hoverAccumulator, m_hoverTimes[index]);
            SetHoverTime(std::size_t(index), -1);
        }
        return;
    case kEventMouseOnCursor:
        // The record of this type is the on-cursor one: its time is read in
        // place, not through the script's value list every frame.
        if (index >= 0)
            SetHoverTime(std::size_t(index), static_cast<const SMouseOnCursorEventArgs&>(args).ints[2]);
        return;
    default:
        m_subject.Notify(args, sender);
    }
}

} // namespace partsengine

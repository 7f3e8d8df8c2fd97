/*
 * Keeps a group of check boxes to one choice by listening to their views and answering their state
 * changes. The model holds the part numbers, m_observed holds the parts and views listened to, and
 * AttachCheckBoxes brings the second into line with the first. Events from a check box come in at
 * OnEvent: check state changes go to OnCheckChanged, which sets the other boxes, and the rest
 * leaves through m_subject. m_guard is lowered while OnCheckChanged sets states, so that the
 * events this causes are not answered again. Load fills just the model, so AttachCheckBoxes has to
 * follow it.
 */
#include "parts/widgets/radiobox/GUIRadioButtonBoxView.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/PartsTypeId.h"
#include "parts/widgets/checkbox/GUICheckBoxView.h"

#include <algorithm>
#include <utility>

namespace partsengine {

CGUIRadioButtonBoxView::CGUIRadioButtonBoxView(const CLLPartsFactory* factory, CGUIComponentList* list,
                                               CGUIComponent* part)
    : m_subject(this), m_part(part), m_list(list)
{
    (void)factory;
    // Only what concerns the group passes: drags ended, changes, creation,
    // fixes and closing.
    for (int type = 0; type < kEventTypeCount; ++type)
        m_subject.SetBlocked(type, true);
    for (int type : {kEventDragged, kEventChanged, kEventChangedFlg, kEventCreated, kEventFixed, kEventClosing})
        m_subject.SetBlocked(type, false);
    if (part)
        m_subject.AddObserver(part);
}

CGUIRadioButtonBoxView::~CGUIRadioButtonBoxView()
{
    // The list may be going away too: only the parts held are asked.
    for (const SObserved& entry : m_observed) {
        // A different view here means the part was given a new one since, and the stored pointer
        // may be stale: it is compared, not called.
        if (entry.part->GetViewOfKind(kPartsCheckBox) == entry.view)
            entry.view->RemoveObserver(this);
        entry.part->Release();
    }
}

// Looking a box up can change it: a listed part of another kind is turned into a check box here,
// even when the caller just asks for its state, as IsAnyChecked does.
CGUICheckBoxView* CGUIRadioButtonBoxView::CheckBoxOf(int number)
{
    CGUIComponent* part = m_list ? m_list->FindComponent(number) : nullptr;
    // The box's own part is never one of its check boxes: making it one
    // would replace this very view while it runs.
    if (!part || part == m_part)
        return nullptr;
    part->SetType(kPartsCheckBox, 1);
    return static_cast<CGUICheckBoxView*>(part->GetViewOfKind(kPartsCheckBox));
}

// A part gets one entry, one reference and one observer registration, however often this is called
// for it, which lets AttachCheckBoxes run over the whole list again at no cost.
void CGUIRadioButtonBoxView::Observe(CGUIComponent* part)
{
    auto* view = static_cast<CGUICheckBoxView*>(part->GetViewOfKind(kPartsCheckBox));
    if (!view)
        return;
    for (SObserved& entry : m_observed) {
        if (entry.part != part)
            continue;
        if (entry.view != view) {
            // The part has a new view since: the old one went with its
            // observers.
            entry.view = view;
            view->AddObserver(this);
        }
        return;
    }
    part->AddRef();
    view->AddObserver(this);
    m_observed.push_back({part, view});
}

void CGUIRadioButtonBoxView::StopObserving(CGUIComponent* part)
{
    const auto found =
        std::find_if(m_observed.begin(), m_observed.end(), [part](const SObserved& e) { return e.part == part; });
    if (found == m_observed.end())
        return;
    // Copied because the erase invalidates the iterator. The reference is given up last, since it
    // may be the one that keeps the part alive.
    const SObserved entry = *found;
    m_observed.erase(found);
    if (entry.part->GetViewOfKind(kPartsCheckBox) == entry.view)
        entry.view->RemoveObserver(this);
    entry.part->Release();
}

CGUICheckBoxView* CGUIRadioButtonBoxView::FindSender(IEventSender* sender) const
{
    for (const SObserved& entry : m_observed) {
        // The cast matters: the view's IEventSender base may lie at another address than the view
        // itself. The second test rejects a view its part no longer uses.
        if (static_cast<IEventSender*>(entry.view) == sender && entry.part->GetViewOfKind(kPartsCheckBox) == entry.view)
            return entry.view;
    }
    return nullptr;
}

void CGUIRadioButtonBoxView::AttachCheckBoxes()
{
    std::vector<CGUIComponent*> current;
    // A copy, because Forget takes numbers out of the model's list during the loop.
    const std::vector<int> numbers = m_model.GetCheckBoxes();
    for (int number : numbers) {
        if (CheckBoxOf(number)) {
            CGUIComponent* part = m_list->FindComponent(number);
            Observe(part);
            current.push_back(part);
        } else {
            // A missing part, or the box's own number from a damaged list.
            m_model.Forget(number);
        }
    }
    // Parts that left the list (or the group) meanwhile are let go.
    std::vector<CGUIComponent*> gone;
    // Gathered first and released afterwards, as StopObserving erases from m_observed, which this
    // loop is walking.
    for (const SObserved& entry : m_observed) {
        if (std::find(current.begin(), current.end(), entry.part) == current.end())
            gone.push_back(entry.part);
    }
    for (CGUIComponent* part : gone)
        StopObserving(part);
}

// Stricter than AttachCheckBoxes: a part of another kind is refused here, not converted. With 3
// and 5 listed and 5 checked, adding a checked 7 unchecks 7 and leaves the list 3, 5, 7.
void CGUIRadioButtonBoxView::AddCheckBox(int number)
{
    if ((m_part && number == m_part->GetNumber()) || !m_list)
        return;
    CGUIComponent* part = m_list->FindComponent(number);
    if (!part || part->GetKind(1) != kPartsCheckBox)
        return;
    auto* view = static_cast<CGUICheckBoxView*>(part->GetViewOfKind(kPartsCheckBox));
    if (!view)
        return;
    if (view->IsChecked() && IsAnyChecked()) {
        // The box's own uncheck, which it must not undo as it undoes a
        // member unchecked from outside (a listed box added again finds
        // itself the checked one and is unchecked too).
        const bool guard = std::exchange(m_guard, false);
        view->SetCheckState(false);
        // The former value is put back, not simply true: a call made from inside OnCheckChanged
        // must leave the guard lowered.
        m_guard = guard;
    }
    Observe(part);
    m_model.AddCheckBox(number);
    AttachCheckBoxes();
}

// The number leaves the model even when its part no longer exists. Check states stay as they are,
// so removing the checked box can leave the group with none checked.
void CGUIRadioButtonBoxView::RemoveCheckBox(int number)
{
    if (CheckBoxOf(number))
        StopObserving(m_list->FindComponent(number));
    m_model.RemoveCheckBox(number);
    AttachCheckBoxes();
}

void CGUIRadioButtonBoxView::ClearCheckBoxes()
{
    for (int number : m_model.GetCheckBoxes()) {
        if (CheckBoxOf(number))
            StopObserving(m_list->FindComponent(number));
    }
    // Emptied after the loop, which reads the model's own list by reference.
    m_model.Clear();
}

bool CGUIRadioButtonBoxView::IsAnyChecked()
{
    for (int number : m_model.GetCheckBoxes()) {
        CGUICheckBoxView* view = CheckBoxOf(number);
        if (view && view->IsChecked())
            return true;
    }
    return false;
}

void CGUIRadioButtonBoxView::Update(int elapsed, const CPartsModelBlender& blender, int dx, int dy)
{
    (void)elapsed, (void)blender, (void)dx, (void)dy;
    m_subject.Notify(SCreatedEventArgs(), nullptr);
}

void CGUIRadioButtonBoxView::GetSize(int& width, int& height, int state)
{
    (void)state;
    width = 0;
    height = 0;
}

int CGUIRadioButtonBoxView::GetWidth(int state)
{
    (void)state;
    return 0;
}

int CGUIRadioButtonBoxView::GetHeight(int state)
{
    (void)state;
    return 0;
}

void CGUIRadioButtonBoxView::CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                                                 std::vector<CPartsInputWorker*>& deferredTargets, bool deferred)
{
    (void)targets, (void)deferredTargets, (void)deferred;
}

void CGUIRadioButtonBoxView::PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred)
{
    (void)deferredParts, (void)deferred;
}

bool CGUIRadioButtonBoxView::HitTest(int x, int y, int state)
{
    (void)x, (void)y, (void)state;
    return false;
}

bool CGUIRadioButtonBoxView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUIRadioButtonBoxView::WriteEX(const std::string& indent, std::string& out,
                                     const CGUIModel::NumberToName& nameOf)
{
    return m_model.WriteEX(indent, out, nameOf);
}

bool CGUIRadioButtonBoxView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    (void)version;
    m_subject.MarkCreatedSent();
    return m_model.Load(reader);
}

bool CGUIRadioButtonBoxView::ReadEX(int context, int version, IEXTreeReader* node,
                                    const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version;
    m_subject.MarkCreatedSent();
    if (!m_model.ReadEX(node, numberOf))
        return false;
    // Links at once, unlike Load: a part named in the text must exist by now, or AttachCheckBoxes
    // drops its number from the list.
    AttachCheckBoxes();
    return true;
}

void CGUIRadioButtonBoxView::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    switch (args.GetType()) {
    // The box sends a Changed of its own from OnCheckChanged instead.
    case kEventChanged: return;
    case kEventChangedFlg: OnCheckChanged(sender); return;
    default: m_subject.Notify(args, sender); return;
    }
}

// With 3 checked and the user checking 5, Changed goes out first, then 3 is unchecked; the event
// from 3 comes back here and stops at the guard. Unchecking 5 checks it again and sends no
// Changed.
void CGUIRadioButtonBoxView::OnCheckChanged(IEventSender* sender)
{
    if (!m_guard)
        return;
    CGUICheckBoxView* changed = FindSender(sender);
    if (!changed)
        return;
    m_guard = false;
    // The views are held while the states change: an observer of a part
    // may change the part's kind meanwhile.
    changed->AddRef();
    if (changed->IsChecked()) {
        m_subject.Notify(SChangedEventArgs(), this);
        const std::vector<int> numbers = m_model.GetCheckBoxes();
        for (int number : numbers) {
            CGUICheckBoxView* view = CheckBoxOf(number);
            if (view && view != changed)
                view->SetCheckState(false);
        }
    } else {
        changed->SetCheckState(true);
    }
    changed->Release();
    // Each path after the guard is lowered must reach this line, or the group would stop answering
    // its check boxes.
    m_guard = true;
}

} // namespace partsengine

/*
 * Carries out a widget's view operations by passing them to its child parts: input collection,
 * drawing, hit tests, focus and texture suspension go through the child set. Events travel the
 * other way: a child's event reaches OnEvent through the set's subject and is sent on through the
 * view's own subject, which the part observes. Width, height and origin offset rest on GetSize for
 * state 1, so the state a caller passes makes no difference there.
 */
#include "parts/widgets/GUIWidgetView.h"

#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/OriginMode.h"


namespace partsengine {

CGUIWidgetView::CGUIWidgetView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : m_subject(this), m_children(part, list, factory), m_part(part), m_factory(factory)
{
    // The view listens to its children and the part listens to the view; with a null part no
    // observer is added to the view's own subject here.
    m_children.GetSubject().AddObserver(this);
    if (part)
        m_subject.AddObserver(part);
}

CGUIWidgetView::~CGUIWidgetView()
{
    // The destructor's body runs before the members are destroyed, so the set and its subject
    // still exist at this point.
    m_children.GetSubject().RemoveObserver(this);
}

int CGUIWidgetView::GetKind(int state)
{
    (void)state;
    return GetViewKind();
}

bool CGUIWidgetView::IsFocused()
{
    bool focused = false;
    // Once one child answers true, the short circuit skips asking the rest.
    m_children.ForEachChild([&](CGUIComponent& child) { focused = focused || child.GetView()->IsFocused(); });
    return focused;
}

void CGUIWidgetView::SetFocused(bool focused)
{
    if (focused)
        m_children.SetFocusedChild(GetMainChild());
    else
        m_children.ForEachChild([](CGUIComponent& child) { child.GetView()->SetFocused(false); });
}

int CGUIWidgetView::GetWidth(int state)
{
    (void)state;
    int width = 0, height = 0;
    GetSize(width, height, 1);
    return width;
}

int CGUIWidgetView::GetHeight(int state)
{
    (void)state;
    int width = 0, height = 0;
    GetSize(width, height, 1);
    return height;
}

int CGUIWidgetView::GetVisualState()
{
    return IsOnCursor() ? 2 : 1;
}

void CGUIWidgetView::CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                                         std::vector<CPartsInputWorker*>& deferredTargets, bool deferred)
{
    m_children.ForEachChild([&](CGUIComponent& child) {
        child.GetView()->CollectInputTargets(targets, deferredTargets, deferred);
    });
}

void CGUIWidgetView::PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred)
{
    m_children.DrawChildren(deferredParts, deferred);
}

bool CGUIWidgetView::HitTest(int x, int y, int state)
{
    return m_children.HitTestChildren(x, y, state);
}

bool CGUIWidgetView::IsOnCursor()
{
    return m_children.IsCursorOnChild();
}

void CGUIWidgetView::SuspendTextures()
{
    m_children.ForEachChild([](CGUIComponent& child) {
        // The flag in the child's model is set before its view is told, so the view already sees
        // it during the call.
        child.EditModel().textureSuspend = true;
        child.GetView()->SuspendTextures();
    });
}

void CGUIWidgetView::ResumeTextures()
{
    m_children.ForEachChild([](CGUIComponent& child) {
        child.EditModel().textureSuspend = false;
        child.GetView()->ResumeTextures();
    });
}

void CGUIWidgetView::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    (void)sender;
    m_subject.Notify(args, this);
}

void CGUIWidgetView::SendCreated()
{
    // Every frame of the widget's life but the first: nothing to send.
    if (!m_subject.IsCreatedSent())
        m_subject.Notify(SCreatedEventArgs(), nullptr);
}

void CGUIWidgetView::UpdateChild(CGUIComponent& child, int elapsed, const CPartsModelBlender& state, int dx, int dy)
{
    child.Update(elapsed, elapsed, state, dx, dy);
}

void CGUIWidgetView::GetOriginOffset(int& x, int& y)
{
    // Without a part the origin mode counts as 1.
    const int mode = m_part ? m_part->GetModel().originMode : 1;
    x = OriginOffsetX(mode, GetWidth(1));
    y = OriginOffsetY(mode, GetHeight(1));
}

} // namespace partsengine

#pragma once

#include "foundation/common/RefCounter.h"
#include "parts/core/ComponentSet.h"
#include "parts/core/EventSubject.h"
#include "parts/core/GUIView.h"

namespace partsengine {

class CGUIComponent;
class CGUIComponentList;
class CLLPartsFactory;

// What every widget view shares: its own event subject (the part observes
// it), the child parts it builds its look from (their events reach the view
// through the set), the part it belongs to and the engine's factory. The
// defaults of the view operations work on the children.
class CGUIWidgetView : public common::SuicideRefCounter<CGUIView>, public IEventObserver, public IEventSender {
public:
    CGUIWidgetView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    // A widget shows its own kind in every state.
    int GetKind(int state) override;
    bool IsFocused() override;
    // On: the main child is told it is the focused one, the others that
    // they are not. Off: every child is told.
    void SetFocused(bool focused) override;
    // The size of state 1, whatever the state asked.
    int GetWidth(int state) override;
    int GetHeight(int state) override;
    // 2 while the cursor is on a child, else 1.
    int GetVisualState() override;
    void CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                             std::vector<CPartsInputWorker*>& deferredTargets, bool deferred) override;
    void PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred) override;
    bool HitTest(int x, int y, int state) override;
    bool IsOnCursor() override;
    void SuspendTextures() override;
    void ResumeTextures() override;

    // The children's events that the set lets through: sent on with the
    // view as sender.
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;

    CEventSubject& GetSubject() { return m_subject; }
    CComponentSet& GetChildren() { return m_children; }
    CGUIComponent* GetPart() const { return m_part; }
    const CLLPartsFactory* GetFactory() const { return m_factory; }

protected:
    ~CGUIWidgetView() override;

    // The child that takes the focus; the first one made.
    virtual CGUIComponent* GetMainChild() const { return m_children.GetChild(0); }
    // A load or an EX read: the widget existed before, so it never sends
    // Created.
    void MarkCreatedSent() { m_subject.MarkCreatedSent(); }
    // The end of every update: Created goes out once, after the first.
    void SendCreated();
    // The child's per-frame update with the widget's state as its parent's.
    static void UpdateChild(CGUIComponent& child, int elapsed, const CPartsModelBlender& state, int dx, int dy);
    // Where the widget lays its children out from: (-dx, -dy) for the
    // part's origin mode and the view's size of state 1.
    void GetOriginOffset(int& x, int& y);

    CEventSubject m_subject;
    CComponentSet m_children;
    CGUIComponent* m_part;
    const CLLPartsFactory* m_factory;
};

} // namespace partsengine

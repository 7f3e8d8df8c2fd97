#pragma once

#include "parts/core/EventSubject.h"

#include <vector>

namespace partsengine {

class CGUIComponent;
class CGUIComponentList;
class CLLParts;
class CLLPartsFactory;

// The child parts a widget makes for itself. The children's events pass
// through the set: the cursor events are merged, so the widget as a whole
// reports one enter, an on-cursor time that runs on across its children
// and one leave; focus and creation stay inside; everything else goes on
// with the child as sender.
class CComponentSet : public IEventObserver, public IEventSender {
public:
    // The owner part, component list and factory every child gets.
    CComponentSet(CGUIComponent* owner, CGUIComponentList* list, const CLLPartsFactory* factory);
    virtual ~CComponentSet();
    CComponentSet(const CComponentSet&) = delete;
    CComponentSet& operator=(const CComponentSet&) = delete;

    CEventSubject& GetSubject() { return m_subject; }

    // A new part numbered 1 (in no list), appended; borrowed.
    CGUIComponent* CreateChild();
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    CGUIComponent* GetChild(int index) const;
    // The last child taken out (its hover time dropped, no longer observed)
    // and released; nothing without children.
    void RemoveLastChild();
    // The index of the child that sent, or -1.
    int IndexOfSender(IEventSender* sender) const;
    // Tells every child's view whether it is the part (none for null).
    void SetFocusedChild(CGUIComponent* part);
    // The shown children's plain parts into the list, or their sprites
    // enqueued at once.
    void DrawChildren(std::vector<CLLParts*>& deferredParts, bool deferred);
    // The same for one child.
    static void DrawChild(CGUIComponent& child, std::vector<CLLParts*>& deferredParts, bool deferred);
    bool HitTestChildren(int x, int y, int state);
    // The visit is called in line: the widgets walk their children with it
    // every frame.
    template <class Visit>
    void ForEachChild(Visit&& visit)
    {
        for (CGUIComponent* child : m_children)
            visit(*child);
    }
    // Once per frame, by the owning widget.
    void UpdateCursorEvents();
    // The cursor is on one of the children.
    bool IsCursorOnChild() const;

    void OnEvent(IEventSender* sender, const IEventArgs& args) override;

private:
    void SetHoverTime(std::size_t index, int time);

    // What a resting widget's frame reads of the set comes first, on one
    // cache line: the children and the two hover values.
    std::vector<CGUIComponent*> m_children; // one reference each
    // -1 while no child is under the cursor; otherwise the on-cursor time
    // of the children the cursor already left.
    int m_hoverAccumulator = -1;
    // How many of the hover times are not -1: a widget the cursor is not
    // on reads no more than these two values in its frame.
    int m_hovering = 0;
    // Per child: its on-cursor time, -1 while the cursor is not on it.
    // Written only through SetHoverTime, which keeps the count.
    std::vector<int> m_hoverTimes;
    CGUIComponent* m_owner;
    CGUIComponentList* m_list;
    const CLLPartsFactory* m_factory;
    CEventSubject m_subject;
};

} // namespace partsengine

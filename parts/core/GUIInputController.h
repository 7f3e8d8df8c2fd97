#pragma once

#include "parts/core/EventSubject.h"

#include <vector>

namespace partsengine {

class CGUIComponent;
class CZSortData;

// A layer's input: which of its parts the cursor, the buttons and the keys
// act on each frame. This is the layer's side of it as the controllers call
// it; the input system fills in the per-frame work.
class CGUIInputController {
public:
    // The auxiliary part is the layer's default input target.
    explicit CGUIInputController(CGUIComponent* auxiliary);
    virtual ~CGUIInputController() = default;
    CGUIInputController(const CGUIInputController&) = delete;
    CGUIInputController& operator=(const CGUIInputController&) = delete;

    // The frame's input over the layer's parts in input order; nothing while
    // inactive.
    void Update(int elapsed, const std::vector<CZSortData*>& parts);
    void Activate();
    void Deactivate();
    void Reset();
    bool IsActive() const { return m_active; }
    // The part clicked in the last update; 0 for none.
    int GetClickedPartNumber() const { return m_clickedPartNumber; }
    // The layer's own input events.
    CEventSubject& GetSubject() { return m_subject; }
    CGUIComponent* GetAuxiliaryPart() const { return m_auxiliary; }

private:
    CGUIComponent* m_auxiliary;
    CEventSubject m_subject;
    bool m_active = false;
    int m_clickedPartNumber = 0;
};

} // namespace partsengine

#pragma once

namespace partsengine {

class CGUIComponent;

// Told of every part a component list creates, so that new parts join the
// current layer, and of every part it deletes.
class IMakeGUIComponent {
public:
    virtual void OnComponentCreated(CGUIComponent* part) = 0;
    // The list is about to let go of the part: nobody may keep it as the
    // focused part of a layer.
    virtual void OnComponentDeleted(CGUIComponent* part) { (void)part; }
    virtual ~IMakeGUIComponent() = default;
};

} // namespace partsengine

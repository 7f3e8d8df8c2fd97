#pragma once

namespace partsengine {

class CGUIComponent;

// Told of every part a component list creates, so that new parts join the
// current layer.
class IMakeGUIComponent {
public:
    virtual void OnComponentCreated(CGUIComponent* part) = 0;
    virtual ~IMakeGUIComponent() = default;
};

} // namespace partsengine

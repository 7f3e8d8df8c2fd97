#pragma once

#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIMessageList.h"

#include <functional>
#include <string>
#include <vector>

namespace partsengine {

// One scene of the parts engine: its GUI messages for the script and its
// layers with their parts.
class CGUIScene {
public:
    explicit CGUIScene(const CLLPartsFactory* factory);
    virtual ~CGUIScene();
    CGUIScene(const CGUIScene&) = delete;
    CGUIScene& operator=(const CGUIScene&) = delete;

    CGUIMessageList& GetMessages() { return m_messages; }
    CGUIControllerStack& GetStack() { return m_stack; }
    const CGUIControllerStack& GetStackConst() const { return m_stack; }
    const CGUIMessageList& GetMessagesConst() const { return m_messages; }

    // The frame update of this scene, then its held-back messages join the
    // queue.
    void Update(int t0, int t1, bool messageWindowShown, float effect1, float effect2);

    bool PartExists(int number) const;
    // Get or create; null below 1.
    CGUIComponent* GetComponent(int number);
    bool CreatePart(int number) { return GetComponent(number) != nullptr; }
    // Null for a system part (logged); else get or create.
    CGUIComponent* GetComponentUnlessBlocked(int number);
    void ForEachComponent(const std::function<void(CGUIComponent*)>& function) const;
    // -1 when the part does not exist; creates nothing.
    int GetPartUserValue(int number) const;
    // The current screen shrunk to the width (at least 1) and written as a
    // QNT file; false without the pixel operations or the window's size.
    bool CaptureThumbnail(const std::string& fileName, int width);

private:
    CGUIMessageList m_messages;
    CGUIControllerStack m_stack;
};

} // namespace partsengine

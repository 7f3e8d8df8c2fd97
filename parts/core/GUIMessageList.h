#pragma once

#include "parts/core/EventArgs.h"
#include "parts/core/GUIMessage.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace partsengine {

// A scene's GUI messages: the queue the script reads, and the messages of
// cursor entries held back during a frame's update, which join the queue
// after every other event of that frame.
class CGUIMessageList : public IEventObserver {
public:
    enum class EList { Queue, Pending };
    using Messages = std::deque<std::unique_ptr<CGUIMessage>>;

    CGUIMessageList() = default;
    virtual ~CGUIMessageList() = default;
    CGUIMessageList(const CGUIMessageList&) = delete;
    CGUIMessageList& operator=(const CGUIMessageList&) = delete;

    void OnEvent(IEventSender* sender, const IEventArgs& args) override;
    // Appends the held-back messages to the queue, in order; the scene does
    // it after its update.
    void FlushPending();

    // Null when the queue is empty.
    const CGUIMessage* GetFront() const;
    void RemoveFront();
    // The text of the front message's value at the index; "" when there is
    // no message or no such value.
    std::string GetFrontStringValue(int index) const;

    const Messages& Get(EList list) const { return list == EList::Queue ? m_queue : m_pending; }
    void Clear(EList list);

    // A count, then the messages.
    void Save(EList list, fileimage::CFileImageMaker& maker) const;
    // Appends the image's messages; a count of 0 or below loads nothing. A
    // damaged image fails and leaves the list as it was.
    bool Load(EList list, fileimage::CFileImageAnalyser& reader);

private:
    Messages& Select(EList list) { return list == EList::Queue ? m_queue : m_pending; }
    // A message taken off a list is kept for the next event, up to a few.
    void Recycle(std::unique_ptr<CGUIMessage> message);

    Messages m_queue;
    Messages m_pending;
    // Messages the lists let go of, with the room of their values: most
    // frames send a few events, and the script takes their messages.
    std::vector<std::unique_ptr<CGUIMessage>> m_spare;
};

} // namespace partsengine

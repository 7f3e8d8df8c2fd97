#pragma once

#include "foundation/thread/CriticalSection.h"

#include <deque>
#include <memory>

namespace bridgemessage {

// A message handed across threads; the queue that holds it deletes it.
class CBridgeMessage {
public:
    virtual ~CBridgeMessage() = default;
};

// A first-in, first-out queue that owns its messages; every access holds
// the queue's lock, and messages are deleted while it is held.
class CBridgeMessageQueue {
public:
    CBridgeMessageQueue() = default;
    CBridgeMessageQueue(const CBridgeMessageQueue&) = delete;
    CBridgeMessageQueue& operator=(const CBridgeMessageQueue&) = delete;
    virtual ~CBridgeMessageQueue();

    // Queues the message at the back and takes it over.
    void Push(std::unique_ptr<CBridgeMessage> message);
    // Deletes every queued message, front first.
    void Clear();

private:
    thread::CCriticalSection m_lock;
    std::deque<std::unique_ptr<CBridgeMessage>> m_queue;
};

} // namespace bridgemessage

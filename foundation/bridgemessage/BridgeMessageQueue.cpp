/*
 * Appends and deletes owned messages under one lock, so that a Push and a Clear on different
 * threads do not interleave.
 */
#include "foundation/bridgemessage/BridgeMessageQueue.h"

#include <utility>

namespace bridgemessage {

CBridgeMessageQueue::~CBridgeMessageQueue()
{
    Clear();
}

void CBridgeMessageQueue::Push(std::unique_ptr<CBridgeMessage> message)
{
    thread::CCriticalLock lock(m_lock);
    m_queue.push_back(std::move(message));
}

void CBridgeMessageQueue::Clear()
{
    thread::CCriticalLock lock(m_lock);
    // Popping one at a time deletes the front message first, an order that the deque's own clear
    // does not promise.
    while (!m_queue.empty())
        m_queue.pop_front();
}

} // namespace bridgemessage

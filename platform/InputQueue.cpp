/*
 * Keeps two copies of the keys and of the pointer in step with the message queue. SetKey changes
 * the read copy at once and notes the change in m_unposted; Post moves those notes into the new
 * entry, and Take replays them onto the held copy. The held keys therefore trail the read ones by
 * the changes still queued or unposted.
 */
#include "platform/InputQueue.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

namespace {

void ApplyKey(std::uint8_t (&keys)[256], std::uint8_t key, bool down)
{
    std::uint8_t& state = keys[key];
    // Only a change from up to down flips the toggle, so a repeated press leaves it alone: 0x00
    // pressed gives 0x81, repeated 0x81, released 0x01, pressed again 0x80.
    if (down && !(state & 0x80))
        state ^= 0x01; // the toggle flips on every press
    state = down ? static_cast<std::uint8_t>(state | 0x80) : static_cast<std::uint8_t>(state & ~0x80);
}

} // namespace

void CInputQueue::PlacePointerFromHost(WindowHandle window, int x, int y)
{
    const SPointer told{window, window ? x : m_pointer.x, window ? y : m_pointer.y};
    // A report of the known place returns early and leaves m_pointerFromHost as it was.
    if (told.window == m_pointer.window && told.x == m_pointer.x && told.y == m_pointer.y)
        return;
    m_pointer = told;
    m_pointerFromHost = window != nullptr;
}

void CInputQueue::SetKey(std::uint8_t key, bool down)
{
    ApplyKey(m_keys, key, down);
    m_unposted.push_back({key, down});
}

void CInputQueue::ApplyToHeld(const std::vector<SKeyChange>& changes)
{
    for (const SKeyChange& change : changes)
        ApplyKey(m_heldKeys, change.key, change.down);
}

void CInputQueue::Post(const SMessage& message, bool hostSize)
{
    if (message.window)
        m_queue.push_back({{message, hostSize}, std::move(m_unposted), m_pointer});
    else
        ApplyToHeld(m_unposted);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    m_unposted.clear();
}

void CInputQueue::PostFirst(const SMessage& message)
{
    m_queue.push_front({{message, false}, {}, m_pointer});
}

bool CInputQueue::Take(SQueued& queued)
{
    if (m_queue.empty()) {
        m_heldPointer = m_pointer;
        return false;
    }
    SEntry entry = std::move(m_queue.front());
    m_queue.pop_front();
    ApplyToHeld(entry.keyChanges);
    m_heldPointer = entry.pointer;
    queued = entry.queued;
    return true;
}

void CInputQueue::Forget(WindowHandle window)
{
    std::erase_if(m_queue, [&](const SEntry& entry) {
        if (entry.queued.message.window != window)
            return false;
        ApplyToHeld(entry.keyChanges);
        return true;
    });
    for (SPointer* pointer : {&m_pointer, &m_heldPointer})
        if (pointer->window == window)
            pointer->window = nullptr;
    // Entries that stay may name the window too; Take would bring it back as the held pointer's.
    for (SEntry& entry : m_queue)
        if (entry.pointer.window == window)
            entry.pointer.window = nullptr;
}

void CInputQueue::GetHeldKeys(std::uint8_t (&state)[256]) const
{
    std::memcpy(state, m_heldKeys, sizeof state);
}

void CInputQueue::SetKeys(const std::uint8_t (&state)[256])
{
    std::memcpy(m_keys, state, sizeof m_keys);
    std::memcpy(m_heldKeys, state, sizeof m_heldKeys);
}

} // namespace platform

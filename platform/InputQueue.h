#pragma once

#include "platform/WindowMessages.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace platform {

// Where the pointer is over one of our windows: the window (none when it
// is over none of ours) and the place in its client area.
struct SPointer {
    WindowHandle window = nullptr;
    int x = 0;
    int y = 0;
};

// The window messages made from the host's events, in arrival order, with
// the input each carries. The keys and the pointer are kept twice: as the
// host's events read so far left them, which the messages being made
// follow (their flags, a wheel's place), and as the messages handed out so
// far left them, which the program reads. A press and a release read in one
// go must not cancel each other before the pump has handed out both, and a
// frame that takes a button's message must find the pointer where the
// button went, not where it moved to since.
class CInputQueue {
public:
    struct SQueued {
        SMessage message;
        // A WM_SIZE whose size is the window's when the message is taken.
        bool hostSize = false;
    };

    // The host's events as read.
    void SetKey(std::uint8_t key, bool down);
    bool IsDown(std::uint8_t key) const { return (m_keys[key] & 0x80) != 0; }
    void MovePointer(WindowHandle window, int x, int y)
    {
        m_pointer = {window, x, y};
        m_pointerFromHost = false;
    }
    // The pointer came over the window, or left it for none of ours.
    void PointerEntered(WindowHandle window) { m_pointer.window = window; }
    void PointerLeft(WindowHandle window)
    {
        if (m_pointer.window == window)
            m_pointer.window = nullptr;
    }
    // Where the host says the pointer is (null: over none of ours): a place
    // the events did not leave it at stands until the next move, the
    // events' own place being stale.
    void PlacePointerFromHost(WindowHandle window, int x, int y);
    bool IsPointerFromHost() const { return m_pointerFromHost; }
    const SPointer& GetPointer() const { return m_pointer; }

    // Queues the message with the key changes made since the last one and
    // the pointer as read; without a window to take it the changes count at
    // once.
    void Post(const SMessage& message, bool hostSize = false);
    // Ahead of everything that waits, carrying no key changes.
    void PostFirst(const SMessage& message);
    // Hands out the first message: the keys and the pointer the program
    // reads become those it carries, also when it is the last one: a pump
    // that stops at a button finds the pointer where the button went, though
    // the pointer left the window since (a leave makes no message). False
    // when none waits, the pointer then as read: the next pump takes all.
    bool Take(SQueued& queued);
    // A window goes away: its messages are dropped (their key changes still
    // count), and the pointer over it is over none of ours.
    void Forget(WindowHandle window);

    // As the messages handed out left them.
    const SPointer& GetHeldPointer() const { return m_heldPointer; }
    void GetHeldKeys(std::uint8_t (&state)[256]) const;
    bool IsHeld(int key) const { return key >= 0 && key < 256 && (m_heldKeys[key] & 0x80) != 0; }
    // Sets the keys both as read and as handed out.
    void SetKeys(const std::uint8_t (&state)[256]);

private:
    // A key's new state, taken over by the keys the program reads when the
    // message that carries it is handed out.
    struct SKeyChange {
        std::uint8_t key;
        bool down;
    };
    struct SEntry {
        SQueued queued;
        std::vector<SKeyChange> keyChanges;
        SPointer pointer;
    };

    void ApplyToHeld(const std::vector<SKeyChange>& changes);

    std::deque<SEntry> m_queue;
    std::uint8_t m_keys[256] = {};
    std::uint8_t m_heldKeys[256] = {};
    // Changes of the message being made.
    std::vector<SKeyChange> m_unposted;
    SPointer m_pointer;
    bool m_pointerFromHost = false;
    SPointer m_heldPointer;
};

} // namespace platform

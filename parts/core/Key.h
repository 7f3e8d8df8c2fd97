#pragma once

#include <array>
#include <climits>
#include <vector>

class IKeyState;

namespace partsengine {

// The keys one layer or one part watches, polled once per frame with
// auto-repeat: a held key repeats 500 ms after its press and every 80 ms
// after that, measured by the elapsed times the owner adds.
class CKey {
public:
    static constexpr int kKeyCount = 80;
    static constexpr int kFirstRepeatDelay = 500;
    static constexpr int kRepeatInterval = 80;

    // What one poll found, as virtual-key codes in watch order.
    struct SPoll {
        std::vector<int> pressed;
        std::vector<int> released;
        std::vector<int> held;
        // Held keys that were pressed in this frame or repeat in it.
        std::vector<int> pressedOrRepeated;
    };

    // The watched codes: the three mouse buttons, editing keys, arrows,
    // digits, letters, the numeric pad and F1 to F9.
    static const std::array<int, kKeyCount>& GetWatchedCodes();

    CKey() = default;
    virtual ~CKey() = default;

    void AdvanceClock(int elapsed)
    {
        // A clock that would run past the int range (or backwards) stays
        // where a repeat is due anyway.
        if (elapsed < 0 || m_clock > INT_MAX - elapsed)
            m_clock = INT_MAX;
        else
            m_clock += elapsed;
    }
    // The watched keys' states at one moment, in watch order.
    using SDowns = std::array<bool, kKeyCount>;
    // Reads them from the key state (none down without one, which also
    // answers false while its window is inactive) in one call: a frame's
    // pollers share one read.
    static void ReadDowns(IKeyState* keys, SDowns& downs);
    // A key is down when downs says so. Fills poll afresh.
    void Poll(const SDowns& downs, SPoll& poll);
    // Every key that was down, which are all up afterwards.
    std::vector<int> ReleaseAll();
    void Reset();

private:
    // The clock first: every frame advances it, polls are rarer.
    int m_clock = 0;
    int m_threshold = kFirstRepeatDelay;
    SDowns m_down{};
};

} // namespace partsengine

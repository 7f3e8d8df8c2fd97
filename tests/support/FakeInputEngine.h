#pragma once

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/InputServices.h"
#include "tests/support/FakeMainSystem.h"

#include <set>

namespace testsupport {

// The input engine as a test sets it: the cursor in window pixels, the
// wheel, the window's state and the held keys (virtual-key codes, the
// mouse buttons 1, 2 and 4 among them). Held keys read as up while the
// window is inactive, as the real engine's do.
class CFakeInputEngine : public IInputEngine {
public:
    // Provided by the fake main system while both live.
    explicit CFakeInputEngine(CFakeMainSystem& mainSystem)
    {
        mainSystem.provided.push_back({IID_IInputEngine, static_cast<IInputEngine*>(this)});
    }

    bool IsReady() override { return ready; }
    bool GetCursorPos(int* x, int* y) override
    {
        const bool known = ready && valid;
        *x = known ? cursorX : 0;
        *y = known ? cursorY : 0;
        return known;
    }
    void GetWheel(int* forward, int* backward) override
    {
        *forward = wheelForward;
        *backward = wheelBackward;
    }
    // The notches turned where the test placed them, or else all at the
    // cursor's place.
    void GetWheelTurns(std::vector<SWheelTurn>& turns) override
    {
        turns = ready ? wheelTurns : std::vector<SWheelTurn>();
        if (turns.empty() && ready && valid && (wheelForward != 0 || wheelBackward != 0))
            turns.push_back({cursorX, cursorY, wheelForward, wheelBackward});
    }
    bool IsWindowActive() override { return ready && active; }
    bool IsKeyDown(int virtualKey) override { return IsWindowActive() && held.count(virtualKey) != 0; }
    void ReadKeys(const int* codes, std::size_t count, bool* down) override
    {
        const bool active = IsWindowActive();
        for (std::size_t i = 0; i < count; ++i)
            down[i] = active && held.count(codes[i]) != 0;
    }

    void MoveTo(int x, int y)
    {
        cursorX = x;
        cursorY = y;
    }
    void Hold(int key) { held.insert(key); }
    void Release(int key) { held.erase(key); }

    bool ready = true;
    bool valid = true;
    bool active = true;
    int cursorX = 0;
    int cursorY = 0;
    int wheelForward = 0;
    int wheelBackward = 0;
    std::vector<SWheelTurn> wheelTurns;
    std::set<int> held;
};

} // namespace testsupport

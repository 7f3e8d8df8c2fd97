#pragma once

#include <climits>

class IInputEngine;

namespace partsengine {

// The cursor as the input engine gave it at one moment: window pixels for
// hit tests, view pixels for the events that carry it.
struct SCursorState {
    bool ready = false;
    // The engine gave a position (which implies ready).
    bool valid = false;
    int x = 0;
    int y = 0;
    int viewX = 0;
    int viewY = 0;
};

// The main system's input engine; null while there is none.
IInputEngine* FindInputEngine();
// Reads the cursor once; (0, 0) and not ready without an engine.
SCursorState ReadCursorState(IInputEngine* engine);
// Whether a button read as released now was let go where the engine puts
// the pointer, on or off the view: not while the window is inactive, whose
// buttons read as released wherever the pointer is.
bool IsReleaseAtPointer(IInputEngine* engine);

// The input clocks that add up elapsed milliseconds stop at the ends of
// the int range instead of wrapping.
inline int AddElapsed(int clock, int elapsed)
{
    const long long sum = static_cast<long long>(clock) + elapsed;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

} // namespace partsengine

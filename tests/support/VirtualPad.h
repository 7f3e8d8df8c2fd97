#pragma once

#include <SDL_joystick.h>

namespace testsupport {

// A pad attached through SDL's virtual joystick for the test's life.
class CVirtualPad {
public:
    CVirtualPad();
    ~CVirtualPad();
    CVirtualPad(const CVirtualPad&) = delete;
    CVirtualPad& operator=(const CVirtualPad&) = delete;

    void SetAxis(int axis, int value);
    void SetButton(int button, bool down);

    bool started = false;
    int index = -1;
    SDL_Joystick* joystick = nullptr;
};

} // namespace testsupport

#pragma once

#include <SDL.h>

namespace testsupport {

// A pad attached through SDL's virtual joystick for the test's life.
class CVirtualPad {
public:
    CVirtualPad()
    {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        index = started ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0)
                        : -1;
        joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        // Every axis at its centre.
        for (int axis = 0; joystick && axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
            SetAxis(axis, 0);
    }
    ~CVirtualPad()
    {
        if (joystick)
            SDL_JoystickClose(joystick);
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        if (started)
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    CVirtualPad(const CVirtualPad&) = delete;
    CVirtualPad& operator=(const CVirtualPad&) = delete;

    void SetAxis(int axis, int value) { SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value)); }
    void SetButton(int button, bool down) { SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0); }

    bool started = false;
    int index = -1;
    SDL_Joystick* joystick = nullptr;
};

} // namespace testsupport

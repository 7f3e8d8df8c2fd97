/*
 * Attaches a virtual game controller to SDL and opens it, each step only if the one before
 * succeeded. The destructor undoes just the steps that succeeded, in reverse order, so the device
 * is closed before it is detached.
 */
#include "tests/support/VirtualPad.h"

#include <SDL.h>

namespace testsupport {

CVirtualPad::CVirtualPad()
{
    // Without this SDL drops joystick input while no window of the program has the focus.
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

CVirtualPad::~CVirtualPad()
{
    if (joystick)
        SDL_JoystickClose(joystick);
    if (index >= 0)
        SDL_JoystickDetachVirtual(index);
    if (started)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// SDL applies the new value at its next joystick update, not at once.
void CVirtualPad::SetAxis(int axis, int value)
{
    SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
}

void CVirtualPad::SetButton(int button, bool down)
{
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
}

} // namespace testsupport

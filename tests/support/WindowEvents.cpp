/*
 * Builds SDL events by hand and puts them on SDL's queue. Each event starts zeroed and gets only
 * the fields set here, so the others read as 0; SDL copies it, so a local variable is enough.
 */
#include "tests/support/WindowEvents.h"

#include <SDL_events.h>
#include <SDL_mouse.h>

namespace testsupport {

void PushKey(SDL_Scancode scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // The key code stays 0, so only readers of the scancode recognise the key.
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

void PushMotion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void PushButton(bool down)
{
    int x = 0;
    int y = 0;
    // A pushed motion event does not change this state, so PushMotion does not move the place of
    // the press.
    SDL_GetMouseState(&x, &y);
    PushButtonAt(x, y, down);
}

void PushButtonAt(int x, int y, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void PushWheel(float notches, Uint32 windowId)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = windowId;
    // The whole-number y stays 0; a reader must use preciseY.
    event.wheel.preciseY = notches;
    SDL_PushEvent(&event);
}

void PushClose()
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
}

void PushText(const char* text, Uint32 windowId)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = windowId;
    // Text longer than the event's array is cut to fit, with its terminator kept.
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    SDL_PushEvent(&event);
}

void PushEditing(const char* text, Uint32 windowId)
{
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    event.edit.windowID = windowId;
    SDL_strlcpy(event.edit.text, text, sizeof event.edit.text);
    SDL_PushEvent(&event);
}

} // namespace testsupport

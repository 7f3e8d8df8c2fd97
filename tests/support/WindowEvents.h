#pragma once

#include <SDL_scancode.h>
#include <SDL_stdinc.h>

// Input as the desktop would deliver it to the main window: each call puts
// one SDL event on the queue that the window's pump reads.
namespace testsupport {

void PushKey(SDL_Scancode scancode, bool down);
void PushMotion(int x, int y);
// The left button where SDL has the pointer, as a real press carries it.
void PushButton(bool down);
// The left button at a point of the window.
void PushButtonAt(int x, int y, bool down);
// Toward the player is negative; the window by its SDL id (0: the first
// window made).
void PushWheel(float notches, Uint32 windowId = 0);
// The title bar's close button.
void PushClose();
// Text the input method committed, and its composition as it changes (an
// empty one ends it); UTF-8, to the window by its SDL id as above.
void PushText(const char* text, Uint32 windowId = 0);
void PushEditing(const char* text, Uint32 windowId = 0);

} // namespace testsupport

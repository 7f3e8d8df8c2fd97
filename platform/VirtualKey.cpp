/*
 * Turns SDL key positions into Windows virtual-key codes in two steps. TranslateKey first asks for
 * the code of the scancode, left and right modifiers apart, and drops the event when that is 0. It
 * then folds the two sides into the shared code, which the key message carries while the key state
 * records both. The functions are plain lookups that keep no state, so neither the host's layout
 * nor Num Lock changes a result.
 */
#include "platform/VirtualKey.h"

#include "platform/WindowMessages.h"

#include <SDL.h>

namespace platform {

std::uint8_t ScancodeToVirtualKey(int scancode)
{
    // Letters run in a row in both numberings, so the offset carries over: two past A gives 'C',
    // 0x43.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<std::uint8_t>('A' + (scancode - SDL_SCANCODE_A));
    // SDL puts 0 after 9, while '0' comes before '1', so the zeros of the main row and the keypad
    // have cases of their own below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<std::uint8_t>('1' + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<std::uint8_t>(vk::F1 + (scancode - SDL_SCANCODE_F1));
    // SDL's F13 does not follow its F12, though the virtual keys run on: F13 gives vk::F1 + 12.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return static_cast<std::uint8_t>(vk::F1 + 12 + (scancode - SDL_SCANCODE_F13));
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<std::uint8_t>(vk::Numpad0 + 1 + (scancode - SDL_SCANCODE_KP_1));
    switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return vk::Numpad0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return vk::Return;
    case SDL_SCANCODE_ESCAPE: return vk::Escape;
    case SDL_SCANCODE_BACKSPACE: return vk::Back;
    case SDL_SCANCODE_TAB: return vk::Tab;
    case SDL_SCANCODE_SPACE: return vk::Space;
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_BACKSLASH: return 0xDC;
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    case SDL_SCANCODE_CAPSLOCK: return vk::Capital;
    case SDL_SCANCODE_PRINTSCREEN: return vk::Snapshot;
    case SDL_SCANCODE_SCROLLLOCK: return vk::Scroll;
    case SDL_SCANCODE_PAUSE: return vk::Pause;
    case SDL_SCANCODE_INSERT: return vk::Insert;
    case SDL_SCANCODE_HOME: return vk::Home;
    case SDL_SCANCODE_PAGEUP: return vk::Prior;
    case SDL_SCANCODE_DELETE: return vk::Delete;
    case SDL_SCANCODE_END: return vk::End;
    case SDL_SCANCODE_PAGEDOWN: return vk::Next;
    case SDL_SCANCODE_RIGHT: return vk::Right;
    case SDL_SCANCODE_LEFT: return vk::Left;
    case SDL_SCANCODE_DOWN: return vk::Down;
    case SDL_SCANCODE_UP: return vk::Up;
    case SDL_SCANCODE_NUMLOCKCLEAR: return vk::NumLock;
    case SDL_SCANCODE_KP_DIVIDE: return vk::Divide;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::Multiply;
    case SDL_SCANCODE_KP_MINUS: return vk::Subtract;
    case SDL_SCANCODE_KP_PLUS: return vk::Add;
    case SDL_SCANCODE_KP_PERIOD: return vk::Decimal;
    case SDL_SCANCODE_APPLICATION: return 0x5D;
    case SDL_SCANCODE_LGUI: return 0x5B;
    case SDL_SCANCODE_RGUI: return 0x5C;
    // TranslateKey finds the right-hand key's state at the left code plus one, so each pair must
    // stay adjacent.
    case SDL_SCANCODE_LCTRL: return vk::LControl;
    case SDL_SCANCODE_RCTRL: return vk::RControl;
    case SDL_SCANCODE_LSHIFT: return vk::LShift;
    case SDL_SCANCODE_RSHIFT: return vk::RShift;
    case SDL_SCANCODE_LALT: return vk::LMenu;
    case SDL_SCANCODE_RALT: return vk::RMenu;
    case SDL_SCANCODE_INTERNATIONAL1: return 0xE2; // the backslash-underscore key
    // The same code as the backslash position; only the scancode bits in the message's lParam tell
    // the two apart.
    case SDL_SCANCODE_INTERNATIONAL3: return 0xDC; // the yen key
    default: return 0;
    }
}

std::uint8_t SharedVirtualKey(std::uint8_t key)
{
    // TranslateKey knows a two-sided key by a result that differs from its argument.
    switch (key) {
    case vk::LShift:
    case vk::RShift: return vk::Shift;
    case vk::LControl:
    case vk::RControl: return vk::Control;
    case vk::LMenu:
    case vk::RMenu: return vk::Menu;
    default: return key;
    }
}

} // namespace platform

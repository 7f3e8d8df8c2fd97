/*
 * Turns a key-down message into a command: the modifiers held are gathered into a mask, and the
 * first table entry with the same key and mask is sent to the window.
 */
#include "platform/Accelerator.h"

#include "platform/Window.h"

namespace platform {

bool TranslateAccelerator(WindowHandle window, std::span<const SAccelerator> table, const SMessage& message)
{
    if (message.message != wm::KeyDown && message.message != wm::SysKeyDown)
        return false;
    std::uint8_t keys[256];
    GetKeyboardState(keys);
    std::uint8_t held = 0;
    if (keys[vk::Shift] & 0x80)
        held |= SAccelerator::kShift;
    if (keys[vk::Control] & 0x80)
        held |= SAccelerator::kControl;
    if (keys[vk::Menu] & 0x80)
        held |= SAccelerator::kAlt;
    // The masks must be equal: with Shift and Control held, held is 0x0C, and an entry for Control
    // alone (0x08) does not match.
    for (const SAccelerator& entry : table) {
        if (entry.key == message.wParam && entry.modifiers == held) {
            SendWindowMessage(window, wm::Command, MakeWParam(entry.command, 1), 0);
            return true;
        }
    }
    return false;
}

} // namespace platform

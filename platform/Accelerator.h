#pragma once

#include "platform/WindowMessages.h"

#include <cstdint>
#include <span>

namespace platform {

// One keyboard shortcut of an accelerator table: a virtual key with the
// modifiers that must be held (and no others of the three).
struct SAccelerator {
    enum : std::uint8_t { kShift = 0x04, kControl = 0x08, kAlt = 0x10 };
    std::uint8_t modifiers = 0;
    std::uint8_t key = 0;
    std::uint16_t command = 0;
};

// For a key-down message that matches an entry: sends WM_COMMAND with the
// entry's command in the low word and 1 in the high word to the window and
// answers true. Other messages are left alone.
bool TranslateAccelerator(WindowHandle window, std::span<const SAccelerator> table, const SMessage& message);

} // namespace platform

#pragma once

#include <cstdint>

namespace platform {

// The virtual-key code of an SDL scancode (by key position, as on a US
// keyboard); 0 for keys that have none. Both Shift, Ctrl and Alt keys give
// their left or right code; the key messages carry the shared one.
std::uint8_t ScancodeToVirtualKey(int scancode);

// VK_SHIFT for VK_LSHIFT and VK_RSHIFT, and so on; other codes unchanged.
std::uint8_t SharedVirtualKey(std::uint8_t key);

} // namespace platform

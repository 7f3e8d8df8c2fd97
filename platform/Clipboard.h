#pragma once

#include <string>
#include <string_view>

// The system clipboard's text, in code page 932. On a screen it is SDL's
// clipboard, which needs the video subsystem started; without a screen it is
// the headless stand-in's (platform/Headless.h).
namespace platform {

// False when the clipboard could not be written.
bool SetClipboardText(std::string_view text);

// Empty when the clipboard holds no text or cannot be read.
std::string GetClipboardText();

} // namespace platform

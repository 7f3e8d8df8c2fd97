#pragma once

#include <string>

namespace platform {

// Hands a web address or a document (host text, UTF-8) to the desktop's
// opener, "xdg-open" found on PATH. It gets the target as its one argument
// through an argument vector, so nothing in the text ever reaches a shell;
// a target that begins with '-' would be read as an option and is refused.
// The opener is not waited for. False when refused or it cannot be started.
bool OpenWithDesktop(const std::string& target);

} // namespace platform

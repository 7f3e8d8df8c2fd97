#pragma once

#include <string>
#include <string_view>

namespace platform {

// A name of a system-wide object (mutex, shared memory) made safe as one
// host file name: letters, digits, '.', '_' and '-' stay, every other byte
// becomes %XX. Different names stay different.
std::string EscapeObjectName(std::string_view name);

} // namespace platform

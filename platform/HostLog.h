#pragma once

#include <string>

// What the platform layer has to say that no box or message carries (a box
// or a menu that could not be shown): the engine's log takes it once the
// host has named its writer; before that it goes to standard error.
namespace platform {

using HostLogWriter = void (*)(const std::string& line);

void SetHostLogWriter(HostLogWriter writer);
// One line, code page 932, without its line end.
void WriteHostLogLine(const std::string& line);

} // namespace platform

#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts a program (a host path, or a name found on PATH) with its
// arguments as an argument vector: nothing in them ever reaches a shell.
// The program is not waited for, but its exit is collected. False when it
// cannot be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace platform

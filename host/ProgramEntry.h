#pragma once

#include <string>

namespace host {

// The program's front door, run once per process with the command line
// (code page 932): chooses the start folder, lets a patch hook in the start
// folder take over, or brings the engine up, runs it and takes it down.
// The exit code; 0 after a failed start-up, which has been shown.
int RunProgram(const std::string& commandLine);

// The folder the game starts from: the current folder, or the program's
// own when only that one holds the start ini (the current folder then
// moves there). Engine form, no trailing backslash.
std::string ChooseStartFolder();

} // namespace host

#pragma once

#include <string>

namespace host {

// The exit statuses of the program (a patch hook that takes over gives its
// own): 0 for a normal end (the script's exit, the window closed).
// A start-up that failed (the start ini unreadable, the debug information
// damaged, the code file missing or damaged, another instance running,
// and the like; also a reload that could not start the game again).
constexpr int kExitStartFailed = 1;
// The run ended with the script stopped by an error (its report shown, or
// printed under the switch "C"); with no display the program ends by itself
// once the script has stopped.
constexpr int kExitScriptError = 2;

// The program's front door, run once per process with the command line
// (code page 932): chooses the start folder, lets a patch hook in the start
// folder take over, or brings the engine up, runs it and takes it down.
// The exit status above; every status but 0 comes with one line on
// standard error ("merel: " and the reason).
int RunProgram(const std::string& commandLine);

// The folder the game starts from: the current folder, or the program's
// own when only that one holds the start ini (the current folder then
// moves there). Engine form, no trailing backslash.
std::string ChooseStartFolder();

} // namespace host

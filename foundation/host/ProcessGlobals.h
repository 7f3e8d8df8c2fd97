#pragma once

#include <string>
#include <string_view>

class IMainSystem;

// Process-wide values that the host sets during start-up and the lower
// subsystems read. They are written on the start-up thread before any worker
// exists, so they carry no lock.
namespace host {

// Null before the main system exists and after it is gone.
IMainSystem* GetMainSystem();
void SetMainSystem(IMainSystem* mainSystem);

// The folder the game runs from (code page 932, as the program entry found
// it); empty until the entry sets it once.
const std::string& GetStartFolder();
void SetStartFolder(std::string folder);

// The save root followed by the start ini's save folder name and a
// backslash; empty until the main system sets it. A save file is named by
// this path followed by the file name.
const std::string& GetSaveFolderPath();
void SetSaveFolderPath(std::string path);

// path becomes the save folder path followed by name. False before the save
// folder is set, and for a name that would lead out of it (rooted, with a
// drive letter or with a ".." component): names come from scripts, and a
// save, copy or delete must never reach a file elsewhere. Sub-folder parts
// are allowed.
bool MakeSaveFilePath(std::string_view name, std::string& path);

// A fixed text of 37 lower-case letters and digits that the program entry
// hands to the patch hook and scripts may ask for; empty until then.
const std::string& GetStartToken();
void SetStartToken(std::string token);

// True when the command line carried the switch "C": the log then copies
// every text to standard output.
bool IsConsoleOutput();
void SetConsoleOutput(bool on);

} // namespace host

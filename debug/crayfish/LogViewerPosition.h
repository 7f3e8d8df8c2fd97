#pragma once

#include <cstdint>
#include <string>

// "LogViewerWindowPos.sav" in the folder the script gave the log viewer:
// the window's rectangle when it last closed, in 24 bytes (the tag "CFL"
// with its NUL, version 0, then left, top, width and height as int32).
namespace crayfish {

inline constexpr const char* kPositionFileName = "LogViewerWindowPos.sav";
// Four words and a header: a file of more than this is damaged.
inline constexpr std::uint32_t kMaxPositionFileBytes = 4096;

struct SWindowPosition {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The file's path: the folder, a backslash unless it ends in one, the name.
std::string MakePositionPath(const std::string& folder);

// False for an empty folder, a file that cannot be read, a wrong tag or
// version, a value missing, and a rectangle the window cannot open at: a
// width or height below 1, or no part of it on the screen (a damaged file,
// or a larger screen before).
bool LoadLogViewerPosition(const std::string& folder, SWindowPosition& position);
// Replaces the file whole or leaves it; false for an empty folder.
bool SaveLogViewerPosition(const std::string& folder, const SWindowPosition& position);

} // namespace crayfish

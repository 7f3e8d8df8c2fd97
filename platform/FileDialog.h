#pragma once

#include "platform/WindowHandle.h"

#include <string>
#include <vector>

// The desktop's file and folder choosers: "zenity", or "kdialog" where
// there is no zenity, started with an argument vector (never a shell) and
// waited for. Texts and paths are engine text (code page 932, '\'). Without
// a screen the headless stand-in answers (platform/Headless.h).
namespace platform {

enum class EFileDialogKind { Open, Save, Folder };

// One filter: a description and patterns separated by ';' ("*.bmp;*.jpg").
struct SFileFilter {
    std::string description;
    std::string pattern;
};

struct SFileDialog {
    EFileDialogKind kind = EFileDialogKind::Open;
    WindowHandle owner = nullptr;
    // Empty: the program's own title.
    std::string title;
    // The folder to start in and the name to offer; either may be empty.
    std::string folder;
    std::string fileName;
    std::vector<SFileFilter> filters;
    // The 1-based filter selected when the dialog opens.
    int initialFilter = 1;
    // Save: ask before an existing file is replaced.
    bool confirmOverwrite = false;
};

enum class EFileDialogResult {
    Chosen,
    Cancelled, // also a choice whose name code page 932 cannot hold
    NoProgram, // neither chooser could be started
};

// The programs tried, in order, for the notice that none could be started.
inline constexpr const char* kFileDialogPrograms[] = {"zenity", "kdialog"};

// On Chosen, path is the engine path and filterIndex the 1-based number of
// the first filter with a pattern that matches the chosen name (ASCII case
// ignored), 0 when none does.
EFileDialogResult ShowFileDialog(const SFileDialog& dialog, std::string& path, int& filterIndex);

// The filter rule above on its own.
int FindMatchingFilter(const std::vector<SFileFilter>& filters, const std::string& path);

} // namespace platform

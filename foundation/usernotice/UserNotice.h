#pragma once

#include "platform/WindowHandle.h"

#include <initializer_list>
#include <string>
#include <string_view>

// The engine's one way of telling the user something. In no-boxes mode
// (switch "C") nothing is shown: the text goes to the log between banner
// lines and the answer is OK, so that the engine can run unattended.
namespace usernotice {

// Set by the host while it parses the command line, before any box.
void SetNoBoxes(bool noBoxes);
bool IsNoBoxes();

// The main window, as soon as it exists; null before that.
void SetOwnerWindow(platform::WindowHandle owner);
platform::WindowHandle GetOwnerWindow();

// The game name from the start ini; empty before it has been read.
void SetCaption(std::string caption);
const std::string& GetCaption();

// An OK box, kept on top and brought to the front. Always false, so that a
// failing operation can report and fail in one step.
bool Error(const std::string& text);

// The same box with OK and cancel: 1 for OK, 2 for cancel, 0 when no box
// could be shown; 1 in no-boxes mode.
int ErrorOkCancel(const std::string& text);

// A question box with yes and no, captioned by the asking window's title.
// True for yes; yes in no-boxes mode, so that nothing waits for a user.
bool AskYesNo(const std::string& text, const std::string& caption);

// The same question, telling a box that could not be shown (the host's
// box failed to launch) from a "no": a caller whose "no" would keep the
// player stuck can go ahead then. Yes in no-boxes mode.
enum class EAnswer { Yes, No, NotShown };
EAnswer Ask(const std::string& text, const std::string& caption);

// A plain OK box, neither on top nor brought to the front.
void ShowMessage(const std::string& text);

// What no-boxes mode writes in place of a box: the source's opening banner,
// the lines, and its closing banner, each as one log line.
void LogInsteadOfBox(std::string_view source, std::initializer_list<std::string_view> lines);

// Where a box or dialog could not be shown (the host's box failed to
// launch), its text goes to the log at once, with word that the player saw
// nothing.
void LogNotShown(std::initializer_list<std::string_view> lines);

} // namespace usernotice

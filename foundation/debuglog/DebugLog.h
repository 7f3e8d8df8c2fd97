#pragma once

#include <string>

class IOutputLog;

// The developer log of the whole engine. A text (code page 932) goes, in
// this order, to standard error (a line of its own there, as a debugger
// shows it), to standard output when the switch "C" was given, to the
// outside development environment when the switch "H" named one, and to
// the log-viewer plug-in when one is loaded; the last two get it unchanged.
// No output depends on another's success, and the log never shows a box.
void WriteDebugLog(const std::string& text);

// The text to the outside development environment the switch "H" named
// (debuglog::CIDELogRelay): nothing without one, and texts written before
// the main window's link serves wait for it.
void SendLogToIDE(const std::string& text);

// WriteDebugLog of the text followed by "\n".
void WriteDebugLogLine(const std::string& text);

namespace debuglog {

// The log viewer's output, looked up through the main system until it is
// found and then kept with one reference; null while there is none. The
// output-log script library writes through the same one.
IOutputLog* GetOutputLog();

// Drops the kept reference, so that the next write looks the plug-in up
// again. The main system calls it whenever it destroys its components.
void ReleaseOutputLog();

} // namespace debuglog

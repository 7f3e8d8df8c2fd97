#pragma once

#include <string>

// The 3-D engine's one error report. Errors raised while a layer builds or
// draws, and every error raised on the worker thread, wait in a queue and
// are shown together later, so that a frame never stops for a box and a
// worker never shows one.
namespace sealengine {

// Shows the text at once when the immediate display is on and the caller
// is the main thread; otherwise queues it. Always false, so that a caller
// can report and fail in one step. Any thread.
bool ReportError(const std::string& text);

// Shows every queued text in one box, oldest first, one a line, and
// empties the queue; nothing when it is empty. Main thread.
void ShowPendingErrors();

// The layer scene turns the immediate display off around its build and
// draw. On at program start.
void SetImmediateErrorDisplay(bool on);
bool IsImmediateErrorDisplay();

// The layer scene records the thread that creates it: layers are made on
// the script's thread.
void SetMainThreadToCurrent();

} // namespace sealengine

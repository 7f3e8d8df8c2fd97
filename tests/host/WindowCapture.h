#pragma once

#include "tests/host/GameProcess.h"

#include <array>
#include <chrono>
#include <functional>
#include <string>

namespace hosttest {

// An xwd capture of 32-bit pixels; no pixels when the file is not one.
SBitmap ReadXwd(const std::string& path);

// The window's picture on the X display (":n"), taken with xwd (its path)
// into the file at path every 100 ms until it has the size and passes the
// check; the last one taken when that does not come within the time (a
// sanitized game on a small, busy machine takes seconds a frame at a
// screen's size).
SBitmap CaptureWindowWhen(const std::string& xwd, const std::string& display, const std::string& window,
                          const std::string& path, int width, int height,
                          const std::function<bool(const SBitmap&)>& ok,
                          std::chrono::seconds within = std::chrono::seconds(60));

// Where a view of viewWidth x viewHeight shows whole in a client area of
// width x height, letterboxed and centred as the main view shows it: the
// rectangle (left, top, right, bottom) of the view's own (left, top, right,
// bottom).
std::array<int, 4> ShownInClient(const std::array<int, 4>& inView, int viewWidth, int viewHeight, int width,
                                 int height);

} // namespace hosttest

#pragma once

namespace platform {

// An opaque window handle. The window layer decides what stands behind it;
// everything else only stores, compares and passes it on. Null is no window.
struct SWindow;
using WindowHandle = SWindow*;

} // namespace platform

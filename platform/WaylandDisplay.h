#pragma once

#include <string>

// The Wayland display SDL's wayland driver connects to, found as the
// client library finds it, without loading that library.
namespace platform {

// WAYLAND_DISPLAY, or "wayland-0" where it is unset or empty.
std::string GetWaylandDisplayName();

// Whether a compositor listens on that display: its socket, a path of its
// own or one in XDG_RUNTIME_DIR, takes a connection.
bool CanReachWaylandDisplay();

} // namespace platform

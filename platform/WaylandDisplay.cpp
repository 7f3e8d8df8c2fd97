/*
 * Finds the compositor's socket from the environment and makes a brief connection to it, so that a
 * failed start of the wayland driver can be blamed on a missing display.
 */
#include "platform/WaylandDisplay.h"

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

std::string GetWaylandDisplayName()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

bool CanReachWaylandDisplay()
{
    std::string path = GetWaylandDisplayName();
    // The name is never empty here; "wayland-0" under "/run/user/1000" becomes
    // "/run/user/1000/wayland-0".
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too, so a path as long as the array is refused.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const bool reached = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return reached;
}

} // namespace platform

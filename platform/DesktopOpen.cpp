#include "platform/DesktopOpen.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {

namespace {

constexpr const char* kOpener = "xdg-open";

} // namespace

bool OpenWithDesktop(const std::string& target)
{
    if (target.empty() || target.front() == '-')
        return false;
    std::string program(kOpener);
    std::string argument(target);
    char* const argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = -1;
    if (::posix_spawnp(&child, kOpener, nullptr, nullptr, argv, environ) != 0)
        return false;
    // Some openers stay until the page is closed; the game does not wait
    // for them, but their exit must still be collected.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace platform

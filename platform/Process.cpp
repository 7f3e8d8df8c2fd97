#include "platform/Process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

// The state letter of /proc/<pid>/stat: "pid (name) S ...". The name may
// hold spaces and parentheses, so the letter follows the last ')'.
char ReadStateLetter(pid_t pid)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* file = std::fopen(path, "r");
    if (!file)
        return 0;
    char line[512];
    const std::size_t got = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[got] = '\0';
    const char* close = std::strrchr(line, ')');
    if (!close || close[1] != ' ')
        return 0;
    return close[2];
}

} // namespace

EProcessStatus QueryProcessStatus(std::uint32_t processId)
{
    if (processId == 0 || processId > static_cast<std::uint32_t>(INT_MAX))
        return EProcessStatus::NotFound;
    const auto pid = static_cast<pid_t>(processId);
    if (pid == getpid())
        return EProcessStatus::NotFound;

    if (kill(pid, 0) != 0) {
        if (errno == ESRCH)
            return EProcessStatus::NotFound;
        if (errno != EPERM)
            return EProcessStatus::Unknown;
    }
    // kill() still answers for a zombie: it has ended, only its parent has
    // not collected it.
    const char state = ReadStateLetter(pid);
    if (state == 'Z' || state == 'X')
        return EProcessStatus::Exited;
    return EProcessStatus::Running;
}

} // namespace platform

#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Runs body (returning an int) in a second process and gives its exit code,
// or -1 when it did not exit normally. The child never returns into the
// test framework.
template <class Body>
int RunInChildProcess(Body body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    if (child < 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport

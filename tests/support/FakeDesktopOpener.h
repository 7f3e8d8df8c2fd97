#pragma once

#include "tests/support/TempFolder.h"

#include <string>
#include <vector>

namespace testsupport {

// A shell script at the host path that records the arguments of each run in
// a file of its own folder.
void WriteRecordingStub(const std::string& hostPath);
// The argument lists of the finished runs of the stubs in the folder, once
// there are at least `count` of them or the time is up.
std::vector<std::vector<std::string>> WaitForStubRuns(const std::string& folder, std::size_t count, int timeoutMs);

// An "xdg-open" (or another program) of the test's own, first on PATH
// while this object lives. Each run records the arguments it was given,
// one per line.
class CFakeDesktopOpener {
public:
    explicit CFakeDesktopOpener(const std::string& program = "xdg-open");
    ~CFakeDesktopOpener();
    CFakeDesktopOpener(const CFakeDesktopOpener&) = delete;
    CFakeDesktopOpener& operator=(const CFakeDesktopOpener&) = delete;

    // The argument lists of the finished runs, once there are at least
    // `count` of them or the time is up.
    std::vector<std::vector<std::string>> WaitForRuns(std::size_t count, int timeoutMs = 10000) const
    {
        return WaitForStubRuns(m_folder.Host(), count, timeoutMs);
    }
    // The folder the stub lies in, as a host path.
    const std::string& Folder() const { return m_folder.Host(); }

private:
    CTempFolder m_folder;
    std::string m_oldPath;
    bool m_hadPath = false;
};

} // namespace testsupport

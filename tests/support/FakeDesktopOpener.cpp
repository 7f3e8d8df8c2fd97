/*
 * Puts a stub script in front of the real programs on PATH and reads back what it was called with.
 * The constructor writes the stub and changes PATH, and the destructor puts PATH back. Stub
 * processes and the test share only the folder, where each finished run leaves one file, so
 * waiting means scanning that folder repeatedly.
 */
#include "tests/support/FakeDesktopOpener.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace testsupport {

namespace {

// Written under a temporary name and renamed, so that a reader never sees
// half a run.
constexpr const char* kScript = "#!/bin/sh\n"
                                "out=\"$(dirname \"$0\")/run-$$\"\n"
                                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
                                "mv \"$out.part\" \"$out\"\n";

} // namespace

void WriteRecordingStub(const std::string& hostPath)
{
    std::ofstream(hostPath, std::ios::binary) << kScript;
    ::chmod(hostPath.c_str(), 0755);
}

CFakeDesktopOpener::CFakeDesktopOpener(const std::string& program)
{
    WriteRecordingStub(m_folder.HostPath(program));
    const char* path = std::getenv("PATH");
    // An unset PATH is told apart from an empty one so that the destructor can unset it again. The
    // value is copied because setenv may invalidate the pointer from getenv.
    m_hadPath = path != nullptr;
    m_oldPath = path ? path : "";
    ::setenv("PATH", (m_folder.Host() + (m_hadPath ? ":" + m_oldPath : "")).c_str(), 1);
}

CFakeDesktopOpener::~CFakeDesktopOpener()
{
    if (m_hadPath)
        ::setenv("PATH", m_oldPath.c_str(), 1);
    else
        ::unsetenv("PATH");
}

std::vector<std::vector<std::string>> WaitForStubRuns(const std::string& folder, std::size_t count, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::vector<std::string>> runs;
    for (;;) {
        // Each scan starts afresh, or runs found earlier would be added twice. Directory order is
        // unspecified, so the runs are not in order of time.
        runs.clear();
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("run-", 0) != 0 || name.ends_with(".part"))
                continue;
            std::ifstream file(entry.path());
            std::vector<std::string> arguments;
            for (std::string line; std::getline(file, line);)
                arguments.push_back(line);
            runs.push_back(std::move(arguments));
        }
        // Checked after the scan, so even a timeout of 0 looks once; at the deadline the result
        // may hold fewer than `count` runs.
        if (runs.size() >= count || std::chrono::steady_clock::now() >= deadline)
            return runs;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace testsupport

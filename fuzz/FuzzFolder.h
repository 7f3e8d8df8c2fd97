#pragma once

#include "foundation/host/ProcessGlobals.h"
#include "platform/HostPath.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A private folder (<pid> in /dev/shm/merel-fuzz where memory-backed
// files are offered, else in scratch beside the fuzz programs) that serves as both the game folder and the save folder of a fuzz run.
// Each input is written into it as a file and read back through the engine.
// libFuzzer may end the process without running exit handlers, so each run
// first removes the folders of runs that are no longer alive.
namespace fuzzsupport {

inline void RemoveDeadRunFolders(const std::filesystem::path& scratch)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(scratch, error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9)
            continue;
        if (::kill(static_cast<pid_t>(std::stol(name)), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), error);
    }
}

inline const std::string& HostFolder()
{
    // Never destroyed: the clean-up at exit still needs it.
    static const std::string& folder = *[] {
        std::error_code error;
        // Saves are flushed to disk; in memory that costs nothing.
        const std::filesystem::path scratch =
            std::filesystem::is_directory("/dev/shm", error)
                ? std::filesystem::path("/dev/shm/merel-fuzz")
                : std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "scratch";
        RemoveDeadRunFolders(scratch);
        const std::filesystem::path own = scratch / std::to_string(::getpid());
        std::filesystem::create_directories(own, error);
        if (error)
            std::abort();
        const std::string engine = platform::ToEnginePath(own.string());
        host::SetStartFolder(engine);
        host::SetSaveFolderPath(engine + "\\");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(HostFolder(), ignored);
        });
        return new std::string(own.string());
    }();
    return folder;
}

template <class Bytes>
void WriteInput(const std::string& name, const Bytes& bytes)
{
    std::ofstream file(HostFolder() + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace fuzzsupport

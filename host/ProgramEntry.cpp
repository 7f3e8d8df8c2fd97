#include "host/ProgramEntry.h"

#include "foundation/filesystem/Directory.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/win32only/MerelRunPatch.h"
#include "host/mainsystem/MainSystem.h"
#include "foundation/debuglog/DebugLog.h"
#include "platform/HostFolders.h"
#include "platform/HostLog.h"
#include "platform/HostPath.h"
#include "platform/SharedLibrary.h"
#include "platform/TextCodec.h"

#include <cstdio>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr const char* kStartIni = "MerelStart.ini";
// Our own; nothing compares it, it only travels.
constexpr const char* kStartToken = "m3r3lst4rtt0k3nq8z2w6x1c9v5b7n4k0p2a7";
// How the window is first shown, as a patch hook expects to be told.
constexpr int kShowDefault = 10;

bool IsHostFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The one line on standard error that tells why the program ends as it
// does (engine text in, the host's UTF-8 out); the status.
int TellExit(int status, const std::string& reason)
{
    std::string line = platform::Cp932ToUtf8(reason);
    for (char& c : line) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    std::fprintf(stderr, "merel: %s\n", line.c_str());
    std::fflush(stderr);
    return status;
}

std::string CurrentFolder()
{
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string();
}

} // namespace

std::string ChooseStartFolder()
{
    std::string folder = CurrentFolder();
    if (!IsHostFile(folder + "/" + kStartIni)) {
        const std::string program = platform::GetExecutablePath();
        const std::string programFolder = program.substr(0, program.find_last_of('/'));
        if (!programFolder.empty() && IsHostFile(programFolder + "/" + kStartIni) && ::chdir(programFolder.c_str()) == 0)
            folder = programFolder;
    }
    std::string engine = platform::ToEnginePath(folder);
    if (engine.size() > 1 && engine.back() == '\\')
        engine.pop_back();
    return engine;
}

int RunProgram(const std::string& commandLine)
{
    static_assert(std::char_traits<char>::length(kStartToken) == 37);
    SetStartToken(kStartToken);
    SetStartFolder(ChooseStartFolder());

    const win32only::CMerelRunPatch patch;
    if (filesystem::GetEntryKind(platform::ToSharedObjectName(patch.GetPath())) == filesystem::EEntryKind::File)
        return patch.Run(nullptr, nullptr, commandLine.c_str(), kShowDefault, GetStartToken());

    // What the platform layer has to say goes to the engine's log.
    platform::SetHostLogWriter(&WriteDebugLogLine);
    mainsystem::CMainSystem mainSystem(nullptr);
    if (!mainSystem.Initialize(commandLine)) {
        mainSystem.Shutdown();
        return TellExit(kExitStartFailed, "start-up failed: " + mainSystem.GetFailure());
    }
    const int exitCode = mainSystem.Run();
    // A reload that could not start the game again is a failed start-up.
    if (!mainSystem.GetFailure().empty())
        return TellExit(kExitStartFailed, "start-up failed: " + mainSystem.GetFailure());
    if (mainSystem.IsScriptStoppedByError())
        return TellExit(kExitScriptError, "the script stopped on an error: " + mainSystem.GetScriptStopText());
    return exitCode;
}

} // namespace host

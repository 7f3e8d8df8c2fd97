#include "foundation/debuglog/DebugLog.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/debuglog/IDELogRelay.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/MainSystem.h"
#include "platform/TextCodec.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Never destroyed: at exit the plug-in may already be gone, and a release
// then would touch a dead object. The main system empties it in time.
common::CInterfacePtr<IOutputLog>& OutputLogCache()
{
    static auto* cache = new common::CInterfacePtr<IOutputLog>;
    return *cache;
}

// One write per text, so that lines from two threads do not interleave.
void WriteStream(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// True when standard output and standard error are one terminal: there the
// console copy already shows every text, and a second copy would print each
// line twice.
bool OutputsShareTerminal()
{
    static const bool shared = [] {
        struct stat out {}, err {};
        return isatty(STDOUT_FILENO) && isatty(STDERR_FILENO) && fstat(STDOUT_FILENO, &out) == 0 &&
               fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
    }();
    return shared;
}

} // namespace

void WriteDebugLog(const std::string& text)
{
    // Standard error stands in for the debugger's output stream, which shows
    // each text as a line of its own, and standard output under the switch
    // "C" shows the same lines: a text that does not end its line gets the
    // line break there, and one that does gets no second, empty line.
    std::string line = platform::Cp932ToUtf8(text);
    if (!line.ends_with('\n'))
        line += '\n';
    const bool console = host::IsConsoleOutput();
    if (!console || !OutputsShareTerminal())
        WriteStream(stderr, line);
    if (console)
        WriteStream(stdout, line);
    SendLogToIDE(text);
    if (IOutputLog* outputLog = debuglog::GetOutputLog())
        outputLog->WriteDefault(text.c_str());
}

void SendLogToIDE(const std::string& text)
{
    debuglog::CIDELogRelay::Get().Send(text);
}

void WriteDebugLogLine(const std::string& text)
{
    WriteDebugLog(text + '\n');
}

namespace debuglog {

IOutputLog* GetOutputLog()
{
    auto& cache = OutputLogCache();
    if (IOutputLog* cached = cache.Get())
        return cached;
    IOutputLog* found = host::QueryMainSystem<IOutputLog>(IID_IOutputLog);
    if (found)
        cache.Assign(found);
    return found;
}

void ReleaseOutputLog()
{
    OutputLogCache().Release();
}

} // namespace debuglog

/*
 * Builds a timed frame loop as script code, runs several such games side by side and measures each
 * from its printed lines and its entry under /proc. The script prints its figures, then "looks
 * done", and idles; the host waits for that line before it reads the memory, so the process is
 * still alive with what it holds. The games are stopped only after the last one has been measured.
 */
#include "tests/host/MemoryGame.h"

#include "tests/host/FrameScript.h"
#include "tests/host/GameProcess.h"
#include "tests/support/ScriptProgram.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numeric>

namespace hosttest {

namespace {

// Kilobytes of a figure of the process's status ("VmRSS", "VmHWM"); 0 when
// it cannot be read.
std::int64_t StatusKilobytes(pid_t process, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    // The colon keeps a key from matching a longer one that begins the same way. atoll skips the
    // blanks and stops at the unit, so "VmRSS:   20480 kB" gives 20480.
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::atoll(line.c_str() + key.size() + 1);
    return 0;
}

// The frames' times printed as "frame took N" (milliseconds), slowest
// last; the first frame, which also makes the shaders, left out.
std::vector<std::int64_t> FrameTimes(const std::string& output)
{
    static const std::string kLabel = "frame took ";
    std::vector<std::int64_t> times;
    for (std::size_t at = output.find(kLabel); at != std::string::npos; at = output.find(kLabel, at + 1))
        times.push_back(std::atoll(output.c_str() + at + kLabel.size()));
    // The first frame must go before the sort, while the times are still in printed order: 90, 5,
    // 7 becomes 5, 7.
    if (!times.empty())
        times.erase(times.begin());
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

std::string LookLoop(const std::string& setUp, const std::string& look, int frames)
{
    // The start time is taken after the set-up code, so the total leaves the set-up out.
    std::string code = "main:\n PUSH 640 PUSH 64 CALLHLL \"SystemService\" \"SetViewSize\" void\n" + setUp +
                       " PUSHLOCALPAGE PUSH 1 CALLHLL \"system\" \"GetTime\" void ASSIGN POP\n";
    // Each frame's time, look included, printed as "frame took N" for the
    // figures of the frames (a frame that also gives memory back shows).
    code += "loop:\n PUSHLOCALPAGE PUSH 2 CALLHLL \"system\" \"GetTime\" void ASSIGN POP\n" + look + DrawFrames(1);
    code += R"( S_PUSH "frame took %d" CALLHLL "system" "GetTime" void PUSHLOCALPAGE PUSH 2 REF MINUS S_MOD 2
 CALLHLL "system" "Error" string DeletePage
)";
    // The count is raised before it is compared, so the body runs once even when `frames` is 0.
    // With 3 frames the count goes 1, 2, 3, and 3 LT 3 leaves the loop.
    code += " PUSHLOCALPAGE PUSH 0 INC\n PUSHLOCALPAGE PUSH 0 REF PUSH " + std::to_string(frames) +
            " LT JUMP_IF_ZERO done\n JUMP loop\ndone:\n";
    // The total is printed ahead of "looks done", so a host that has seen the latter can already
    // read the figure.
    code += R"( S_PUSH "looks took %d ms" CALLHLL "system" "GetTime" void PUSHLOCALPAGE PUSH 1 REF MINUS S_MOD 2
 CALLHLL "system" "Error" string DeletePage
 S_PUSH "looks done" CALLHLL "system" "Error" string DeletePage
wait:
 CALLHLL "system" "Peek" void
 PUSH 20 CALLHLL "system" "Sleep" void
 JUMP wait
)";
    return code;
}

std::vector<std::int64_t> ResidentAtTheEnd(const std::vector<SMemoryGame>& games,
                                           const std::vector<std::string>& names)
{
    std::vector<std::unique_ptr<CGameProcess>> processes;
    // All games are started before any is waited for, which is what makes them run at the same
    // time.
    for (const SMemoryGame& game : games) {
        auto process = std::make_unique<CGameProcess>();
        process->WriteStartIni("Looks");
        testsupport::SScriptProgram program;
        program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
        // The order matters: these take the local slots 0, 1 and 2 that the loop's code addresses
        // by number.
        program.mainLocals = "int frame, int start, int began";
        program.code = game.code;
        process->WriteScript(testsupport::ScriptProgram(program));
        for (const auto& [name, bytes] : game.files)
            process->WriteGameFile(name, bytes);
        // The allocator and the GL driver as players have them: nothing set,
        // and the driver's threads not those of the tests' own processes.
        EXPECT_TRUE(process->Start({"-C=1"}, {kDriverAtDefaultThreads}));
        processes.push_back(std::move(process));
    }
    std::vector<std::int64_t> resident;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        CGameProcess& process = *processes[i];
        // A failed wait is recorded without leaving the function, so the other games are still
        // measured and stopped.
        EXPECT_TRUE(process.WaitForOutput(Notice("looks done"), 900000)) << process.Output() << process.ErrorOutput();
        resident.push_back(StatusKilobytes(process.GetProcessId(), "VmRSS"));
        const std::int64_t peak = StatusKilobytes(process.GetProcessId(), "VmHWM");
        const std::vector<std::int64_t> times = FrameTimes(process.Output());
        // Picks from the sorted times, rounding the index down: of 11 times, 50 takes index 5, 99
        // index 9 and 100 the last. The empty case must be caught first, as size() - 1 would wrap
        // around.
        const auto percentile = [&](std::size_t per) {
            return static_cast<long long>(times.empty() ? 0 : times[(times.size() - 1) * per / 100]);
        };
        std::printf("%s: %lld MB at the end, %lld MB at the highest, frames in %lld ms (a frame: mean %.2f, "
                    "median %lld, 99%% within %lld, worst %lld ms)\n",
                    i < names.size() ? names[i].c_str() : "game", static_cast<long long>(resident.back() / 1024),
                    static_cast<long long>(peak / 1024), static_cast<long long>(PrintedNumber(process.Output(), "looks took")),
                    times.empty() ? 0.0 : double(std::accumulate(times.begin(), times.end(), std::int64_t(0))) / double(times.size()),
                    percentile(50), percentile(99), percentile(100));
        for (const std::string& label : games[i].figures)
            std::printf("  %s %lld\n", label.c_str(), static_cast<long long>(PrintedNumber(process.Output(), label)));
    }
    std::fflush(stdout);
    // Each game idles until it is signalled, and SIGTERM is expected to end it with exit status 0.
    for (auto& process : processes) {
        process->Signal(SIGTERM);
        EXPECT_EQ(process->Wait(), 0) << process->ErrorOutput();
    }
    return resident;
}

} // namespace hosttest

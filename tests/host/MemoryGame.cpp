#include "tests/host/MemoryGame.h"

#include "tests/host/FrameScript.h"
#include "tests/host/GameProcess.h"
#include "tests/support/ScriptProgram.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace hosttest {

namespace {

// Kilobytes of a figure of the process's status ("VmRSS", "VmHWM"); 0 when
// it cannot be read.
std::int64_t StatusKilobytes(pid_t process, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::atoll(line.c_str() + key.size() + 1);
    return 0;
}

} // namespace

std::string LookLoop(const std::string& setUp, const std::string& look, int frames)
{
    std::string code = "main:\n PUSH 640 PUSH 64 CALLHLL \"SystemService\" \"SetViewSize\" void\n" + setUp +
                       " PUSHLOCALPAGE PUSH 1 CALLHLL \"system\" \"GetTime\" void ASSIGN POP\n";
    code += "loop:\n" + look + DrawFrames(1);
    code += " PUSHLOCALPAGE PUSH 0 INC\n PUSHLOCALPAGE PUSH 0 REF PUSH " + std::to_string(frames) +
            " LT JUMP_IF_ZERO done\n JUMP loop\ndone:\n";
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
    for (const SMemoryGame& game : games) {
        auto process = std::make_unique<CGameProcess>();
        process->WriteStartIni("Looks");
        testsupport::SScriptProgram program;
        program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
        program.mainLocals = "int frame, int start";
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
        EXPECT_TRUE(process.WaitForOutput(Notice("looks done"), 900000)) << process.Output() << process.ErrorOutput();
        resident.push_back(StatusKilobytes(process.GetProcessId(), "VmRSS"));
        const std::int64_t peak = StatusKilobytes(process.GetProcessId(), "VmHWM");
        std::printf("%s: %lld MB at the end, %lld MB at the highest, frames in %lld ms\n",
                    i < names.size() ? names[i].c_str() : "game", static_cast<long long>(resident.back() / 1024),
                    static_cast<long long>(peak / 1024), static_cast<long long>(PrintedNumber(process.Output(), "looks took")));
    }
    std::fflush(stdout);
    for (auto& process : processes) {
        process->Signal(SIGTERM);
        EXPECT_EQ(process->Wait(), 0) << process->ErrorOutput();
    }
    return resident;
}

} // namespace hosttest

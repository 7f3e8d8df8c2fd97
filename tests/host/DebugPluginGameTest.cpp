// The debug plug-ins against merel in debug mode, with the test process as
// the debugger programs over the link.
#include "tests/host/GameProcess.h"

#include "foundation/win32only/FileMapping.h"
#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using hosttest::CGameProcess;
using hosttest::Notice;
using testsupport::CDebugLinkClient;

constexpr const char* kPrograms[] = {"DPParts", "DPLogViewer", "DPSound"};
// Where "Game" keeps its saves: the log folder is beside the save files'.
constexpr const char* kSaveFolder = "home/Documents/MerelSoft/Game/";

// Writes to a channel of its own with the save name "end.txt", saves it as
// "game.txt" and pumps; the file "reload" in the game folder makes it
// delete the file and start again.
std::string PluginProgram()
{
    testsupport::SScriptProgram program;
    program.libraries = R"("system",
        "OutputLog" { int AddChannel(string name), void Write(int channel, string text), void ClearText(int channel),
                      int SaveToFile(int channel, string name), bool AppendSaveName(int channel, string text),
                      bool ClearSaveName(int channel) },
        "FileOperation" { bool ExistFile(string name), bool DeleteFile(string name) })";
    program.tables = "globals { int channel }";
    program.code = R"(
        main:
            PUSHGLOBALPAGE PUSH 0 S_PUSH "Script" CALLHLL "OutputLog" "AddChannel" void ASSIGN POP
            S_PUSH "channel %d" PUSHGLOBALPAGE PUSH 0 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
            PUSHGLOBALPAGE PUSH 0 REF S_PUSH "a\nb\n" CALLHLL "OutputLog" "Write" void
            S_PUSH "saved %d" PUSHGLOBALPAGE PUSH 0 REF S_PUSH "game.txt" CALLHLL "OutputLog" "SaveToFile" void
            S_MOD 2 CALLHLL "system" "Error" string DeletePage
            PUSHGLOBALPAGE PUSH 0 REF S_PUSH "end.txt" CALLHLL "OutputLog" "AppendSaveName" void POP
        pump:
            CALLHLL "system" "Peek" void
            S_PUSH "reload" CALLHLL "FileOperation" "ExistFile" void JUMP_IF_ZERO pump
            S_PUSH "reload" CALLHLL "FileOperation" "DeleteFile" void POP
            CALLHLL "system" "Reset" void
            JUMP pump
    )";
    return testsupport::ScriptProgram(program);
}

// A game in debug mode whose "DP" folder holds recording stubs of the
// programs, the saved list naming the first five plug-ins as open.
void WriteGame(CGameProcess& game, bool withLogViewer)
{
    game.WriteStartIni("Game");
    game.WriteScriptWithDebug(PluginProgram());
    game.Folder().MakeHostFolder("game/DP");
    for (const char* name : kPrograms) {
        if (withLogViewer || std::string(name) != "DPLogViewer")
            testsupport::WriteRecordingStub(game.GameHostPath(std::string("DP/") + name));
    }
    game.Folder().MakeHostFolder(std::string(kSaveFolder) + "SaveData");
    game.Folder().WriteHostFile(std::string(kSaveFolder) + "SaveData/ShowDPSetting.sav",
                                std::string("SDP\0\1\0\0\0\5\0\0\0\0\0\0\0\1\0\0\0\2\0\0\0\3\0\0\0\4\0\0\0", 32));
}

std::vector<std::vector<std::string>> Runs(CGameProcess& game, std::size_t count)
{
    return testsupport::WaitForStubRuns(game.GameHostPath("DP"), count, 60000);
}

std::string Umbo(CDebugLinkClient& client, std::uint32_t merel)
{
    const auto payload = client.Request(merel, 0x602);
    if (!payload)
        return "(no answer)";
    const auto channels = testsupport::DecodeLogChannels(*payload);
    return channels && !channels->empty() && (*channels)[0].name == "Umbo" ? (*channels)[0].text : "(bad payload)";
}

TEST(DebugPluginGame, ProgramsAreStartedAnsweredAndToldAtTheEndOfEachRun)
{
    CGameProcess game;
    WriteGame(game, true);
    ASSERT_TRUE(game.Start({"-C=1"}));
    const auto merel = static_cast<std::uint32_t>(game.GetProcessId());
    ASSERT_TRUE(game.WaitForOutput(Notice("saved 1"))) << game.Output();

    // The saved list opened each plug-in: its program got merel's number.
    const auto runs = Runs(game, 3);
    ASSERT_EQ(runs.size(), 3u);
    for (const auto& arguments : runs)
        EXPECT_EQ(arguments, std::vector<std::string>{std::to_string(merel)});
    EXPECT_EQ(game.Folder().ReadHostFile(std::string(kSaveFolder) + "LOG/game.txt"), "a\r\nb\r\n");

    CDebugLinkClient client;
    ASSERT_TRUE(client.IsOpen());
    // Not connected yet: no answer.
    EXPECT_FALSE(client.Request(merel, 0x602).has_value());
    for (const std::uint32_t connect : {0x500u, 0x600u, 0x700u})
        ASSERT_TRUE(client.Connect(merel, connect));

    // The channels: "Umbo" with the log's lines, then the script's.
    const auto payload = client.Request(merel, 0x602);
    ASSERT_TRUE(payload.has_value());
    const auto channels = testsupport::DecodeLogChannels(*payload);
    ASSERT_TRUE(channels.has_value());
    ASSERT_EQ(channels->size(), 2u);
    EXPECT_NE((*channels)[0].text.find("mainsystem: machine ready\r\n"), std::string::npos) << (*channels)[0].text;
    EXPECT_EQ((*channels)[1].name, "Script");
    EXPECT_EQ((*channels)[1].text, "a\r\nb\r\n");

    // The parts engine's state; no part 3 exists.
    const auto state = client.Request(merel, 0x501);
    ASSERT_TRUE(state.has_value());
    ASSERT_GE(state->size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(state->begin(), state->begin() + 4), (std::vector<std::uint8_t>{40, 0, 0, 0}));
    EXPECT_FALSE(client.Request(merel, 0x502, 0, 3).has_value());
    const auto sound = client.Request(merel, 0x702);
    ASSERT_TRUE(sound.has_value());
    EXPECT_TRUE(testsupport::DecodeSoundChannels(*sound).has_value());

    // A mapping name held by the program: no answer.
    {
        win32only::CFileMapping held;
        ASSERT_TRUE(held.Create("QuillVMLogViewer", 4));
        EXPECT_FALSE(client.Request(merel, 0x602).has_value());
    }
    EXPECT_TRUE(client.Request(merel, 0x602).has_value());

    // A reload closes the plug-ins: the client hears each block's
    // disconnect, the channel with a save name is written, and the open
    // plug-ins start their programs again.
    client.ClearReceived();
    game.Folder().WriteHostFile("game/reload", "");
    for (const std::uint32_t disconnect : {0x503u, 0x601u, 0x701u})
        EXPECT_TRUE(client.WaitForRecord(disconnect)) << std::hex << disconnect;
    EXPECT_EQ(Runs(game, 6).size(), 6u);
    EXPECT_EQ(game.Folder().ReadHostFile(std::string(kSaveFolder) + "LOG/end.txt"), "a\r\nb\r\n");

    // The new plug-ins know no program until it connects again, and the
    // new log's "Umbo" has the lines written since.
    std::string umbo;
    for (int attempt = 0; attempt < 600 && umbo.find("machine ready") == std::string::npos; ++attempt) {
        EXPECT_FALSE(client.Request(merel, 0x602).has_value());
        ASSERT_TRUE(client.Connect(merel, 0x600));
        umbo = Umbo(client, merel);
    }
    EXPECT_NE(umbo.find("mainsystem: machine ready\r\n"), std::string::npos) << umbo;
    EXPECT_EQ(umbo.find("mainsystem: reload"), std::string::npos) << "that went to the old log";

    std::filesystem::remove(game.Folder().HostPath(std::string(kSaveFolder) + "LOG/end.txt"));
    client.ClearReceived();
    game.Signal(SIGTERM);
    EXPECT_TRUE(client.WaitForRecord(0x601));
    EXPECT_EQ(game.Wait(), 0);
    EXPECT_EQ(client.Received(), std::vector<std::uint32_t>{0x601}) << "only the connected one is told";
    EXPECT_EQ(game.Folder().ReadHostFile(std::string(kSaveFolder) + "LOG/end.txt"), "a\r\nb\r\n");
}

TEST(DebugPluginGame, WithoutTheLogViewerProgramScriptsHaveNoChannels)
{
    CGameProcess game;
    WriteGame(game, false);
    EXPECT_TRUE(game.Start({"-C=1"}));
    EXPECT_TRUE(game.WaitForOutput(Notice("saved 0"))) << game.Output();
    EXPECT_NE(game.Output().find(Notice("channel -1")), std::string::npos);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(game.Folder().HostPath(std::string(kSaveFolder) + "LOG")));
}

} // namespace

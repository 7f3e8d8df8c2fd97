#include "tests/host/GameProcess.h"

#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using hosttest::Notice;

TEST(ScreenshotScript, FramesAreDrawnCapturedAndSavedAsABitmapOfTheView)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("Shots");
    testsupport::SScriptProgram program;
    program.libraries = "\"system\", \"SystemService\", \"Array\"";
    program.tables = "globals { array<int> pixels }";
    program.code = R"(
        main:
            PUSH 3 PUSH 2 CALLHLL "SystemService" "SetViewSize" void
            CALLHLL "SystemService" "DrawFrame" void POP
            CALLHLL "SystemService" "DrawFrame" void POP
            S_PUSH "captured %d"
            PUSHGLOBALPAGE PUSH 0 REF CALLHLL "SystemService" "CaptureFrame" void
            S_MOD 2 CALLHLL "system" "Error" string DeletePage
            S_PUSH "pixels %d"
            PUSHGLOBALPAGE PUSH 0 REF CALLHLL "Array" "Count" void
            S_MOD 2 CALLHLL "system" "Error" string DeletePage
            S_PUSH "saved %d"
            CALLHLL "system" "GetSaveFolderName" void S_PUSH "\\shot.bmp" S_ADD
            PUSH 0 PUSH 0 PUSH 3 PUSH 2 CALLHLL "SystemService" "SaveScreenshot" void
            S_MOD 2 CALLHLL "system" "Error" string DeletePage
            PUSH 0 CALLHLL "system" "Exit" void
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )";
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    EXPECT_NE(output.find(Notice("captured 1")), std::string::npos) << output;
    EXPECT_NE(output.find(Notice("pixels 6")), std::string::npos) << output;
    EXPECT_NE(output.find(Notice("saved 1")), std::string::npos) << output;

    std::filesystem::path shot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(game.Folder().HostPath("")))
        if (entry.path().filename() == "shot.bmp")
            shot = entry.path();
    ASSERT_FALSE(shot.empty()) << "no shot.bmp written";
    std::ifstream in(shot, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(file.size(), 78u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(file[18], 3) << "the width";
    EXPECT_EQ(file[22], 2) << "the height, positive: rows bottom-up";
    EXPECT_EQ(file[28], 24);
}

} // namespace

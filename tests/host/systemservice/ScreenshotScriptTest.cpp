#include "tests/host/FrameScript.h"
#include "tests/host/GameProcess.h"

#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

// A view beyond one picture's budget would be drawn into a texture of
// gigabytes and captured into pictures as large: the script's size is
// refused with one line and the view, its frames and captures stay as they
// were; a thumbnail beyond the budget says so too. The game runs under the
// sanitizer's limit of 300 MiB an allocation, room for the largest picture.
TEST(ScreenshotScript, AViewOrThumbnailBeyondOnePictureIsRefusedWithOneLine)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("Shots");
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService", "Array")";
    program.tables = "globals { array<int> pixels }";
    std::string code = "main:\n PUSH 64 PUSH 48 CALLHLL \"SystemService\" \"SetViewSize\" void\n";
    code += hosttest::DrawFrames(2);
    for (const char* size : {"PUSH 8192 PUSH 8193", "PUSH 16384 PUSH 16384"}) {
        code += std::string(" ") + size + " CALLHLL \"SystemService\" \"SetViewSize\" void\n";
        code += hosttest::DrawFrames(2);
    }
    code += R"( S_PUSH "view width %d" CALLHLL "SystemService" "GetViewWidth" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "view height %d" CALLHLL "SystemService" "GetViewHeight" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "captured %d" PUSHGLOBALPAGE PUSH 0 REF CALLHLL "SystemService" "CaptureFrame" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "pixels %d" PUSHGLOBALPAGE PUSH 0 REF CALLHLL "Array" "Count" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "large thumbnail %d" S_PUSH "large.qnt" PUSH 100000 CALLHLL "PartsEngine" "SaveThumbnail" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "small thumbnail %d" S_PUSH "small.qnt" PUSH 32 CALLHLL "PartsEngine" "SaveThumbnail" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    const char* inherited = std::getenv("ASAN_OPTIONS");
    const std::string limit = std::string("ASAN_OPTIONS=") + (inherited ? std::string(inherited) + ":" : "") +
                              "max_allocation_size_mb=300:allocator_may_return_null=0";
    ASSERT_EQ(game.Run({"-C=1"}, {limit}), 0) << game.Output() << game.ErrorOutput();
    const std::string output = game.Output();
    for (const char* line : {"view width 64", "view height 48", "captured 1", "pixels 3072", "large thumbnail 0", "small thumbnail 1"})
        EXPECT_NE(output.find(Notice(line)), std::string::npos) << line << "\n" << output;

    const std::string log = game.ErrorOutput();
    const auto lines = [&](const std::string& text) {
        std::size_t count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(lines("is refused"), 3u) << log;
    EXPECT_EQ(lines("a view of 8192 x 8193 is refused"), 1u) << log;
    EXPECT_EQ(lines("a view of 16384 x 16384 is refused"), 1u) << log;
    EXPECT_EQ(lines("a thumbnail of 100000 x 75000 is refused"), 1u) << log;
}

} // namespace

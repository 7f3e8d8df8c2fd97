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

// The log's lines that hold the text.
std::size_t LinesWith(const std::string& log, const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

// A script that sets the view's size and draws two frames, runs `then`,
// prints the view's size, captures the frame into its array and prints
// the array's pixels, runs `last` and ends the game.
std::string CaptureViewScript(int width, int height, const std::string& then, const std::string& last)
{
    std::string code = "main:\n PUSH " + std::to_string(width) + " PUSH " + std::to_string(height) +
                       " CALLHLL \"SystemService\" \"SetViewSize\" void\n";
    code += hosttest::DrawFrames(2) + then;
    code += R"( S_PUSH "view width %d" CALLHLL "SystemService" "GetViewWidth" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "view height %d" CALLHLL "SystemService" "GetViewHeight" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "captured %d" PUSHGLOBALPAGE PUSH 0 REF CALLHLL "SystemService" "CaptureFrame" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "pixels %d" PUSHGLOBALPAGE PUSH 0 REF CALLHLL "Array" "Count" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    return code + last + hosttest::kEndGame;
}

// Runs the game of the script under the sanitizer's options given beside
// those it inherits; its exit code.
int RunUnderSanitizer(hosttest::CGameProcess& game, const std::string& code, const std::string& options,
                      const std::string& variable = "")
{
    game.WriteStartIni("Shots");
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService", "Array")";
    program.tables = "globals { array<int> pixels }";
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    const char* inherited = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> environment{std::string("ASAN_OPTIONS=") +
                                         (inherited ? std::string(inherited) + ":" : "") + options};
    if (!variable.empty())
        environment.push_back(variable);
    return game.Run({"-C=1"}, environment);
}

// A view size makes several pictures of its size: its texture and depth
// rounded up to powers of two, the window's present and its depth, and what
// a capture makes. One whose pictures would together pass a view's budget
// (8192 x 8192 passed 1.5 GB in its first frames; 4096 x 2341 is the first
// beyond it) or one that has no pixels (every capture failed without a word)
// is refused with one line, and the view, its frames and captures stay as
// they were; a thumbnail beyond one picture's budget says so too. The game
// runs under the sanitizer's limit of 300 MiB an allocation, room for the
// largest picture.
TEST(ScreenshotScript, AViewOrThumbnailBeyondItsBudgetIsRefusedWithOneLine)
{
    const char* refused[] = {"8192 x 8192", "8192 x 8193", "16384 x 16384", "4096 x 2341",
                             "2341 x 4096", "0 x 0",       "-5 x 100",      "100 x 0"};
    std::string sizes;
    for (const std::string size : refused) {
        const std::size_t x = size.find(" x ");
        sizes += " PUSH " + size.substr(0, x) + " PUSH " + size.substr(x + 3) +
                 " CALLHLL \"SystemService\" \"SetViewSize\" void\n" + hosttest::DrawFrames(1);
    }
    const std::string thumbnails =
        R"( S_PUSH "large thumbnail %d" S_PUSH "large.qnt" PUSH 100000 CALLHLL "PartsEngine" "SaveThumbnail" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "small thumbnail %d" S_PUSH "small.qnt" PUSH 32 CALLHLL "PartsEngine" "SaveThumbnail" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    hosttest::CGameProcess game;
    ASSERT_EQ(RunUnderSanitizer(game, CaptureViewScript(64, 48, sizes, thumbnails),
                                "max_allocation_size_mb=300:allocator_may_return_null=0"),
              0)
        << game.Output() << game.ErrorOutput();
    const std::string output = game.Output();
    for (const char* line : {"view width 64", "view height 48", "captured 1", "pixels 3072", "large thumbnail 0",
                             "small thumbnail 1"})
        EXPECT_NE(output.find(Notice(line)), std::string::npos) << line << "\n" << output;

    const std::string log = game.ErrorOutput();
    EXPECT_EQ(LinesWith(log, "is refused"), std::size(refused) + 1) << log;
    for (const std::string size : refused)
        EXPECT_EQ(LinesWith(log, "a view of " + size + " is refused"), 1u) << size << "\n" << log;
    EXPECT_EQ(LinesWith(log, "a thumbnail of 100000 x 75000 is refused"), 1u) << log;
}

// At the largest view it takes, a game that draws, captures the frame into
// a script's array, saves a screenshot and a thumbnail stays under 700 MB:
// it runs under the sanitizer's limit of 600 MB on the memory its allocator
// maps (the heap, the GL driver's pictures with it; the sanitizer's shadow
// not counted), which leaves 100 MB for the program's code, stacks and the
// driver's own mappings. 5000 x 5000, taken before, reached 1.2 GB. The
// sanitizer keeps no freed memory aside, which would count as the game's,
// and the GL driver draws at its default threads, as players run it, each
// with its own memory.
TEST(ScreenshotScript, AtTheLargestViewTakenACaptureAScreenshotAndAThumbnailStayUnder700MB)
{
    const std::string shots = R"( S_PUSH "saved %d"
 CALLHLL "system" "GetSaveFolderName" void S_PUSH "\\shot.bmp" S_ADD
 PUSH 0 PUSH 0 PUSH 4096 PUSH 2340 CALLHLL "SystemService" "SaveScreenshot" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "thumbnail %d" S_PUSH "thumb.qnt" PUSH 320 CALLHLL "PartsEngine" "SaveThumbnail" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    hosttest::CGameProcess game;
    ASSERT_EQ(RunUnderSanitizer(game, CaptureViewScript(4096, 2340, "", shots), "mmap_limit_mb=600:quarantine_size_mb=0",
                                hosttest::kDriverAtDefaultThreads),
              0)
        << game.Output() << game.ErrorOutput();
    const std::string output = game.Output();
    for (const char* line :
         {"view width 4096", "view height 2340", "captured 1", "pixels 9584640", "saved 1", "thumbnail 1"})
        EXPECT_NE(output.find(Notice(line)), std::string::npos) << line << "\n" << output;
    EXPECT_EQ(LinesWith(game.ErrorOutput(), "is refused"), 0u) << game.ErrorOutput();
}

} // namespace

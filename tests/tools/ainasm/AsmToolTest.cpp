// merel-asm's debug switch: the debug information lands beside the script
// and names the assembler text as its source.
#include "debug/debugfile/DebugFile.h"
#include "foundation/filesystem/WholeFile.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(AsmTool, DebugSwitchWritesTheDebugInformationBesideTheScript)
{
    testsupport::CTempFolder folder;
    // RETURN is the only instruction, so the code of its line starts at offset 0, which the line
    // lookup below expects.
    folder.WriteHostFile("game.asm", "code {\nmain:\n  RETURN\n}\nfunctions { \"main\" void () at main }\n");
    EXPECT_EQ(testsupport::RunTool("merel-asm", {"--debug=4", folder.HostPath("game.asm"), folder.HostPath("out.ain")}),
              0);
    std::vector<std::uint8_t> bytes;
    // The debug file takes the script's name with another ending. Reading is capped at 64 MiB (64
    // << 20 bytes), and a failure stops the test because the parser needs these bytes.
    ASSERT_TRUE(ReadWholeFile(folder.EnginePath("out.DebugA"), 64u << 20, bytes) == EBoundedRead::Read);
    debugfile::CDebugFile file;
    ASSERT_TRUE(file.Read(bytes.data(), bytes.size()));
    EXPECT_STREQ(file.GetFileName(0), "game.asm");
    EXPECT_EQ(file.GetFunctionCount(), 1);
    std::int32_t offset = -1;
    EXPECT_TRUE(file.GetLineCodeOffset(0, 2, offset));
    EXPECT_EQ(offset, 0);

    // A wrong level, a level that is no number and a misspelt switch must each end with 2, which
    // also differs from the 127 of a tool that could not start.
    for (const char* bad : {"--debug=2", "--debug=x", "--debugging"})
        EXPECT_EQ(testsupport::RunTool("merel-asm", {bad, folder.HostPath("game.asm"), folder.HostPath("b.ain")}), 2)
            << bad;
}

} // namespace

/*
 * Runs the merel-ex tool as a user would, compiling text to the byte form and printing either form
 * as text. The ExTool fixture sends the tool's output and errors to files in its temporary folder,
 * where Output() and Errors() read them. The tests compare the printed text exactly and check the
 * log and exit status of failed runs.
 */
#include "data/exfile/EXMessages.h"
#include "platform/TextCodec.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"

#include <gtest/gtest.h>

namespace {

class ExTool : public ::testing::Test {
protected:
    int Run(const std::vector<std::string>& arguments)
    {
        return testsupport::RunTool("merel-ex", arguments, temp.HostPath("out"), temp.HostPath("err"));
    }
    std::string Output() const { return temp.ReadHostFile("out"); }
    std::string Errors() const { return temp.ReadHostFile("err"); }

    testsupport::CTempFolder temp;
};

TEST_F(ExTool, CompilesTextAndPrintsItBack)
{
    // The second byte of the character in b is 0x5c, the code of a backslash; read as an escape,
    // it would swallow the closing quote.
    temp.WriteHostFile("in.txtex", "#define N = 4\nt\n* a = (N * 2)\n* b = \"\x95\x5c\"\nv = [1, 2]\n");
    ASSERT_EQ(Run({"compile", temp.HostPath("in.txtex"), temp.HostPath("in.ex")}), 0) << Errors();
    EXPECT_TRUE(temp.ReadHostFile("in.ex").starts_with("HEAD"));
    ASSERT_EQ(Run({"print", temp.HostPath("in.ex")}), 0) << Errors();
    // The expression is printed as its value, 4 * 2 = 8, the define is gone, and v comes before
    // the tree t although the source has it after.
    EXPECT_EQ(Output(), "v = [1, 2]\r\n\r\nt\r\n*\ta = 8\r\n*\tb = \"\x95\x5c\"\r\n\r\n");
    // The text form prints the same, into a file when one is named.
    ASSERT_EQ(Run({"print", temp.HostPath("in.txtex"), temp.HostPath("again.txtex")}), 0) << Errors();
    EXPECT_EQ(temp.ReadHostFile("again.txtex"), "v = [1, 2]\r\n\r\nt\r\n*\ta = 8\r\n*\tb = \"\x95\x5c\"\r\n\r\n");
}

TEST_F(ExTool, ReportsTheAnalysisLogAndFails)
{
    temp.WriteHostFile("bad.txtex", "a = 1\nb = ]\n");
    EXPECT_EQ(Run({"compile", temp.HostPath("bad.txtex"), temp.HostPath("bad.ex")}), 1);
    // ReadHostFile gives "<missing>" for a file that is not there, so a failed compile leaves no
    // output behind.
    EXPECT_EQ(temp.ReadHostFile("bad.ex"), "<missing>");
    // The log reaches the terminal as UTF-8.
    const std::string line = platform::Cp932ToUtf8(exfile::kMsgBadDefinitionValue);
    EXPECT_NE(Errors().find(line), std::string::npos) << Errors();
    EXPECT_NE(Errors().find(platform::Cp932ToUtf8("\x81\x40   2\x8d\x73\x96\xda: \x81\x79]\x81\x7a")),
              std::string::npos)
        << Errors();

    temp.WriteHostFile("data.bin", "whatever");
    EXPECT_EQ(Run({"print", temp.HostPath("data.bin")}), 1);
    EXPECT_EQ(Run({"compile", temp.HostPath("data.bin"), temp.HostPath("x.ex")}), 1);
    EXPECT_EQ(Run({"print", temp.HostPath("missing.txtex")}), 1);
    temp.WriteHostFile("broken.ex", "HEAD\x0c\0\0\0EXTF\x01\0\0\0\x01\0\0\0");
    EXPECT_EQ(Run({"print", temp.HostPath("broken.ex")}), 1);
    // Status 2 is for a wrong command line, here an unknown command and a compile without its
    // output path; the failures above give 1.
    EXPECT_EQ(Run({"frobnicate", "x"}), 2);
    EXPECT_EQ(Run({"compile", "x"}), 2);
}

} // namespace

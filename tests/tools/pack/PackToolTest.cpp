/*
 * Runs the packer as a separate process on files in a temporary folder, then checks its exit code
 * and opens the archive it wrote with COBKFile. The parameterised tests run once with -2 and once
 * with -3, so both forms must give the same entries. The tool gets host paths, while the reader
 * gets a bare archive name and depends on the start folder set by the fixture. Each test that
 * calls Read releases the archive itself.
 */
#include "data/obkfactory/OBKFile.h"
#include "foundation/common/Memory.h"
#include "foundation/common/StringWrapper.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs bin/merel-pack with the arguments; its exit code, or -1.
int RunPack(const std::vector<std::string>& arguments)
{
    return testsupport::RunTool("merel-pack", arguments);
}

std::string Entry(obkfactory::COBKFile& archive, const char* name)
{
    // A missing entry gives "<null>" and an empty one "", so the tests can tell them apart. The
    // text is copied by its size, not up to a NUL, before Release gives up the buffer.
    IMemory* memory = archive.LoadAll(name);
    if (!memory)
        return "<null>";
    std::string text(reinterpret_cast<const char*>(memory->GetBuffer()), static_cast<std::size_t>(memory->GetSize()));
    memory->Release();
    return text;
}

class PackTool : public ::testing::TestWithParam<const char*> {
protected:
    PackTool()
    {
        temp.MakeHostFolder("in/CG/sub");
        temp.WriteHostFile("in/CG/Title.png", "title");
        temp.WriteHostFile("in/CG/sub/タイトル.qnt", "wide");
        temp.WriteHostFile("in/top.txt", "");
    }

    // Reads the packed archive with the engine's own reader.
    obkfactory::COBKFile* Read(const char* name, bool expectAdded = true)
    {
        auto* archive = new obkfactory::COBKFile;
        EXPECT_EQ(archive->AddArchive(name), expectAdded);
        return archive;
    }

    // Must stay declared before start, whose initialiser calls temp.Engine(); members are built in
    // the order they are declared.
    testsupport::CTempFolder temp;
    testsupport::CStartFolder start{temp.Engine()};
};

// Adding 1 to the parameter skips its dash, so "-2" becomes "V2"; a dash is not allowed in a test
// name.
INSTANTIATE_TEST_SUITE_P(Versions, PackTool, ::testing::Values("-2", "-3"),
                         [](const auto& info) { return std::string("V") + (info.param + 1); });

TEST_P(PackTool, PacksAFolderUnderItsRelativeNames)
{
    ASSERT_EQ(RunPack({GetParam(), "-o", temp.HostPath("Game.obk"), temp.HostPath("in")}), 0);
    obkfactory::COBKFile* archive = Read("Game.obk");
    EXPECT_EQ(archive->GetCount(), 3);
    // The key drops the extension and ignores case, and a slash matches a backslash: CG/Title.png
    // is found as "cg/title".
    EXPECT_EQ(Entry(*archive, "cg/title"), "title");
    // "タイトル" in code page 932.
    EXPECT_EQ(Entry(*archive, "CG\\SUB\\\x83^\x83" "C\x83g\x83\x8B"), "wide");
    EXPECT_EQ(Entry(*archive, "top"), "");
    EXPECT_TRUE(archive->IsRebuilt());
    archive->Release();
}

TEST_P(PackTool, PacksAListOfFilesUnderTheirOwnOrGivenNames)
{
    // The comment and the blank line yield no entry, which leaves two. A line without a tab keeps
    // its own path as the name; with a tab the name comes first and the source file after it. One
    // line ends in CRLF, so the carriage return must not become part of the path.
    temp.WriteHostFile("in/list.txt", "# comment\n\nCG/Title.png\nbgm\\Theme.ogg\ttop.txt\r\n");
    ASSERT_EQ(RunPack({GetParam(), "--not-rebuilt", "-o", temp.HostPath("l.obk"), "--list", temp.HostPath("in/list.txt")}), 0);
    obkfactory::COBKFile* archive = Read("l.obk");
    EXPECT_EQ(archive->GetCount(), 2);
    EXPECT_EQ(Entry(*archive, "CG\\Title"), "title");
    EXPECT_TRUE(archive->Exists("BGM/theme"));
    EXPECT_FALSE(archive->IsRebuilt());
    archive->Release();
}

TEST(PackToolErrors, RefusesNamesThatShareAKeyAndBadArguments)
{
    testsupport::CTempFolder temp;
    temp.WriteHostFile("a.png", "1");
    temp.WriteHostFile("A.qnt", "2");
    // The two files differ in case and extension, yet both reduce to the same key, so the run
    // fails and leaves no archive behind.
    temp.WriteHostFile("list.txt", "a.png\nA.qnt\n");
    EXPECT_EQ(RunPack({"-o", temp.HostPath("x.obk"), "--list", temp.HostPath("list.txt")}), 1);
    EXPECT_EQ(temp.ReadHostFile("x.obk"), "<missing>");
    EXPECT_EQ(RunPack({"-o", temp.HostPath("x.obk"), temp.HostPath("missing")}), 1);
    // Exit code 2 stands for a bad command line, here no input and then an unknown version switch;
    // 1 stands for input that could not be packed.
    EXPECT_EQ(RunPack({"-o", temp.HostPath("x.obk")}), 2);
    EXPECT_EQ(RunPack({"-4", "-o", temp.HostPath("x.obk"), temp.Host()}), 2);
}

} // namespace

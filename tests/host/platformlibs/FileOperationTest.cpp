/*
 * Runs the file library's numbered functions on a real temporary folder tree and checks both their
 * results and what is on disk afterwards. SetUp builds the same tree for each test. Paths are
 * given in the engine's form with backslashes, while the checks go through the host's own paths,
 * so the translation between the two is covered as well. Names come back in code page 932 although
 * they are UTF-8 on disk. Values such as sizes and times are returned through int references held
 * by the caller.
 */
#include "host/platformlibs/PlatformLibraries.h"

#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace {

using testsupport::CLibraryCaller;
using Result = CLibraryCaller::SResult;
using Strings = std::vector<std::string>;

// A tree: a.txt, "日本.dat", sub\deep\c.txt, sub\b.txt, and an empty folder.
class FileOperationLibrary : public ::testing::Test {
protected:
    // Tests count on this tree: two files and two folders at the top, and files at two depths
    // below sub.
    void SetUp() override
    {
        temp.MakeHostFolder("tree/sub/deep");
        temp.MakeHostFolder("tree/empty");
        temp.WriteHostFile("tree/a.txt", "alpha");
        temp.WriteHostFile("tree/\xe6\x97\xa5\xe6\x9c\xac.dat", "x");
        temp.WriteHostFile("tree/sub/b.txt", "bee");
        temp.WriteHostFile("tree/sub/deep/c.txt", "sea");
    }

    // For the functions that take a single path; the others build their argument list themselves.
    Result Call(unsigned function, const std::string& path) { return caller.Call(function, {caller.String(path)}); }
    std::string Path(const std::string& relative) { return temp.EnginePath(relative); }

    testsupport::CTempFolder temp;
    CLibraryCaller caller{fileoperation::FileOperationDispatch};
};

// Function 0 asks for a file and 7 for a folder, and each says false to the other kind. Function 6
// gives a file's size.
TEST_F(FileOperationLibrary, QuestionsOnFilesAndFolders)
{
    // "TREE\\A.TXT" finds a.txt, so names match without regard to case even where the host's file
    // system tells them apart.
    const struct {
        unsigned function;
        const char* path;
        bool answer;
    } kCases[] = {
        {0, "tree\\a.txt", true},  {0, "TREE\\A.TXT", true}, {0, "tree\\sub", false}, {0, "tree\\none", false},
        {7, "tree\\sub", true},    {7, "tree\\a.txt", false}, {7, "tree\\none", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Call(c.function, Path(c.path)), Result::Bool(c.answer)) << c.function << " " << c.path;

    // Starts at -1 so that a value left unwritten would be seen. "alpha" gives 5, and the refused
    // call on a folder sets it back to 0.
    const std::int32_t size = caller.NewInt(-1);
    EXPECT_EQ(caller.Call(6, {caller.String(Path("tree\\a.txt")), caller.RefInt(size)}), Result::Bool(true));
    EXPECT_EQ(caller.IntOf(size), 5);
    EXPECT_EQ(caller.Call(6, {caller.String(Path("tree\\sub")), caller.RefInt(size)}), Result::Bool(false));
    EXPECT_EQ(caller.IntOf(size), 0) << "a folder has no size";
    EXPECT_EQ(caller.Call(99, {}), Result::Invalid());
}

TEST_F(FileOperationLibrary, FileTimesComeInLocalTime)
{
    std::vector<std::int32_t> fields;
    std::vector<tarnvm::CHLLArg> arguments{caller.String(Path("tree\\a.txt"))};
    // Seven references follow the path. Field 0 is the year in full, and field 3 the weekday from
    // 0 to 6.
    for (int i = 0; i < 7; ++i) {
        fields.push_back(caller.NewInt(-1));
        arguments.push_back(caller.RefInt(fields.back()));
    }
    EXPECT_EQ(caller.Call(5, std::move(arguments)), Result::Bool(true));
    // The tree was written moments ago, so the file's year should be the current one. The other
    // fields are checked only against a bound, or not at all.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(caller.IntOf(fields[0]), local.tm_year + 1900);
    EXPECT_GE(caller.IntOf(fields[1]), 1);
    EXPECT_LE(caller.IntOf(fields[3]), 6) << "weekday";

    // A missing file gives false with every field 0; a field that is no int
    // reference is left out.
    std::vector<tarnvm::CHLLArg> missing{caller.String(Path("tree\\none")), caller.Int(0)};
    // The first place holds a plain number instead of a reference, so only six fields can be
    // written.
    for (int i = 1; i < 7; ++i)
        missing.push_back(caller.RefInt(fields[i]));
    EXPECT_EQ(caller.Call(3, std::move(missing)), Result::Bool(false));
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(caller.IntOf(fields[i]), 0);
    // The year from the first call is still there, because its reference was not passed the second
    // time.
    EXPECT_EQ(caller.IntOf(fields[0]), local.tm_year + 1900);
}

// The copy takes the target first and the source second.
TEST_F(FileOperationLibrary, CopyReplacesThroughATemporaryFileAndDeleteTakesOnlyFiles)
{
    // Longer than the five new bytes, so any old contents left at the end would show in the
    // comparison.
    temp.WriteHostFile("tree/target.txt", "old contents, longer than the new");
    EXPECT_EQ(caller.Call(2, {caller.String(Path("tree\\target.txt")), caller.String(Path("tree\\a.txt"))}),
              Result::Bool(true));
    EXPECT_EQ(temp.ReadHostFile("tree/target.txt"), "alpha");
    EXPECT_EQ(caller.Call(2, {caller.String(Path("tree\\copy.txt")), caller.String(Path("tree\\sub"))}),
              Result::Bool(false)) << "a folder is not copied";
    EXPECT_EQ(caller.Call(2, {caller.String(Path("tree\\copy.txt")), caller.String(Path("tree\\none"))}),
              Result::Bool(false));
    // Expected are a.txt, the Japanese name, sub, empty and target.txt. copy.txt must be absent
    // too, since both copies to it failed.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.HostPath("tree")))
        ++entries;
    EXPECT_EQ(entries, 5u) << "no temporary file is left behind";

    EXPECT_EQ(Call(1, Path("tree\\target.txt")), Result::Bool(true));
    // "<missing>" is what the test helper returns for a file that does not exist.
    EXPECT_EQ(temp.ReadHostFile("tree/target.txt"), "<missing>");
    EXPECT_EQ(Call(1, Path("tree\\target.txt")), Result::Bool(false)) << "nothing to delete";
    // Even an empty folder is refused, and the check below makes sure it is still there.
    EXPECT_EQ(Call(1, Path("tree\\empty")), Result::Bool(false)) << "a folder is no file";
    EXPECT_TRUE(std::filesystem::is_directory(temp.HostPath("tree/empty")));
}

// Function 11 lists the files of one folder, 12 the files of the whole tree as full paths, and 13
// the folders of one level.
TEST_F(FileOperationLibrary, ListingsGiveNamesOrFullPaths)
{
    EXPECT_EQ(Call(11, Path("tree")).texts, (Strings{"a.txt", "\x93\xfa\x96\x7b.dat"}));
    // The order is part of the check: what lies under sub comes before the files of tree, but
    // within sub b.txt comes before the file in deep. The empty folder adds nothing.
    EXPECT_EQ(Call(12, Path("tree")).texts,
              (Strings{Path("tree\\sub\\b.txt"), Path("tree\\sub\\deep\\c.txt"), Path("tree\\a.txt"),
                       Path("tree\\\x93\xfa\x96\x7b.dat")}));
    // deep is not listed, as it lies one level further down.
    EXPECT_EQ(Call(13, Path("tree")).texts, (Strings{"empty", "sub"}));
    const Result none = Call(11, Path("none"));
    EXPECT_EQ(none.type, 79) << "a missing folder lists as empty";
    EXPECT_TRUE(none.texts.empty());
}

TEST_F(FileOperationLibrary, FoldersAreMadeWithTheirParentsAndDeletedWithoutFollowingLinks)
{
    // None of the three folders exists yet, and the trailing backslash must not matter.
    EXPECT_EQ(Call(8, Path("made\\one\\two\\")), Result::Bool(true));
    EXPECT_TRUE(std::filesystem::is_directory(temp.HostPath("made/one/two")));

    // Beside the tree, a folder outside it that links reach.
    temp.MakeHostFolder("outside");
    temp.WriteHostFile("outside/precious", "keep");
    // One link leads to a folder and one straight to a file, at different depths. Deleting through
    // either would destroy "precious".
    ASSERT_EQ(::symlink(temp.HostPath("outside").c_str(), temp.HostPath("tree/sub/to-outside").c_str()), 0);
    ASSERT_EQ(::symlink(temp.HostPath("outside/precious").c_str(), temp.HostPath("tree/to-file").c_str()), 0);
    // Function 9 removes a folder with its contents. The links go with the tree, but what they
    // point to must remain.
    EXPECT_EQ(Call(9, Path("tree")), Result::Bool(true));
    EXPECT_FALSE(std::filesystem::exists(temp.HostPath("tree")));
    EXPECT_EQ(temp.ReadHostFile("outside/precious"), "keep");
}

// The fake opener records the arguments of each run, so nothing appears on the desktop during the
// test.
TEST_F(FileOperationLibrary, OnlyAFolderIsOpenedOnTheDesktop)
{
    testsupport::CFakeDesktopOpener opener;
    EXPECT_EQ(Call(10, Path("tree\\a.txt")), Result::Bool(false));
    EXPECT_EQ(Call(10, Path("tree\\none")), Result::Bool(false));
    EXPECT_EQ(Call(10, Path("tree\\sub")), Result::Bool(true));
    // Waits for the run to be recorded. The single entry also shows that the two refused calls
    // started nothing.
    const auto runs = opener.WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    // The path is resolved before comparing, since the temporary folder may itself be reached
    // through a link.
    EXPECT_EQ(runs[0], (Strings{std::filesystem::canonical(temp.HostPath("tree/sub")).string()}));
}

} // namespace

/*
 * Checks listing, creating, deleting and copying of folder trees against a real temporary folder.
 * Each test sets up files through host paths, which are UTF-8 with '/', then calls the code with
 * engine paths, which are Shift-JIS with '\', and inspects the result through the host again. This
 * shows that names are converted, that case is ignored when looking them up, and that a 0x5C trail
 * byte is not taken for a separator. Hidden files and links get special attention, because they
 * decide what a listing shows and what a delete may touch.
 */
#include "foundation/filesystem/Directory.h"

#include "foundation/filesystem/WholeFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Names = std::vector<std::string>;

TEST(Directory, ListingsSortByBytesAndSkipHiddenFiles)
{
    testsupport::CTempFolder temp;
    // The last name is one kana in UTF-8, which the listing returns as the Shift-JIS bytes 83 5C.
    for (const char* name : {"b.txt", "B2.txt", "a.txt", ".hidden", "\xE3\x82\xBD.txt"})
        temp.WriteHostFile(name, "x");
    temp.MakeHostFolder("sub");
    temp.MakeHostFolder(".git");
    // Link targets are relative to the folder that holds the link. A link to a file is listed as a
    // file, but a link to a folder, a dangling link and a pipe appear in neither list.
    ASSERT_EQ(::symlink("a.txt", temp.HostPath("link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("sub", temp.HostPath("linkdir").c_str()), 0);
    ASSERT_EQ(::symlink("missing", temp.HostPath("dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo(temp.HostPath("pipe").c_str(), 0600), 0);

    // Byte order puts 'B' (0x42) before 'a' (0x61), and the kana, starting with 0x83, comes last.
    EXPECT_EQ(ListFiles(temp.Engine()), (Names{"B2.txt", "a.txt", "b.txt", "link.txt", "\x83\x5C.txt"}));
    EXPECT_EQ(ListFiles(temp.Engine() + "\\"), ListFiles(temp.Engine()));
    // Names with a leading dot are left out of the files but kept among the folders.
    EXPECT_EQ(ListFolders(temp.Engine()), (Names{".git", "sub"}));
    EXPECT_EQ(ListFiles(temp.EnginePath("missing")), Names{});
    EXPECT_EQ(ListFiles(temp.EnginePath("a.txt")), Names{});
}

TEST(Directory, RecursiveListsPutSubfoldersFirst)
{
    testsupport::CTempFolder temp;
    temp.MakeHostFolder("F/s/t");
    temp.MakeHostFolder("F/u");
    temp.WriteHostFile("F/r", "x");
    temp.WriteHostFile("F/s/f", "x");
    temp.WriteHostFile("F/s/t/g", "x");
    temp.WriteHostFile("F/u/h", "x");
    const std::string f = temp.EnginePath("F");

    EXPECT_EQ(ListFoldersRecursive(f), (Names{f + "\\s", f + "\\s\\t", f + "\\u"}));
    // The files follow the order of the recursive folder list, s, s\t, u, and the top folder's own
    // files come last. So "r" ends the list although it sorts before "s".
    EXPECT_EQ(ListFilesRecursive(f), (Names{f + "\\s\\f", f + "\\s\\t\\g", f + "\\u\\h", f + "\\r"}));
    // A trailing '\' is not doubled in the paths.
    EXPECT_EQ(ListFilesRecursive(f + "\\").back(), f + "\\r");
}

TEST(Directory, CreateMakesEveryMissingParent)
{
    testsupport::CTempFolder temp;
    temp.MakeHostFolder("x");
    EXPECT_TRUE(CreateDirectoryTree(temp.EnginePath("X\\y\\z")));
    struct stat st;
    EXPECT_EQ(::stat(temp.HostPath("x/y/z").c_str(), &st), 0) << "made inside the existing x";
    // A tree that already exists counts as success.
    EXPECT_TRUE(CreateDirectoryTree(temp.EnginePath("x\\y\\z")));
    // Save folders are written with a trailing '\'.
    EXPECT_TRUE(CreateDirectoryTree(temp.EnginePath("save\\game\\")));
    EXPECT_EQ(::stat(temp.HostPath("save/game").c_str(), &st), 0);

    // "\xFA\x5C" is one kanji, not a folder "\xFA" and a separator.
    EXPECT_TRUE(CreateDirectoryTree(temp.EnginePath("k\\\xFA\x5C\\sub")));
    EXPECT_EQ(::stat(temp.HostPath("k/\xE7\xBA\x8A/sub").c_str(), &st), 0);
    temp.WriteHostFile("k/\xE7\xBA\x8A/sub/f.txt", "found");
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(temp.EnginePath("K\\\xFA\x5C\\SUB\\F.TXT"), 4096, bytes) == EBoundedRead::Read) << "found in another case";
    EXPECT_EQ(ListFiles(temp.EnginePath("k\\\xFA\x5C\\sub")), Names{"f.txt"});

    temp.WriteHostFile("file", "x");
    // A regular file in the way is a failure, both as the last part of the path and as a parent.
    EXPECT_FALSE(CreateDirectoryTree(temp.EnginePath("file")));
    EXPECT_FALSE(CreateDirectoryTree(temp.EnginePath("file\\below")));
    EXPECT_FALSE(CreateDirectoryTree(""));
    // A single name of 1048576 characters is far longer than the host accepts, so it has to fail
    // cleanly.
    EXPECT_FALSE(CreateDirectoryTree(temp.EnginePath(std::string(1 << 20, 'd'))));
}

TEST(Directory, DeleteRemovesTheTreeButNotHiddenFiles)
{
    testsupport::CTempFolder temp;
    temp.MakeHostFolder("tree/a/b");
    temp.WriteHostFile("tree/a/b/f", "x");
    temp.WriteHostFile("tree/g", "x");
    EXPECT_TRUE(DeleteDirectoryTree(temp.EnginePath("Tree")));
    struct stat st;
    EXPECT_NE(::stat(temp.HostPath("tree").c_str(), &st), 0);
    EXPECT_TRUE(DeleteDirectoryTree(temp.EnginePath("tree"))) << "nothing there is no failure";

    temp.MakeHostFolder("kept/sub");
    temp.WriteHostFile("kept/sub/.hidden", "x");
    // The hidden file is left in place, so its folder cannot be removed and the call reports
    // failure.
    EXPECT_FALSE(DeleteDirectoryTree(temp.EnginePath("kept")));
    EXPECT_EQ(temp.ReadHostFile("kept/sub/.hidden"), "x");

    // Through a link it would empty a folder outside the tree.
    temp.MakeHostFolder("outside");
    temp.WriteHostFile("outside/precious", "x");
    ASSERT_EQ(::symlink("outside", temp.HostPath("link").c_str()), 0);
    EXPECT_FALSE(DeleteDirectoryTree(temp.EnginePath("link")));
    EXPECT_EQ(temp.ReadHostFile("outside/precious"), "x");
}

TEST(Directory, CopyReplacesFilesAndRefusesToCopyIntoItself)
{
    testsupport::CTempFolder temp;
    temp.MakeHostFolder("src/sub");
    temp.WriteHostFile("src/a", "new a");
    temp.WriteHostFile("src/sub/b", "new b");
    temp.MakeHostFolder("dst");
    temp.WriteHostFile("dst/a", "old a");
    temp.WriteHostFile("dst/other", "kept");

    // The destination comes first and the source second. Existing files are replaced, and files
    // found only in the destination stay.
    EXPECT_TRUE(CopyDirectoryTree(temp.EnginePath("dst"), temp.EnginePath("src")));
    EXPECT_EQ(temp.ReadHostFile("dst/a"), "new a");
    EXPECT_EQ(temp.ReadHostFile("dst/sub/b"), "new b");
    EXPECT_EQ(temp.ReadHostFile("dst/other"), "kept");

    // A copy into its own subfolder could keep finding the folders it has just made, so it is
    // refused.
    EXPECT_FALSE(CopyDirectoryTree(temp.EnginePath("src\\sub\\deeper"), temp.EnginePath("src")));
    EXPECT_FALSE(CopyDirectoryTree(temp.EnginePath("src"), temp.EnginePath("src")));
    EXPECT_FALSE(CopyDirectoryTree(temp.EnginePath("elsewhere"), temp.EnginePath("missing")));
    // "srcopy" begins with "src" but is a sibling, so the check for nesting has to compare whole
    // path parts.
    EXPECT_TRUE(CopyDirectoryTree(temp.EnginePath("srcopy"), temp.EnginePath("src"))) << "a name that only starts alike";
}

} // namespace

/*
 * Tests the path class, both its pure text handling and the folders it looks up. The text rules
 * run on Shift-JIS strings, where a 0x5C byte can be the second half of a character. The folder
 * setters each replace the whole path, drawing on the start folder, the environment or the running
 * program, and the user folders are also created on disk.
 */
#include "foundation/filesystem/FilePath.h"

#include "platform/HostPath.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace {

using filesystem::CFilePath;

TEST(FilePath, BackslashRulesWalkTwoByteCharactersWhole)
{
    struct SCase {
        const char* path;
        const char* added;
        const char* removed;
    };
    const SCase cases[] = {
        {"", "", ""},
        {"abc", "abc\\", "abc"},
        {"C:\\a\\", "C:\\a\\", "C:\\a"},
        {"C:\\", "C:\\", "C:\\"},        // a drive root keeps its '\'
        {"\\", "\\", "\\"},              // and so does this host's root
        {"\x95\x5C", "\x95\x5C\\", "\x95\x5C"}, // the 0x5C is a trail byte
    };
    for (const SCase& c : cases) {
        CFilePath added(c.path);
        added.AddBackslash();
        EXPECT_EQ(added.Get(), c.added) << c.path;
        CFilePath removed(c.path);
        removed.RemoveBackslash();
        EXPECT_EQ(removed.Get(), c.removed) << c.path;
    }

    const CFilePath bare("name.txt");
    EXPECT_EQ(bare.GetDirectory(), "");
    EXPECT_EQ(bare.GetFileName(), "name.txt");
    // The character 95 5C ends in a backslash byte right before the real separator, so the split
    // has to fall on the second 5C.
    const CFilePath deep("a\\\x95\x5C\\b.txt");
    EXPECT_EQ(deep.GetDirectory(), "a\\\x95\x5C");
    EXPECT_EQ(deep.GetFileName(), "b.txt");
}

TEST(FilePath, DebugFoldersLieInTheStartFolder)
{
    const testsupport::CStartFolder start("\\games\\mine\\");
    CFilePath path;
    path.SetDebugFirstFolder();
    EXPECT_EQ(path.Get(), "\\games\\mine\\DebugData\\01_First");
    path.SetDebugLastFolder();
    // Append puts the separator in by itself.
    path.Append("cg.png");
    EXPECT_EQ(path.Get(), "\\games\\mine\\DebugData\\02_Last\\cg.png");
}

TEST(FilePath, UserFoldersComeFromTheEnvironmentAndAreMade)
{
    testsupport::CTempFolder temp;
    const testsupport::CStartFolder start("\\start");
    ::setenv("HOME", temp.Host().c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", temp.HostPath("My Docs/").c_str(), 1);
    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);

    CFilePath path;
    // The variable's trailing '/' is dropped, and the folder did not exist before this call.
    path.SetDocumentsFolder();
    EXPECT_EQ(path.Get(), temp.EnginePath("My Docs"));
    struct stat st;
    EXPECT_EQ(::stat(temp.HostPath("My Docs").c_str(), &st), 0);
    // A relative XDG_DATA_HOME is ignored, so the default .local/share below HOME is used.
    path.SetAppDataFolder();
    EXPECT_EQ(path.Get(), temp.EnginePath(".local\\share"));
    EXPECT_EQ(::stat(temp.HostPath(".local/share").c_str(), &st), 0);

    // A home where nothing can be made: the start folder stands in.
    temp.WriteHostFile("file", "x");
    ::setenv("HOME", temp.HostPath("file").c_str(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    // HOME is now a regular file, so no folder can be created below it.
    path.SetDocumentsFolder();
    EXPECT_EQ(path.Get(), "\\start");

    path.SetModulePath();
    // This is the name of the test executable, so renaming that program means changing this line.
    EXPECT_EQ(path.GetFileName(), "merel_tests_foundation");
    EXPECT_EQ(path.Get().front(), '\\');
}

} // namespace

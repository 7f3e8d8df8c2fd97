#include "platform/HostPath.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(HostPath, GamePathsFindDataWrittenInAnotherCase)
{
    testsupport::CTempFolder temp;
    temp.MakeHostFolder("data/sub");
    temp.WriteHostFile("data/sub/file.txt", "x");
    // "\x83\x5C" is a character whose second byte is '\': it must not split.
    temp.MakeHostFolder("\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88");
    temp.WriteHostFile("A.txt", "upper");
    temp.WriteHostFile("a.txt", "lower");

    struct SCase {
        const char* engine;
        const char* host;
    };
    const SCase cases[] = {
        {"Data\\Sub\\File.TXT", "data/sub/file.txt"},
        {"data\\sub\\file.txt", "data/sub/file.txt"},
        {"DATA/SUB\\file.txt", "data/sub/file.txt"},
        {"Data\\Sub\\", "data/sub/"},
        {"\x83\x5C\x83\x74\x83\x67", "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88"},
        // Where no entry matches, the rest stays as written (a new file).
        {"Data\\New\\Save.DAT", "data/New/Save.DAT"},
        {"Data\\Sub\\New.TXT", "data/sub/New.TXT"},
        // Exact names win; among case-blind matches the smallest in bytes.
        {"a.txt", "a.txt"},
        {"A.TXT", "A.txt"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(platform::ToHostPath(temp.EnginePath(c.engine)), temp.HostPath(c.host)) << c.engine;
}

TEST(HostPath, EnginePathsAreCodePage932WithBackslashes)
{
    EXPECT_EQ(platform::ToEnginePath("/home/u/\xE3\x82\xBD"), "\\home\\u\\\x83\x5C");
    EXPECT_EQ(platform::ToHostPath(""), "");
    EXPECT_EQ(platform::ToHostPath("\\no-such-folder-here\\X"), "/no-such-folder-here/X");
}

TEST(HostPath, OverlongPathsAreLeftToTheSystemToRefuse)
{
    // Walked component by component this would take hours.
    std::string path;
    for (int i = 0; i < 300000; ++i)
        path += "..\\";
    std::string expected(path);
    std::replace(expected.begin(), expected.end(), '\\', '/');
    EXPECT_EQ(platform::ToHostPath(path), expected);
}

} // namespace

/*
 * Covers the small services of the main system: the folders the game uses, the version text, the
 * two variable tables, the list of callbacks to release and the timer. The path tests run in
 * temporary folders with the environment pointed at them, write a setting or version file, and
 * check what is derived from it. The timer test replaces the process's tick source for its
 * duration and has to put the old one back.
 */
#include "host/mainsystem/MainSystemServices.h"
#include "host/mainsystem/QuillPath.h"
#include "host/mainsystem/SystemVariable.h"

#include "foundation/thread/MonotonicClock.h"
#include "platform/Clock.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Builds a setting file as the tag followed by two 32-bit numbers, lowest byte first. With a
// four-letter tag that makes 12 bytes, so the case cut to 10 ends in the middle of the mode.
std::string SettingFile(const std::string& tag, std::int32_t version, std::int32_t mode)
{
    std::string bytes = tag;
    for (std::int32_t value : {version, mode}) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    }
    return bytes;
}

class QuillPath : public ::testing::Test {
protected:
    // The two variables send the documents and data folders into a temporary home, so the user's
    // real folders play no part in the result.
    void SetUp() override
    {
        game.MakeHostFolder("InstallInfo");
        setenv("XDG_DOCUMENTS_DIR", (home.Host() + "/docs").c_str(), 1);
        setenv("XDG_DATA_HOME", (home.Host() + "/data").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_DOCUMENTS_DIR");
        unsetenv("XDG_DATA_HOME");
    }

    // The game and the home are separate folders, so the three possible save roots can't be
    // mistaken for one another. The start folder is taken from the game folder and must therefore
    // be declared after it.
    testsupport::CTempFolder game;
    testsupport::CTempFolder home;
    testsupport::CStartFolder start{game.Engine()};
};

TEST_F(QuillPath, SaveRootFollowsTheSettingFile)
{
    const std::string documents = home.Engine() + "\\docs\\MerelSoft\\Game\\";
    const std::string appData = home.Engine() + "\\data\\MerelSoft\\Game\\";
    const std::string gameFolder = game.Engine() + "\\";
    struct SCase {
        const char* what;
        std::string file; // empty: no file
        std::string root;
    };
    // Only version 0 with mode 1 or 2 moves the save folder. A missing, short or wrongly tagged
    // file, another version or another mode all fall back to the documents folder, while bytes
    // after the mode are ignored.
    const SCase cases[] = {
        {"no file", "", documents},
        {"mode 0", SettingFile("SFSF", 0, 0), documents},
        {"mode 1", SettingFile("SFSF", 0, 1), appData},
        {"mode 2", SettingFile("SFSF", 0, 2), gameFolder},
        {"mode 3", SettingFile("SFSF", 0, 3), documents},
        {"negative mode", SettingFile("SFSF", 0, -1), documents},
        {"version 1", SettingFile("SFSF", 1, 1), documents},
        {"bad tag", SettingFile("SFSG", 0, 1), documents},
        {"short", SettingFile("SFSF", 0, 1).substr(0, 10), documents},
        {"extra bytes", SettingFile("SFSF", 0, 1) + "tail", appData},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case wrote, so a case with an empty text really runs without a
        // file.
        std::remove(game.HostPath("InstallInfo/SaveFolderSetting.ini").c_str());
        if (!c.file.empty())
            game.WriteHostFile("InstallInfo/SaveFolderSetting.ini", c.file);
        mainsystem::CQuillPath paths;
        paths.Setup("Game");
        EXPECT_EQ(paths.GetSaveFolder(), c.root);
        EXPECT_EQ(paths.GetGameFolder(), gameFolder);
        EXPECT_EQ(paths.GetGameFolderCopy(), gameFolder);
    }
}

// With no game name the path ends after the company folder, with one separator and not two.
TEST_F(QuillPath, EmptyGameNameGivesTheCompanyFolder)
{
    mainsystem::CQuillPath paths;
    paths.Setup("");
    EXPECT_EQ(paths.GetSaveFolder(), home.Engine() + "\\docs\\MerelSoft\\");
}

TEST_F(QuillPath, VersionTextFromFileOrNumber)
{
    EXPECT_EQ(mainsystem::MakeVersionText(100), "1.00");
    EXPECT_EQ(mainsystem::MakeVersionText(123), "1.23");
    // The last two digits are the part after the point and keep their leading zero: 1005 is 10 and
    // 05.
    EXPECT_EQ(mainsystem::MakeVersionText(1005), "10.05");
    // An empty file counts as no text, so the number is used. Otherwise the file wins and is taken
    // as it is, line break included.
    game.WriteHostFile("Version.txt", "");
    EXPECT_EQ(mainsystem::MakeVersionText(100), "1.00");
    game.WriteHostFile("Version.txt", "2.0 beta\r\n");
    EXPECT_EQ(mainsystem::MakeVersionText(100), "2.0 beta\r\n");
    // The length 8 is given because the text holds a zero byte: 3 characters, the zero and 4 more.
    // Without it the string would end at the zero and the test would prove nothing about the bytes
    // behind it.
    game.WriteHostFile("Version.txt", std::string("3.1\0junk", 8));
    EXPECT_EQ(mainsystem::MakeVersionText(100), "3.1");
}

// Entries are ordered by name, not by insertion: "a" is set second but is at index 0. Setting "b"
// again replaces its value and leaves the count at 2.
TEST(SystemVariable, TwoOrderedTables)
{
    mainsystem::CSystemVariable vars;
    vars.Set("b", "2");
    vars.Set("a", "1");
    vars.Set("b", "two");
    vars.Set2("a", "other");
    EXPECT_TRUE(vars.Exists("a"));
    EXPECT_FALSE(vars.Exists("c"));
    EXPECT_EQ(vars.GetCount(), 2);
    EXPECT_STREQ(vars.GetValueAt(0), "1");
    EXPECT_STREQ(vars.GetValueAt(1), "two");
    // An index outside the table, like a missing name, gives an empty string and not a null
    // pointer, so a caller can use the result directly.
    EXPECT_STREQ(vars.GetValueAt(2), "");
    EXPECT_STREQ(vars.GetValueAt(-1), "");
    EXPECT_STREQ(vars.Get("missing"), "");
    EXPECT_STREQ(vars.Get2("a"), "other");
    // Only the first table loses "a"; the entry of the same name in the second is still counted
    // below. Removing an unknown name changes nothing.
    vars.Remove("a");
    vars.Remove("never");
    EXPECT_EQ(vars.GetCount(), 1);
    EXPECT_EQ(vars.GetCount2(), 1);
}

// Writes its number to a shared log on each release and never deletes itself, so it can live on
// the stack. The log is held by reference and must outlive the object.
class CCountedObject : public IInterface {
public:
    CCountedObject(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
    int AddRef() override { return 2; }
    int Release() override
    {
        m_log.push_back(m_id);
        return 0;
    }

private:
    std::vector<int>& m_log;
    int m_id;
};

TEST(SetCallback, ReleasesInOrderOnce)
{
    std::vector<int> released;
    CCountedObject first(released, 1);
    CCountedObject second(released, 2);
    mainsystem::CSetCallback callbacks;
    callbacks.Add(&first);
    callbacks.Add(nullptr);
    callbacks.Add(&second);
    callbacks.ReleaseAll();
    // The second call finds an empty list. If the first had left its entries in place, the log
    // would read 1, 2, 1, 2.
    callbacks.ReleaseAll();
    EXPECT_EQ(released, (std::vector<int>{1, 2}));
}

// A global, because the tick source is a plain function that can't carry state of its own.
std::uint32_t g_tick = 0;
std::uint32_t FakeTick() { return g_tick; }

TEST(MainTimer, CountsFromTheLastReset)
{
    // The process's monotonic clock never runs back: the fake ticks start
    // past whatever an earlier test in this process read.
    const std::uint32_t start = GetMonotonicTime() + 5000;
    const platform::TickSource previous = platform::SetTickSource(FakeTick);
    g_tick = start;
    mainsystem::CTimer timer;
    timer.Reset();
    g_tick = start + 250;
    EXPECT_EQ(timer.GetTime(), 250u);
    timer.Reset();
    EXPECT_EQ(timer.GetTime(), 0u);
    // The tick source is shared by the whole process, so later tests would otherwise read a clock
    // that stands still.
    platform::SetTickSource(previous);
}

} // namespace

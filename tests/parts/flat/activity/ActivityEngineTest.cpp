// Where activity files are found: the archive, and in debug mode the two
// debug folders around it and the name as a path inside the game folder.
#include "tests/parts/flat/activity/ActivityFixture.h"

namespace {

using activitytest::ActivityDebugTest;
using activitytest::ActivityTest;

// The bytes come back as a string for easy comparison. Whether the file was found is reported
// separately, since an empty string would not tell a missing file from an empty one.
std::string Load(partsengine::CActivityEngine& engine, const std::string& name, bool& found)
{
    std::vector<std::uint8_t> bytes;
    found = engine.LoadActivity(name, bytes);
    return std::string(bytes.begin(), bytes.end());
}

class ActivityEngineDebug : public ActivityDebugTest {
protected:
    void SetUp() override
    {
        ActivityDebugTest::SetUp();
        // Each name tests one step of the search: "both" is in the first folder and the archive,
        // "late" in the archive and the last folder, "packed" and "last" in a single place. The
        // contents name their source, so a wrong order shows in the bytes.
        WriteArchive({{"both", "archive both"}, {"packed", "archive packed"}, {"late", "archive late"}});
        WriteGameFile("DebugData/01_First/Activity/both.pact", "first both");
        WriteGameFile("DebugData/02_Last/Activity/late.pact", "last late");
        WriteGameFile("DebugData/02_Last/Activity/last.pact", "last only");
        WriteGameFile("sub/loose.pact", "loose");
        WriteGameFile("outside.pact", "outside");
    }
};

TEST_F(ActivityEngineDebug, TheFirstFolderComesBeforeTheArchiveAndTheLastFolderAndPathsAfterIt)
{
    struct SCase {
        const char* name;
        const char* bytes;
    };
    // The extension may be missing or different: "last.txt" still finds last.pact. Paths work with
    // either slash.
    const SCase cases[] = {
        {"both", "first both"},       {"both.pact", "first both"}, {"packed", "archive packed"},
        {"late", "archive late"},     {"last", "last only"},       {"last.txt", "last only"},
        {"sub\\loose.pact", "loose"}, {"sub/loose.pact", "loose"},
    };
    for (const SCase& c : cases) {
        bool found = false;
        EXPECT_EQ(Load(Activities(), c.name, found), c.bytes) << c.name;
        EXPECT_TRUE(found) << c.name;
        EXPECT_TRUE(Activities().ExistsActivity(c.name)) << c.name;
    }
}

TEST_F(ActivityEngineDebug, NamesLeadingOutOfTheFoldersFindNothing)
{
    const std::string rooted = frame.Folder().HostPath("outside.pact");
    // "sub\\..\\outside.pact" would end at a file that exists, so it is the form of the name that
    // is refused, not a missing file.
    for (const std::string& name : {std::string("sub\\..\\outside.pact"), std::string("..\\outside.pact"), rooted,
                                    std::string("C:outside.pact"), std::string(""), std::string("missing")}) {
        // Just the load is captured, because ExistsActivity() is asked after the capture has
        // ended. found starts as true so that the engine has to clear it.
        testing::internal::CaptureStderr();
        bool found = true;
        EXPECT_EQ(Load(Activities(), name, found), "") << name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(found) << name;
        EXPECT_FALSE(Activities().ExistsActivity(name)) << name;
        EXPECT_NE(log.find("アクティビティファイルが存在しません【" + platform::Cp932ToUtf8(name) + "】"),
                  std::string::npos)
            << log;
    }
    // A folder of the name is no file.
    frame.Folder().MakeHostFolder("DebugData/01_First/Activity/dir.pact");
    // The folder carries the extension, so it has exactly the name that a lookup of "dir" would
    // want.
    EXPECT_FALSE(Activities().ExistsActivity("dir"));
}

using ActivityEngineRelease = ActivityTest;

TEST_F(ActivityEngineRelease, OnlyTheArchiveIsRead)
{
    WriteArchive({{"packed", "archive packed"}});
    // The same name with other bytes: if the debug folder were searched, "first" would win over
    // the archive.
    WriteGameFile("DebugData/01_First/Activity/packed.pact", "first");
    WriteGameFile("DebugData/02_Last/Activity/last.pact", "last");
    WriteGameFile("loose.pact", "loose");
    bool found = false;
    EXPECT_EQ(Load(Activities(), "packed", found), "archive packed");
    EXPECT_TRUE(found);
    for (const char* name : {"last", "loose.pact"}) {
        EXPECT_EQ(Load(Activities(), name, found), "") << name;
        EXPECT_FALSE(found) << name;
        EXPECT_FALSE(Activities().ExistsActivity(name)) << name;
    }
    EXPECT_FALSE(Activities().IsLooseFiles());
}

} // namespace

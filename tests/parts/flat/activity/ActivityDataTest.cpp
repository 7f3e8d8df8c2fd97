// One activity: its names, flags, end keys and extension, the removal of
// its parts from a scene and its save data.
#include "data/mainexfile/MainEXFile.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "tests/parts/flat/activity/ActivityFixture.h"

namespace {

using activitytest::ActivityTest;
using partsengine::CActivityData;

using ActivityData = ActivityTest;

TEST_F(ActivityData, NamesAreUniqueByNameAndNumberAndSortedByBytes)
{
    CActivityData act;
    // Name and number must each be new within the activity: "c" is refused because 2 is taken, "a"
    // with 9 because the name is. A refused call changes nothing, so the count stays 3. The later
    // blocks go on from this state.
    ASSERT_TRUE(act.AddPartName("b", 2));
    ASSERT_TRUE(act.AddPartName("\x83p", 3));
    ASSERT_TRUE(act.AddPartName("a", 1));
    EXPECT_FALSE(act.AddPartName("c", 2));
    EXPECT_FALSE(act.AddPartName("a", 9));
    EXPECT_EQ(act.GetPartNameCount(), 3);
    std::string name;
    int number = 0;
    // Bytes compare unsigned: the two-byte name comes last.
    const std::vector<std::pair<std::string, int>> expected = {{"a", 1}, {"b", 2}, {"\x83p", 3}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(act.GetPartByIndex(i, name, number));
        EXPECT_EQ(std::make_pair(name, number), expected[i]);
    }
    EXPECT_FALSE(act.GetPartByIndex(3, name, number));
    EXPECT_FALSE(act.GetPartByIndex(-1, name, number));
    // An unknown number gives an empty name and an unknown name gives 0, so 0 cannot serve as a
    // real part number.
    EXPECT_EQ(act.GetPartName(2), "b");
    EXPECT_EQ(act.GetPartName(7), "");
    EXPECT_EQ(act.GetPartNumber("z"), 0);

    // Removing a name that is not there still succeeds, but it is not recorded among the removed
    // names.
    EXPECT_TRUE(act.RemovePartName("z"));
    EXPECT_TRUE(act.GetRemovedNames().empty());
    EXPECT_TRUE(act.RemovePartName("a"));
    EXPECT_FALSE(act.HasPartNumber(1));
    // The number is free again.
    EXPECT_TRUE(act.AddPartName("d", 1));
    act.ClearPartNames();
    EXPECT_EQ(act.GetPartNameCount(), 0);
    // Clearing records the names it drops beside those removed earlier: "a" was already in the
    // set, and "d", which took over its number 1, joins it.
    EXPECT_EQ(act.GetRemovedNames(), (std::set<std::string>{"a", "b", "d", "\x83p"}));

    // An index without an end key gives 0, which could also be a key's value, so the count has to
    // be asked to tell them apart. After 27 is removed, -5 is left at index 0 and index 1 is past
    // the end.
    EXPECT_EQ(act.GetEndKey(0), 0);
    act.AddEndKey(27);
    act.AddEndKey(-5);
    act.RemoveEndKey(27);
    EXPECT_EQ(act.GetEndKeyCount(), 1);
    EXPECT_EQ(act.GetEndKey(1), 0);
    EXPECT_TRUE(act.HasEndKey(-5));
}

TEST_F(ActivityData, TheExtensionReaderIsRegisteredWhileTheActivityHoldsIt)
{
    // Kept outside the block so that the last id can still be looked up once the activity holding
    // its reader is destroyed.
    int first = -1;
    {
        CActivityData act;
        act.SetExtension("value = 7");
        first = act.GetExtensionReaderId();
        ASSERT_NE(first, -1);
        ASSERT_NE(FindMainEXReader(first), nullptr);
        EXPECT_EQ(FindMainEXReader(first)->GetInt("value", 0), 7);
        act.SetExtension("value = 8");
        // A new extension text unregisters the reader of the old one, so an id must not be kept
        // across SetExtension().
        EXPECT_EQ(FindMainEXReader(first), nullptr);
        const int second = act.GetExtensionReaderId();
        ASSERT_NE(second, -1);
        // Moved, the reader goes with the activity.
        CActivityData moved(std::move(act));
        // The source gives up its id in the move. Both objects live until the end of the block,
        // and the reader has to belong to just one of them.
        EXPECT_EQ(act.GetExtensionReaderId(), -1);
        EXPECT_EQ(moved.GetExtensionReaderId(), second);
        // Text that does not analyse is kept without a reader.
        moved.SetExtension("value = [");
        EXPECT_EQ(moved.GetExtensionReaderId(), -1);
        EXPECT_EQ(moved.GetExtension(), "value = [");
        // The old reader is dropped even though the new text yields none; otherwise the id would
        // go on answering for a text that has been replaced.
        EXPECT_EQ(FindMainEXReader(second), nullptr);
        moved.SetExtension("value = 9");
        first = moved.GetExtensionReaderId();
    }
    EXPECT_EQ(FindMainEXReader(first), nullptr);
}

TEST_F(ActivityData, RemovingThePartsCollectsUserValuesAndKeepsSystemPartsAndEndKeys)
{
    // Three cases side by side: 10 is an ordinary part with a user value, 11 is a system part, and
    // 12 is named below without anything being set up for it here.
    Part(10)->EditModel().userValue = 5;
    Part(11)->SetSystemPart(true);
    CActivityData act;
    ASSERT_TRUE(act.AddPartName("a", 10));
    ASSERT_TRUE(act.AddPartName("b", 11));
    ASSERT_TRUE(act.AddPartName("c", 12));
    act.AddEndKey(13);
    std::vector<int> values;
    act.RemovePartsFromScene(&Scene(), values);
    // There is one value for each name, in name order, so the list lines up with the names even
    // where nothing was removed: 5 for "a", then -1 for "b" and "c".
    EXPECT_EQ(values, (std::vector<int>{5, -1, -1}));
    EXPECT_FALSE(Scene().PartExists(10));
    // The system part stays in the scene but loses its name in the activity like the others. The
    // end keys are untouched, so the activity can be used on without its parts.
    EXPECT_TRUE(Scene().PartExists(11));
    EXPECT_EQ(act.GetPartNameCount(), 0);
    EXPECT_TRUE(act.HasEndKey(13));
}

TEST_F(ActivityData, TheSceneRemovesARegisteredActivityWithItsParts)
{
    ASSERT_TRUE(Map().ReadFromText("act", T("バージョン = 6\r\nアクティビティ\r\n*\t\"p\"\r\n*\t*\t種類別情報\r\n"
                                            "*\t*\t*\tパーツタイプ = \"低レベルパーツ\"\r\n"),
                                   &Scene(), true));
    // Reading gives the part a new number, so it has to be asked for by name. It is copied now
    // because the activity is gone after the removal.
    const int number = Map().Find("act")->GetPartNumber("p");
    ASSERT_TRUE(Scene().PartExists(number));
    Part(number)->EditModel().userValue = 8;
    std::vector<int> values;
    // An unknown name is reported as false and leaves the registered activity alone.
    EXPECT_FALSE(Scene().RemoveActivity("none", values));
    ASSERT_TRUE(Scene().RemoveActivity("act", values));
    EXPECT_EQ(values, (std::vector<int>{8}));
    EXPECT_FALSE(Scene().PartExists(number));
    EXPECT_EQ(Map().Find("act"), nullptr);
}

// Save data of an activity, written field by field.
struct SRecord {
    // The defaults describe the same activity that SaveDataOfEveryVersionLoads builds, with names
    // and keys already in sorted order, so that Write() can be compared with its saved bytes.
    int dataVersion = 6;
    std::vector<std::pair<std::string, int>> names = {{"a", 5}, {"b", 7}};
    std::vector<std::string> removed = {"gone"};
    int groups = 0;
    std::vector<int> keys = {-5, 13};

    std::vector<std::uint8_t> Write() const
    {
        fileimage::CFileImageMaker m;
        m.WriteInt32(dataVersion);
        m.WriteInt32(int(names.size()));
        for (const auto& [name, number] : names) {
            m.WriteString(name);
            m.WriteInt32(number);
        }
        // Removed names are part of the record from version 3; a version 2 record goes straight
        // from the names to what follows.
        if (dataVersion >= 3) {
            m.WriteInt32(int(removed.size()));
            for (const std::string& name : removed)
                m.WriteString(name);
        }
        // Before version 6 a group list stands here, and its count is written even when it is 0. A
        // reader has to step over each group, made of a name, two counted strings and an int, or
        // it would take group bytes for end keys.
        if (dataVersion < 6) {
            m.WriteInt32(groups);
            for (int i = 0; i < groups; ++i) {
                m.WriteString("group");
                m.WriteInt32(2);
                m.WriteString("x");
                m.WriteString("y");
                m.WriteInt32(0);
            }
        }
        m.WriteInt32(int(keys.size()));
        for (const int key : keys)
            m.WriteInt32(key);
        return m.GetImage();
    }
};

TEST_F(ActivityData, SaveDataOfEveryVersionLoads)
{
    // Names and keys are added in the wrong order to show that saving sorts them. The closed name,
    // the extension and the background image are set to show that they are not saved: the bytes
    // still equal a record without them.
    CActivityData source;
    ASSERT_TRUE(source.AddPartName("b", 7));
    ASSERT_TRUE(source.AddPartName("a", 5));
    ASSERT_TRUE(source.AddPartName("gone", 6));
    source.RemovePartName("gone");
    source.AddEndKey(13);
    source.AddEndKey(-5);
    source.AddClosedName("a");
    source.SetExtension("x = 1");
    source.SetBackgroundImage("bg");
    fileimage::CFileImageMaker saved;
    ASSERT_TRUE(source.Save(saved));
    EXPECT_EQ(saved.GetImage(), SRecord{}.Write());

    struct SCase {
        const char* what;
        int partsStateVersion;
        SRecord record;
        bool loads;
        std::size_t names, removed, keys;
    };
    SRecord v2, v3, v5, v5Groups, zero;
    v2.dataVersion = 2;
    v3.dataVersion = 3;
    v5.dataVersion = 5;
    v5Groups.dataVersion = 5;
    v5Groups.groups = 2;
    zero.names[0].second = 0;
    // The first number is the version of the surrounding parts state, the second is inside the
    // record. With parts state 7 the load succeeds with an empty activity and does not touch the
    // reader; a part number of 0 makes the load fail.
    const SCase cases[] = {
        {"data version 6", 40, SRecord{}, true, 2, 1, 2},
        {"data version 2", 40, v2, true, 2, 0, 2},
        {"data version 3", 40, v3, true, 2, 1, 2},
        {"data version 5", 40, v5, true, 2, 1, 2},
        {"data version 5 with groups", 40, v5Groups, true, 2, 1, 2},
        {"parts state 7", 7, SRecord{}, true, 0, 0, 0},
        {"part number 0", 40, zero, false, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        const std::vector<std::uint8_t> bytes = c.record.Write();
        fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
        CActivityData loaded;
        ASSERT_EQ(loaded.Load(c.partsStateVersion, reader), c.loads) << c.what;
        if (!c.loads)
            continue;
        EXPECT_EQ(loaded.GetPartNameCount(), int(c.names)) << c.what;
        EXPECT_EQ(loaded.GetRemovedNames().size(), c.removed) << c.what;
        EXPECT_EQ(loaded.GetEndKeyCount(), int(c.keys)) << c.what;
        if (c.names) {
            EXPECT_EQ(loaded.GetPartNumber("b"), 7) << c.what;
        }
        // These are not in the record, so a loaded activity has them at their defaults.
        EXPECT_FALSE(loaded.IsClosed("a"));
        EXPECT_EQ(loaded.GetExtension(), "");
        EXPECT_EQ(loaded.GetExtensionReaderId(), -1);
        // The version-7 image's record stays unread.
        EXPECT_EQ(reader.Remaining() == 0, c.partsStateVersion >= 8) << c.what;
    }
    // Every cut of the record fails.
    const std::vector<std::uint8_t> whole = SRecord{}.Write();
    // The cuts run from no bytes at all to one byte short. Each must fail, including those that
    // fall between two complete fields, where a count promises more than is left.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        fileimage::CFileImageAnalyser reader(whole.data(), whole.data() + cut);
        CActivityData loaded;
        EXPECT_FALSE(loaded.Load(40, reader)) << cut;
    }
}

} // namespace

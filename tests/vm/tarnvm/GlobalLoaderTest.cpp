/*
 * Tests loading saved globals, and the log kept in the same file, with images the saver wrote,
 * images built by hand and images damaged on purpose. A value is loaded only if its saved name and
 * type still fit the running program; the others keep what they have. A load checks the whole
 * image before it changes a global, so a bad file leaves the program as it was. Failures are also
 * checked by the message boxes they raise, in order.
 */
#include "vm/tarnvm/GlobalLoader.h"

#include "tests/vm/tarnvm/GlobalSaveFixture.h"

#include <functional>

namespace {

using namespace globalsavetest;

// Three letters and the closing NUL make 4 bytes. Tests that use FieldAt must therefore save with
// a key of this length.
constexpr std::size_t kHeaderAt = 4; // after the key "key"

std::size_t FieldAt(globalsave::EHeaderField field)
{
    return kHeaderAt + 4 * static_cast<std::size_t>(field);
}

std::int32_t Read(const std::vector<std::uint8_t>& image, std::size_t at)
{
    std::int32_t value = 0;
    // Names of any length lie between the numbers, so a number may start at an odd address; memcpy
    // copes with that where a cast pointer might not.
    std::memcpy(&value, image.data() + at, 4);
    return value;
}

void Write(std::vector<std::uint8_t>& image, std::size_t at, std::int32_t value)
{
    std::memcpy(image.data() + at, &value, 4);
}

// Where the stored value of globals-table record `index` lies.
std::size_t GlobalValueAt(const std::vector<std::uint8_t>& image, int index)
{
    std::size_t at = static_cast<std::size_t>(Read(image, FieldAt(globalsave::GlobalsOffset)));
    // A record is two 4-byte numbers, the second being the value, then the name with its NUL.
    // After a first record named "i" the next one starts 8 + 1 + 1 = 10 bytes on, so its value
    // lies 14 bytes into the table.
    for (int record = 0; record < index; ++record) {
        at += 8;
        while (image[at] != 0)
            ++at;
        ++at;
    }
    return at + 4;
}

// Two globals of group A, as a version 7 file keeps them: a 56-byte header
// without the log fields.
std::vector<std::uint8_t> Version7Image(std::int32_t version = 7)
{
    CImageWriter image;
    image.Text("key");
    const std::int32_t header = image.Position();
    // The offsets are known only once the sections are written, so the 14 fields of 4 bytes start
    // as zeros and are patched at the end.
    for (int field = 0; field < 14; ++field)
        image.Int(0);
    image.Text("A");
    const std::int32_t instances = image.Position();
    image.Int(-1);
    image.Int(2);
    image.Int(0);
    image.Int(1);
    const std::int32_t globals = image.Position();
    image.Int(10);
    image.Int(42);
    image.Text("i");
    image.Int(12);
    image.Int(0);
    image.Text("s");
    // A string global stores an index into the string table, so this 0 stands for "hello".
    image.Int(0);
    image.Int(0);
    image.Text("");
    const std::int32_t strings = image.Position();
    image.Text("hello");
    image.Int(0); // no definitions
    // The section offsets count from the start of the image, key included, which is also how
    // GlobalValueAt reads them.
    const std::int32_t fields[] = {1000, version, 56, 2, instances, 1, globals, 3, strings, 1, 0, 0, 0, 0};
    for (int field = 0; field < 14; ++field)
        image.Patch(static_cast<std::size_t>(header + 4 * field), fields[field]);
    return image.bytes;
}

constexpr std::string_view kTwoGlobals = R"(
    objgroups { "A" }
    globals { int i second "i" group 0, string s second "s" group 0 }
)";

TEST_F(GlobalSaveTest, RenamedOrRetypedValuesKeepTheirCurrentValues)
{
    Start();
    FillGlobals();
    std::int32_t count = -1;
    ASSERT_TRUE(Save("A", count));

    // i renamed, f now an int, the grid's elements now ints, Outer's x
    // renamed: everything else still loads.
    std::string changed(kTables);
    // If kTables no longer contains one of these texts, find returns npos and replace throws, so
    // the test cannot pass by changing nothing.
    changed.replace(changed.find("int i second \"i\""), 16, "int i second \"j\"");
    changed.replace(changed.find("float f"), 7, "int f  ");
    changed.replace(changed.find("array<array<string>>"), 20, "array<array<int>>   ");
    changed.replace(changed.find("int x second \"x\""), 16, "int x second \"y\"");
    // The new program starts with fresh globals, while the file saved above stays for the load.
    Start(changed);
    // Values other than 0 tell a global that was left alone from one that was reset.
    SetGlobal(I, 1);
    SetGlobal(F, 2);
    ASSERT_TRUE(Load("A", count));
    // The unchanged program loads 8 values from such a save. The renamed i, the retyped f and the
    // grid drop out, which leaves 5; Outer still counts although one of its members is not found.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Global(I), 1);
    EXPECT_EQ(Global(F), 2);
    EXPECT_EQ(Array(Global(Grid)).GetCount(), 0);
    EXPECT_EQ(Text(Global(S)), "saved");
    CStructPage& outer = Struct(Global(O));
    EXPECT_EQ(*outer.GetIntPtr(0), 0) << "the renamed member";
    EXPECT_EQ(*outer.GetStruct(1)->GetIntPtr(0), 8) << "its neighbours";
    // Values that no longer fit are passed over without a message.
    EXPECT_TRUE(Machine().Boxes().empty());
}

TEST_F(GlobalSaveTest, AVersion7FileLoadsButTakesNoLog)
{
    Start(kTwoGlobals);
    PutImage(Version7Image());
    std::int32_t count = -1;
    ASSERT_TRUE(Load("A", count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Global(0), 42);
    EXPECT_EQ(Text(Global(1)), "hello");

    CGlobalSaver saver(Compress());
    // The version 7 header has no fields for a log, so writing one must fail and leave every byte
    // of the file as it was.
    EXPECT_FALSE(saver.WriteLog("key", "g.sav", "abc"));
    EXPECT_EQ(Image(), Version7Image());
    CGlobalLoader loader(Compress());
    std::string log = "x";
    // Reading is no error here: the file has no log, so the call succeeds and empties the string
    // passed in.
    EXPECT_TRUE(loader.ReadLog("key", "g.sav", log));
    EXPECT_EQ(log, "");

    // The same image with version 9 is refused by the load itself, with a message that names the
    // version.
    PutImage(Version7Image(9));
    EXPECT_FALSE(Load("A", count));
    EXPECT_EQ(Machine().Boxes(),
              (std::vector<std::string>{Cp932("このセーブデータのバージョン【 7 】はログ書き込み未対応です"),
                                        Cp932("このセーブデータのバージョン【 9 】は未対応です")}));
}

TEST_F(GlobalSaveTest, TheLogReplacesAnEarlierOne)
{
    Start();
    FillGlobals();
    std::int32_t count = -1;
    ASSERT_TRUE(Save("A", count));
    CGlobalSaver saver(Compress());
    CGlobalLoader loader(Compress());
    std::string log;
    // A file that has never had a log reads as an empty one, not as a failure.
    EXPECT_TRUE(loader.ReadLog("key", "g.sav", log));
    EXPECT_EQ(log, "");

    ASSERT_TRUE(saver.WriteLog("key", "g.sav", "abc"));
    EXPECT_TRUE(loader.ReadLog("key", "g.sav", log));
    EXPECT_EQ(log, "abc");
    const std::size_t withFirst = Image().size();
    ASSERT_TRUE(saver.WriteLog("key", "g.sav", "de"));
    EXPECT_TRUE(loader.ReadLog("key", "g.sav", log));
    EXPECT_EQ(log, "de");
    // "de" is one byte shorter than "abc"; had the new log been appended, the file would have
    // grown.
    EXPECT_EQ(Image().size(), withFirst - 1);
    EXPECT_TRUE(Load("A", count));
    EXPECT_EQ(count, 8) << "the globals still load";

    // An empty log is refused with a message of its own, so a log once written cannot be cleared
    // this way.
    EXPECT_FALSE(saver.WriteLog("key", "g.sav", ""));
    EXPECT_FALSE(saver.WriteLog("key", "none.sav", "abc"));
    EXPECT_FALSE(loader.ReadLog("key", "none.sav", log));
    // The failed read empties the string, which still held "de" from before.
    EXPECT_EQ(log, "");
    const std::string unreadable =
        Cp932("セーブファイル【 none.sav 】の読み込みに失敗しました\nファイルが存在しないか解析に失敗しました");
    EXPECT_EQ(Machine().Boxes(), (std::vector<std::string>{Cp932("セーブファイル【 g.sav 】に書き込むログか空です"),
                                                           unreadable, unreadable}));
}

TEST_F(GlobalSaveTest, AnotherKeyIsRefused)
{
    Start(kTwoGlobals);
    std::int32_t count = -1;
    ASSERT_TRUE(Save("A", count));
    CGlobalSaver saver(Compress());
    CGlobalLoader loader(Compress());
    std::string log = "kept";
    EXPECT_FALSE(Load("A", count, "kex"));
    // "ke" is a prefix of the real key, so a comparison limited to the length of the given key
    // would let it pass.
    EXPECT_FALSE(Load("A", count, "ke")) << "the length counts";
    EXPECT_FALSE(saver.WriteLog("kex", "g.sav", "abc"));
    EXPECT_FALSE(loader.ReadLog("kex", "g.sav", log));
    const std::string wrongKey = Cp932("セーブファイル【 g.sav 】の読み込みに失敗しました\nキーが違います");
    // One message for each of the four refused calls: two loads, a log write and a log read.
    EXPECT_EQ(Machine().Boxes(), std::vector<std::string>(4, wrongKey));

    // A missing file is no message for the load.
    CGlobalLoader missing(Compress());
    // Unlike WriteLog and ReadLog, a load that finds no file just returns false, so the number of
    // messages stays at 4.
    EXPECT_FALSE(missing.Load("A", "key", "none.sav", count, Machine().VM().GetProgram(), Table()));
    EXPECT_EQ(Machine().Boxes().size(), 4u);
}

TEST_F(GlobalSaveTest, DamagedFilesChangeNothing)
{
    Start();
    FillGlobals();
    std::int32_t count = -1;
    ASSERT_TRUE(Save("A", count));
    const std::vector<std::uint8_t> good = Image();
    // Start of the first array record. The cases below hit its rank at +0, outer size at +4, leaf
    // count at +8 and leaf value count at +12.
    const auto arrays = static_cast<std::size_t>(Read(good, FieldAt(globalsave::ArrayOffset)));

    using Damage = std::function<void(std::vector<std::uint8_t>&)>;
    // The returned lambdas outlive the call that makes them, so they capture their values by copy.
    const auto cut = [](std::size_t size) { return [size](std::vector<std::uint8_t>& image) { image.resize(size); }; };
    // The position is worked out from the image when the damage is done, so a case can follow
    // offsets stored in the file. Only 4 bytes change and the size stays the same.
    const auto put = [](std::function<std::size_t(const std::vector<std::uint8_t>&)> at, std::int32_t value) {
        return [at, value](std::vector<std::uint8_t>& image) { Write(image, at(image), value); };
    };
    const auto field = [](globalsave::EHeaderField f) {
        return [f](const std::vector<std::uint8_t>&) { return FieldAt(f); };
    };
    const auto global = [](int index) {
        return [index](const std::vector<std::uint8_t>& image) { return GlobalValueAt(image, index); };
    };
    const auto fixed = [](std::size_t at) { return [at](const std::vector<std::uint8_t>&) { return at; }; };
    // With the 4-byte key, cut(3) removes just the NUL and cut(30) leaves 26 bytes of header. The
    // offset and index cases keep the file whole but point outside it or its tables. A new bounds
    // check in the loader should get its own row here.
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"no NUL after the key", cut(3)},
        {"half a header", cut(30)},
        {"sections cut", cut(good.size() / 2)},
        {"last byte missing", cut(good.size() - 1)},
        {"not the magic number", put(field(globalsave::Magic), 999)},
        {"huge instance count", put(field(globalsave::InstanceCount), 0x7FFFFFFF)},
        {"negative instance count", put(field(globalsave::InstanceCount), -5)},
        {"huge globals count", put(field(globalsave::GlobalsCount), 0x7FFFFFFF)},
        {"huge string count", put(field(globalsave::StringCount), 0x7FFFFFFF)},
        {"huge value count", put(field(globalsave::ValueCount), 0x7FFFFFFF)},
        {"values offset near the end", put(field(globalsave::ValueOffset), static_cast<std::int32_t>(good.size() - 2))},
        {"huge rank", put(fixed(arrays), 0x7FFFFFFF)},
        {"huge leaf count", put(fixed(arrays + 8), 0x7FFFFFFF)},
        {"huge leaf value count", put(fixed(arrays + 12), 0x7FFFFFFF)},
        {"negative outer size", put(fixed(arrays + 4), -1)},
        {"global index outside the table", put([](const auto& image) { return static_cast<std::size_t>(
                                                       Read(image, FieldAt(globalsave::InstanceOffset)) + 8); },
                                                   99)},
        {"string index outside the table", put(global(S), 99)},
        {"missing struct value", put(global(O), -1)},
        {"struct record outside the list", put(global(O), 99)},
        {"struct record 0", put(global(O), 0)},
        {"array record outside the list", put(global(Grid), 99)},
    };

    // The program is started once for all cases, so a global changed by one bad image would not go
    // unnoticed behind a fresh start.
    Start();
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.what);
        std::vector<std::uint8_t> image = good;
        damaged.damage(image);
        PutImage(image);
        // Both globals and count are set anew in each round to values that are not in the save, so
        // even a partly applied load would show.
        SetGlobal(I, 1);
        Table().GetStringPage(Global(S))->Assign("changed");
        count = -1;
        EXPECT_FALSE(Load("A", count));
        // A failed load sets the count to 0 rather than leaving the -1 from the caller.
        EXPECT_EQ(count, 0);
        EXPECT_EQ(Global(I), 1) << "validated before the first global changed";
        EXPECT_EQ(Text(Global(S)), "changed");
    }
    const std::string unreadable =
        Cp932("セーブファイル【 g.sav 】の読み込みに失敗しました\nファイルが存在しないか解析に失敗しました");
    // Exactly one box per case, with the same text for every kind of damage; a second message for
    // one file would break this.
    EXPECT_EQ(Machine().Boxes(), std::vector<std::string>(std::size(cases), unreadable));
}

} // namespace

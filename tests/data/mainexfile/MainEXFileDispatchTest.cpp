/*
 * Calls the functions of MainEXFileDispatch by number, with arguments and results in the form the
 * virtual machine uses. The fixture writes a game file and two debug folders, then creates and
 * loads the global state, whose reader 0 is the main data made from them. Reading calls take a
 * reader id as their last argument, and further files loaded by a test get ids of their own. Other
 * tests put files in front of the main data, carry the state through an int array and back, and
 * check what calls answer when the reader or the whole state is gone.
 */
#include "data/DataLibraries.h"
#include "data/mainexfile/MainEXFile.h"
#include "platform/Headless.h"
#include "tests/support/EXDump.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

namespace {

using Caller = testsupport::CLibraryCaller;
using Result = Caller::SResult;
namespace typecode = tarnvm::typecode;

// Holds an entry of each kind the library tells apart. The list mixes three types, one table has
// an int key and the other a string key, and the tree has one value and one sub node at its first
// level.
constexpr const char* kGameData = "level = 3\n"
                                  "rate = 1.5\n"
                                  "name = \"main\"\n"
                                  "list = [10, 2.5, \"x\"]\n"
                                  "table (key int id, string label, float w)\n{\n\t1, \"one\", 0.5;\n\t2, \"two\", 1.5;\n}\n"
                                  "names (key string code, int v)\n{\n\t\"a\", 1;\n\t\"b\", 2;\n}\n"
                                  "tree\n*\ta = 1\n*\tsub\n*\t*\tc = 2\n";

class MainEXFileLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The headless UI is a single object for the whole process, so message boxes from an
        // earlier test would still be in it.
        platform::CHeadlessUi::Instance().Reset();
        ::testing::internal::CaptureStderr();
        mainSystem.codeName = "game.ain";
        // The DebugData folders are read only in debug mode.
        mainSystem.debugMode = true;
        // The game file for the code name game.ain. It is stored in byte form, while the debug
        // folders hold plain text.
        folder.WriteHostFile("gameEX.ex", testsupport::EXByteForm(kGameData));
        folder.MakeHostFolder("DebugData/01_First/EX");
        folder.MakeHostFolder("DebugData/02_Last/EX");
        folder.WriteHostFile("DebugData/01_First/EX/first.txtex", "name = \"first\"");
        // The contents overlap on purpose: name is also in the game file and must come from the
        // first folder, level is also there and must not come from this one, and extra exists only
        // here.
        folder.WriteHostFile("DebugData/02_Last/EX/last.txtex", "level = 99\nextra = 7");
        ASSERT_TRUE(CreateMainEXFile());
        // Reads the files at this point, so they have to be written before it.
        ASSERT_TRUE(LoadMainEXFile(mainSystem));
    }
    void TearDown() override
    {
        // One test has already destroyed the state when this runs, so a second call has to be
        // harmless.
        DestroyMainEXFile();
        ::testing::internal::GetCapturedStderr();
    }

    Result Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments = {})
    {
        return ex.Call(function, std::move(arguments));
    }
    tarnvm::CHLLArg S(const char* text) { return ex.String(text); }
    static tarnvm::CHLLArg I(std::int32_t value) { return Caller::Int(value); }
    static tarnvm::CHLLArg F(float value) { return Caller::Float(value); }
    tarnvm::CHLLArg Path(const char* name) { return ex.String(folder.EnginePath(name)); }

    testsupport::CTempFolder folder;
    // Built from folder, so it has to be declared after it. Members are destroyed in reverse
    // order, so it also ends before the folder does.
    testsupport::CStartFolder start{folder.Engine()};
    testsupport::CFakeMainSystem mainSystem;
    Caller ex{mainexfile::MainEXFileDispatch};
};

TEST_F(MainEXFileLibrary, TheMainDataIsReadByEveryKindOfEntry)
{
    // Functions 9 to 11 answer with a type: 1 int, 2 float, 3 string, 4 table, 5 list, 6 tree, and
    // 0 when nothing is there. For example, element 1 of list is 2.5, so function 10 gives 2, and
    // row 0, column 1 of table is "one", so function 11 gives 3. Functions 15 to 23 take a default
    // just before the reader id and return it when the value is missing.
    const struct {
        unsigned function;
        std::vector<tarnvm::CHLLArg> arguments;
        Result expected;
    } calls[] = {
        {9, {S("level"), I(0)}, Result::Int(1)},
        {9, {S("rate"), I(0)}, Result::Int(2)},
        {9, {S("name"), I(0)}, Result::Int(3)},
        {9, {S("table"), I(0)}, Result::Int(4)},
        {9, {S("list"), I(0)}, Result::Int(5)},
        {9, {S("tree"), I(0)}, Result::Int(6)},
        {9, {S("none"), I(0)}, Result::Int(0)},
        {7, {S("table"), I(0)}, Result::Int(2)},
        {7, {S("list"), I(0)}, Result::Int(0)},
        {8, {S("list"), I(0)}, Result::Int(3)},
        {8, {S("table"), I(0)}, Result::Int(3)},
        {8, {S("level"), I(0)}, Result::Int(0)},
        {10, {S("list"), I(1), I(0)}, Result::Int(2)},
        {10, {S("list"), I(5), I(0)}, Result::Int(0)},
        {11, {S("table"), I(0), I(1), I(0)}, Result::Int(3)},
        {12, {S("name"), I(0)}, Result::Bool(true)},
        {12, {S("none"), I(0)}, Result::Bool(false)},
        {13, {S("list"), I(2), I(0)}, Result::Bool(true)},
        {13, {S("list"), I(3), I(0)}, Result::Bool(false)},
        {14, {S("table"), I(1), I(2), I(0)}, Result::Bool(true)},
        {14, {S("table"), I(2), I(0), I(0)}, Result::Bool(false)},
        // The first debug folder wins over the game file, which wins over
        // the last debug folder.
        {17, {S("name"), S("d"), I(0)}, Result::Text("first")},
        {15, {S("level"), I(-1), I(0)}, Result::Int(3)},
        {15, {S("extra"), I(-1), I(0)}, Result::Int(7)},
        {15, {S("none"), I(-1), I(0)}, Result::Int(-1)},
        {16, {S("rate"), F(0), I(0)}, Result::Float(1.5f)},
        {17, {S("none"), S("d"), I(0)}, Result::Text("d")},
        {18, {S("list"), I(0), I(-1), I(0)}, Result::Int(10)},
        {19, {S("list"), I(1), F(0), I(0)}, Result::Float(2.5f)},
        {20, {S("list"), I(2), S("d"), I(0)}, Result::Text("x")},
        {20, {S("list"), I(9), S("d"), I(0)}, Result::Text("d")},
        {21, {S("table"), I(1), I(0), I(-1), I(0)}, Result::Int(2)},
        {22, {S("table"), I(1), I(2), F(0), I(0)}, Result::Float(1.5f)},
        {23, {S("table"), I(0), I(1), S("d"), I(0)}, Result::Text("one")},
        {24, {S("table"), I(2), I(0)}, Result::Int(1)},
        {24, {S("table"), I(9), I(0)}, Result::Int(-1)},
        {25, {S("names"), S("b"), I(0)}, Result::Int(1)},
        {26, {S("table"), S("w"), I(0)}, Result::Int(2)},
        {26, {S("table"), S("none"), I(0)}, Result::Int(-1)},
        {27, {S("tree"), I(0)}, Result::Int(1)},
        {28, {S("tree"), I(0)}, Result::Int(1)},
        {33, {S("tree"), I(0)}, Result::Invalid()},
    };
    // Functions 7 and 8 count rows and columns, and a list has 0 rows and as many columns as
    // elements. Functions 24 and 25 turn a key into a row index, so key 2 gives row 1, and 26
    // turns a column name into its index, so w gives 2. No function has the number 33, hence the
    // invalid result.
    for (const auto& call : calls)
        EXPECT_EQ(Call(call.function, call.arguments), call.expected) << "function " << call.function;
}

TEST_F(MainEXFileLibrary, NamesGoIntoTheScriptsStrings)
{
    const std::int32_t name = ex.NewString("old");
    // Function 29 gives the name of a sub node by index and 30 the name of a value, so index 0
    // means "sub" for one and "a" for the other.
    EXPECT_EQ(Call(29, {S("tree"), I(0), ex.RefString(name), I(0)}), Result::Bool(true));
    EXPECT_EQ(ex.TextOf(name), "sub");
    EXPECT_EQ(Call(30, {S("tree"), I(0), ex.RefString(name), I(0)}), Result::Bool(true));
    EXPECT_EQ(ex.TextOf(name), "a");
    EXPECT_EQ(Call(30, {S("tree"), I(1), ex.RefString(name), I(0)}), Result::Bool(false));
    EXPECT_EQ(Call(29, {S("level"), I(0), ex.RefString(name), I(0)}), Result::Bool(false));
    // A reference to an int cannot take a name. This and the two failed calls before it leave the
    // string at "a".
    EXPECT_EQ(Call(29, {S("tree"), I(0), ex.RefInt(ex.NewInt(0)), I(0)}), Result::Bool(false));
    EXPECT_EQ(ex.TextOf(name), "a");

    const std::int32_t names = ex.NewArray(typecode::String);
    // The array starts with one element to show that names are added behind what it holds: the
    // first call adds "tree" and the second "a".
    ASSERT_TRUE(ex.Table().GetArrayPage(names)->Alloc(1));
    ASSERT_TRUE(ex.Table().GetArrayPage(names)->SetString(0, "keep"));
    EXPECT_EQ(Call(31, {S(""), ex.RefArray(names), I(0)}), Result::Bool(true));
    EXPECT_EQ(Call(32, {S("tree"), ex.RefArray(names), I(0)}), Result::Bool(true));
    EXPECT_EQ(ex.TextsOf(names), (std::vector<std::string>{"keep", "tree", "a"}));
    // Names go only into an array of strings.
    const std::int32_t numbers = ex.NewArray(typecode::Int);
    EXPECT_EQ(Call(31, {S(""), ex.RefArray(numbers), I(0)}), Result::Bool(false));
    EXPECT_EQ(ex.IntsOf(numbers), std::vector<std::int32_t>{});
    EXPECT_EQ(Call(32, {S(""), ex.RefArray(names), I(5)}), Result::Bool(false)) << "no reader";
}

TEST_F(MainEXFileLibrary, AnIdWithoutAReaderGivesWhatAMissingEntryGives)
{
    // The string and the array are passed by reference to the calls below, which must leave both
    // as they are.
    const std::int32_t text = ex.NewString("kept");
    const std::int32_t names = ex.NewArray(typecode::String);
    // No reader has the id 5. The named entries exist in the main data, so a failure comes from
    // the id alone. The defaults -4 and 0.25 differ from the stored values and from the fixed
    // answers 0 and -1, so a returned default cannot be mistaken for either.
    const struct {
        unsigned function;
        std::vector<tarnvm::CHLLArg> arguments;
        Result expected;
    } calls[] = {
        {7, {S("table"), I(5)}, Result::Int(0)},
        {8, {S("list"), I(5)}, Result::Int(0)},
        {9, {S("level"), I(5)}, Result::Int(0)},
        {10, {S("list"), I(0), I(5)}, Result::Int(0)},
        {11, {S("table"), I(0), I(0), I(5)}, Result::Int(0)},
        {12, {S("level"), I(5)}, Result::Bool(false)},
        {13, {S("list"), I(0), I(5)}, Result::Bool(false)},
        {14, {S("table"), I(0), I(0), I(5)}, Result::Bool(false)},
        {15, {S("level"), I(-4), I(5)}, Result::Int(-4)},
        {16, {S("rate"), F(0.25f), I(5)}, Result::Float(0.25f)},
        {17, {S("name"), S("d"), I(5)}, Result::Text("d")},
        {18, {S("list"), I(0), I(-4), I(5)}, Result::Int(-4)},
        {19, {S("list"), I(0), F(0.25f), I(5)}, Result::Float(0.25f)},
        {20, {S("list"), I(0), S("d"), I(5)}, Result::Text("d")},
        {21, {S("table"), I(0), I(0), I(-4), I(5)}, Result::Int(-4)},
        {22, {S("table"), I(0), I(0), F(0.25f), I(5)}, Result::Float(0.25f)},
        {23, {S("table"), I(0), I(0), S("d"), I(5)}, Result::Text("d")},
        {24, {S("table"), I(1), I(5)}, Result::Int(-1)},
        {25, {S("names"), S("a"), I(5)}, Result::Int(-1)},
        {26, {S("table"), S("id"), I(5)}, Result::Int(-1)},
        {27, {S("tree"), I(5)}, Result::Int(0)},
        {28, {S("tree"), I(5)}, Result::Int(0)},
        {29, {S("tree"), I(0), ex.RefString(text), I(5)}, Result::Bool(false)},
        {30, {S("tree"), I(0), ex.RefString(text), I(5)}, Result::Bool(false)},
        {31, {S(""), ex.RefArray(names), I(5)}, Result::Bool(false)},
        {32, {S(""), ex.RefArray(names), I(5)}, Result::Bool(false)},
    };
    for (const auto& call : calls)
        EXPECT_EQ(Call(call.function, call.arguments), call.expected) << "function " << call.function;
    EXPECT_EQ(ex.TextOf(text), "kept");
    EXPECT_EQ(ex.TextsOf(names), std::vector<std::string>{});
}

TEST_F(MainEXFileLibrary, LoadedFilesGetIdsThatAreNeverHandedOutAgain)
{
    // The text before the comment has only 10 bytes, and data of 11 bytes or fewer is refused. The
    // comment makes the file long enough.
    folder.WriteHostFile("more.txtex", "v = \"more\" // a comment");
    // Id 0 belongs to the main data, and the first loaded file gets 2.
    EXPECT_EQ(Call(1, {Path("more.txtex")}), Result::Int(2));
    EXPECT_EQ(Call(17, {S("v"), S("d"), I(2)}), Result::Text("more"));
    EXPECT_EQ(Call(2, {I(2)}), Result::Void());
    EXPECT_EQ(Call(17, {S("v"), S("d"), I(2)}), Result::Text("d"));
    EXPECT_EQ(Call(1, {Path("more.txtex")}), Result::Int(3)) << "2 was released but is not handed out again";
    EXPECT_EQ(Call(1, {Path("missing.txtex")}), Result::Int(-1));
    EXPECT_EQ(Call(17, {S("v"), S("d"), I(3)}), Result::Text("more"));
}

TEST_F(MainEXFileLibrary, FilesPutInFrontOfTheMainDataWinAndReanalysingRereadsIt)
{
    // Only patch.ex exists, though function 3 is given patch.txt below: it looks for the byte form
    // under the same name. Function 4 reads the text file it is given.
    folder.WriteHostFile("patch.ex", testsupport::EXByteForm("level = 4"));
    folder.WriteHostFile("source.txtex", "rate = 2.5 // a comment");
    EXPECT_EQ(Call(3, {Path("patch.txt")}), Result::Bool(true));
    EXPECT_EQ(Call(3, {Path("gone.txt")}), Result::Bool(false));
    EXPECT_EQ(Call(4, {Path("source.txtex")}), Result::Bool(true));
    // Both front files win over the game file, whose values are 3 and 1.5.
    EXPECT_EQ(Call(15, {S("level"), I(0), I(0)}), Result::Int(4));
    EXPECT_EQ(Call(16, {S("rate"), F(0), I(0)}), Result::Float(2.5f));

    folder.WriteHostFile("DebugData/01_First/EX/first.txtex", "name = \"changed\"");
    // Rereads the main data from disk, so the rewritten debug file takes effect without a new
    // state.
    EXPECT_EQ(Call(0), Result::Bool(true));
    EXPECT_EQ(Call(17, {S("name"), S("d"), I(0)}), Result::Text("changed"));
    // The missing gone.txt was answered with false alone and not with a message to the user.
    EXPECT_TRUE(platform::CHeadlessUi::Instance().GetMessageBoxes().empty());
}

TEST_F(MainEXFileLibrary, TheStateImageIsPackedIntoAnIntArrayAndRestoredFromIt)
{
    folder.WriteHostFile("more.txtex", "v = \"more\" // a comment");
    folder.WriteHostFile("source.txtex", "rate = 2.5 // a comment");
    ASSERT_EQ(Call(1, {Path("more.txtex")}), Result::Int(2));
    ASSERT_EQ(Call(4, {Path("source.txtex")}), Result::Bool(true));
    // The failure is intended: the name is kept in the state even though the file cannot be read.
    ASSERT_EQ(Call(3, {Path("gone.txt")}), Result::Bool(false));
    // Taken straight from the object, to compare with what function 5 packs into the array.
    const std::vector<std::uint8_t> image = GetMainEXFile()->SaveState();

    const std::int32_t state = ex.NewArray(typecode::Int);
    EXPECT_EQ(Call(5, {ex.RefArray(state)}), Result::Bool(true));
    const std::vector<std::int32_t> words = ex.IntsOf(state);
    // One word more than the whole words of the image, even when its size divides by 4: 10 bytes
    // take 3 words, and so do 8.
    ASSERT_EQ(words.size(), image.size() / 4 + 1);
    std::vector<std::uint8_t> packed;
    for (std::int32_t word : words) {
        // The lowest byte of a word comes first, so 0x04030201 stands for the bytes 01 02 03 04.
        for (int b = 0; b < 4; ++b)
            packed.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(word) >> (8 * b)));
    }
    EXPECT_EQ(std::vector<std::uint8_t>(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(image.size())),
              image);
    // The last word leaves one to four bytes over, which have to be zero.
    EXPECT_TRUE(std::all_of(packed.begin() + static_cast<std::ptrdiff_t>(image.size()), packed.end(),
                            [](std::uint8_t byte) { return byte == 0; }));
    // False means here that nothing had to be changed, so a caller can tell whether the state
    // differs from the one it holds.
    EXPECT_EQ(Call(5, {ex.RefArray(state)}), Result::Bool(false)) << "the array already holds the image";
    EXPECT_EQ(ex.IntsOf(state), words);

    // After a reload the array brings the files back under their ids.
    ASSERT_TRUE(CreateMainEXFile());
    ASSERT_TRUE(LoadMainEXFile(mainSystem));
    // The new state knows nothing of source.txtex, so the rate is that of the game file again
    // until the array is restored.
    EXPECT_EQ(Call(16, {S("rate"), F(0), I(0)}), Result::Float(1.5f));
    EXPECT_EQ(Call(6, {ex.RefArray(state)}), Result::Bool(true));
    EXPECT_EQ(Call(17, {S("v"), S("d"), I(2)}), Result::Text("more"));
    EXPECT_EQ(Call(16, {S("rate"), F(0), I(0)}), Result::Float(2.5f));
    EXPECT_EQ(Call(1, {Path("more.txtex")}), Result::Int(3)) << "a restored id is not handed out";
}

TEST_F(MainEXFileLibrary, TheStateGoesOnlyIntoAndComesOnlyFromAnIntArray)
{
    // Neither array has int elements, so function 5 must refuse them and leave them empty.
    const std::int32_t texts = ex.NewArray(typecode::String);
    const std::int32_t floats = ex.NewArray(typecode::Float);
    EXPECT_EQ(Call(5, {ex.RefArray(texts)}), Result::Bool(false));
    EXPECT_EQ(Call(5, {ex.RefArray(floats)}), Result::Bool(false));
    // A reference to an array that does not exist is refused like one of the wrong type.
    EXPECT_EQ(Call(5, {Caller::Dangling(typecode::RefArray)}), Result::Bool(false));
    EXPECT_EQ(ex.IntsOf(texts), std::vector<std::int32_t>{});
    EXPECT_EQ(ex.IntsOf(floats), std::vector<std::int32_t>{});
    EXPECT_EQ(Call(6, {ex.RefArray(texts)}), Result::Bool(false));
    EXPECT_EQ(Call(6, {ex.RefArray(ex.NewArray(typecode::Int))}), Result::Bool(false)) << "an empty image";
    // A call without its argument fails as well.
    EXPECT_EQ(Call(6, {}), Result::Bool(false));
}

TEST_F(MainEXFileLibrary, WithoutTheStateNothingIsRead)
{
    // From here on there is no state object. The calls answer with false, -1 or nothing, depending
    // on their result type, and the array passed to 5 and 6 stays empty.
    DestroyMainEXFile();
    const std::int32_t state = ex.NewArray(typecode::Int);
    EXPECT_EQ(Call(0), Result::Bool(false));
    EXPECT_EQ(Call(1, {Path("more.txtex")}), Result::Int(-1));
    EXPECT_EQ(Call(2, {I(0)}), Result::Void());
    EXPECT_EQ(Call(3, {Path("patch.txt")}), Result::Bool(false));
    EXPECT_EQ(Call(4, {Path("source.txtex")}), Result::Bool(false));
    EXPECT_EQ(Call(5, {ex.RefArray(state)}), Result::Bool(false));
    EXPECT_EQ(Call(6, {ex.RefArray(state)}), Result::Bool(false));
    EXPECT_EQ(ex.IntsOf(state), std::vector<std::int32_t>{});
    // A value read without the state gives the caller's default, just as a missing entry does.
    EXPECT_EQ(Call(15, {S("level"), I(-4), I(0)}), Result::Int(-4));
}

} // namespace

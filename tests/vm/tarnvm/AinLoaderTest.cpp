/*
 * Feeds assembled programs, most with one deliberate fault, to the loader and compares its result
 * and its exact error text. The cases move from the outer container through the chunk structure to
 * counts and addresses inside the records, and a separate test covers values just within the
 * limits. A record cut short fails with an empty message, because reporting that is left to the
 * machine. The AinFileLoad tests then go through CAinFile::Load with files on disk and check which
 * of these errors reach the user as a notice.
 */
#include "vm/tarnvm/AinLoader.h"

#include "foundation/usernotice/UserNotice.h"
#include "tests/support/AinFixture.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tarnvm::CAinFile;
using tarnvm::CAinLoader;
using testsupport::AssembleAin;

namespace expected {
// The texts are code page 932 bytes. A literal is split where the next character is a hex digit,
// as in "\x83" "C", since the escape would otherwise swallow the C. The name in the text is the
// one given to the loader, so it must match "test.ain" in LoadBytes.
const std::string kReadFailed =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y test.ain \x81z\n\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
const std::string kNotAinFile =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y test.ain \x81z\n\x82\xCC\x89\xF0\x90\xCD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n"
    "\x8B\x8C\x83o\x81[\x83W\x83\x87\x83\x93\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7";
const std::string kExpandFailed =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y test.ain \x81z\n\x82\xCC\x93W\x8AJ\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
const std::string kChunkParseFailed =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y test.ain \x81z\x82\xC5\x83`\x83\x83\x83\x93\x83N\x89\xF0\x90\xCD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// Takes the tag because the message quotes it as read from the data.
std::string UnknownChunk(const std::string& tag)
{
    return "AIN\x83t\x83@\x83" "C\x83\x8B\x81y test.ain \x81z\x82\xCC\x92\x86\x82\xC9\x89\xF0\x90\xCD\x95s\x94\\\x82\xC8\x83`\x83\x83\x83\x93\x83N\x81y " +
           tag + " \x81z\x82\xAA\x8C\xBB\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
}
// Contains the version number but, unlike most of the messages here, no file name.
const std::string kVersion11 =
    "\x82\xB1\x82\xCC" "AIN\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x83o\x81[\x83W\x83\x87\x83\x93\x81y 11 \x81z\x82\xCD\x91\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
const std::string kSwitchTable =
    "switch\x83" "e\x81[\x83u\x83\x8B\x90\xB6\x90\xAC\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// Takes the address as text as it appears in the message, in signed decimal: "-1" for an address
// before the code.
std::string FarFunction(const std::string& address)
{
    return "AIN\x83t\x83@\x83" "C\x83\x8B\x81y test.ain \x81z\n\x8A\xD6\x90\x94\x81y far \x81z\x82\xCC\x83R\x81[\x83h\x83" "A\x83h\x83\x8C\x83X\x81y " +
           address + " \x81z\x82\xAA\x83R\x81[\x83h\x82\xCC\x94\xCD\x88\xCD\x8AO\x82\xC5\x82\xB7";
}
const std::string kFarSwitchCase =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y test.ain \x81z\nswitch\x81y 0 \x81z\x82\xCC\x83W\x83\x83\x83\x93\x83v\x90\xE6\x81y -5 \x81z\x82\xAA\x83R\x81[\x83h\x82\xCC\x94\xCD\x88\xCD\x8AO\x82\xC5\x82\xB7";
const std::string kWideFunction =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y test.ain \x81z\n\x8A\xD6\x90\x94\x81y wide \x81z\x82\xCC\x88\xF8\x90\x94\x82\xCC\x90\x94\x81y 257 \x81z\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7";
const std::string kShortDelegate =
    "AIN\x83t\x83@\x83" "C\x83\x8B\x81y test.ain \x81z\n\x83" "f\x83\x8A\x83Q\x81[\x83g\x81y D \x81z\x82\xCC\x88\xF8\x90\x94\x82\xCC\x90\x94\x81y 2 \x81z\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7";
} // namespace expected

// A small program that loads; the cases add one fault to it.
const std::string kValid = R"(
    version 12
    code { main: RETURN }
    functions { "main" void () at main }
)";

// Holds the error as a string of its own, so it stays valid after the loader and file that
// produced it are gone.
struct SLoadResult {
    bool loaded;
    std::string error;
};

// Uses a new file and loader for each call, so one case cannot influence the next.
SLoadResult LoadBytes(const std::vector<std::uint8_t>& bytes)
{
    CAinFile file;
    CAinLoader loader(file, "test.ain");
    const bool loaded = loader.Load(bytes.data(), bytes.size());
    return {loaded, loader.Error()};
}

SLoadResult LoadText(const std::string& text)
{
    return LoadBytes(AssembleAin(text));
}

// Builds one library function with the given number of int arguments; a count of 3 gives "int,
// int, int".
std::string LibraryWithArguments(int count)
{
    std::string arguments;
    for (int i = 0; i < count; ++i)
        arguments += (i ? ", int" : "int");
    return kValid + "libraries { \"Lib\" { void Many(" + arguments + ") } }";
}

// `more` adds functions after it.
std::string FunctionWithArguments(int count, const std::string& more = "")
{
    std::string arguments;
    for (int i = 0; i < count; ++i)
        arguments += (i ? ", int" : "int");
    return "version 12 code { main: RETURN } functions { \"wide\" void (" + arguments + ") at main" + more + " }";
}

// The text is the whole program source, fault included, and the message is compared in full. The
// short description serves only for the test output.
struct SFailureCase {
    const char* what;
    std::string text;
    std::string message; // empty: a record cut short, reported by the machine
};

// Found by GoogleTest through the argument's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const SFailureCase& failure, std::ostream* out)
{
    *out << failure.what;
}

class AinLoaderFailure : public testing::TestWithParam<SFailureCase> {};

TEST_P(AinLoaderFailure, RefusesWithItsMessage)
{
    const SLoadResult result = LoadText(GetParam().text);
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(result.error, GetParam().message);
}

// Faults in the container around the compressed stream. Its header is 16 bytes long: a file of 15
// bytes cannot be read at all, while one of 16 gets past the header and fails when expanding. The
// sizes stated there are signed, so negative values are tried as well as too large ones. Cases are
// named by index because the descriptions contain spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Container, AinLoaderFailure,
    testing::Values(
        SFailureCase{"shorter than a header", kValid + "container { filecut 15 }", expected::kReadFailed},
        SFailureCase{"header alone, stream missing", kValid + "container { filecut 16 }", expected::kExpandFailed},
        SFailureCase{"wrong magic", kValid + "container { magic \"AI3\" }", expected::kNotAinFile},
        SFailureCase{"reserved field set", kValid + "container { reserved 1 }", expected::kNotAinFile},
        SFailureCase{"stream cut short", kValid + "container { filecut 30 }", expected::kExpandFailed},
        SFailureCase{"compressed size too small", kValid + "container { compressed 5 }", expected::kExpandFailed},
        SFailureCase{"negative expanded size", kValid + "container { expanded -1 }", expected::kExpandFailed},
        SFailureCase{"expanded size beyond any zlib ratio", kValid + "container { expanded 0x7FFFFFFF }",
                     expected::kExpandFailed},
        SFailureCase{"negative compressed size", kValid + "container { compressed -1 }", expected::kExpandFailed}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Faults found while walking the expanded chunks. A tag has four bytes, so one to three left over
// are a parsing failure, whereas four that match nothing are reported as an unknown chunk. Good
// chunks before a bad one do not save the load.
INSTANTIATE_TEST_SUITE_P(
    Chunks, AinLoaderFailure,
    testing::Values(
        SFailureCase{"unknown tag", kValid + "raw { bytes \"ABCD\", 0 }", expected::UnknownChunk("ABCD")},
        SFailureCase{"one byte left", kValid + "raw { bytes \"V\" }", expected::kChunkParseFailed},
        SFailureCase{"two bytes left", kValid + "raw { bytes \"VE\" }", expected::kChunkParseFailed},
        SFailureCase{"three bytes left", kValid + "raw { bytes \"VER\" }", expected::kChunkParseFailed},
        SFailureCase{"version 11 after good chunks", kValid + "version 11", expected::kVersion11},
        SFailureCase{"stream shorter than stated: zeros read as a tag",
                     kValid + "container { expanded 200 }", expected::UnknownChunk("")},
        SFailureCase{"library function with 27 arguments", LibraryWithArguments(27),
                     "HLL [Lib] Function [Many] Over NumofParameter [27]\n"},
        SFailureCase{"string switch names a missing string",
                     kValid + "switches { string default none { 5: main } }", expected::kSwitchTable},
        SFailureCase{"string switch with no string table",
                     kValid + "switches { string default none { 0: main } }", expected::kSwitchTable},
        SFailureCase{"message table with reserved word set, even with no messages", kValid + "messages reserved 1 {}",
                     ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Counts and lengths that the data cannot back up, written as raw chunks because they must bypass
// the assembler's own counting. Negative and huge values both have to be refused, and strings must
// find their NUL before the data ends. The expected message is empty throughout.
INSTANTIATE_TEST_SUITE_P(
    HostileCounts, AinLoaderFailure,
    testing::Values(
        SFailureCase{"function record cut off", kValid + "raw { bytes \"FUNC\", 1, 0 }", ""},
        SFailureCase{"huge function count", kValid + "raw { bytes \"FUNC\", 0x7FFFFFFF }", ""},
        SFailureCase{"huge code size", "raw { bytes \"CODE\", 0x7FFFFFF0 }", ""},
        SFailureCase{"negative code size", "raw { bytes \"CODE\", -4 }", ""},
        SFailureCase{"negative message count", "raw { bytes \"MSG1\", -1, 0 }", ""},
        SFailureCase{"negative message length", "raw { bytes \"MSG1\", 1, 0, -1 }", ""},
        SFailureCase{"negative object group count", "raw { bytes \"OBJG\", -1 }", ""},
        SFailureCase{"string count beyond the data", "raw { bytes \"STR0\", -1, \"a\" }", ""},
        SFailureCase{"string without its NUL", "raw { bytes \"STR0\", 1, bytes \"abc\" }", ""},
        SFailureCase{"last of several strings without its NUL",
                     "raw { bytes \"STR0\", 3, \"a text longer than a block\", \"\", bytes \"and the last runs off\" }",
                     ""},
        SFailureCase{"negative sub-type count",
                     "raw { bytes \"GLOB\", 1, \"g\", \"\", 79, -1, -1, 0 }", ""},
        SFailureCase{"huge sub-type count",
                     "raw { bytes \"GLOB\", 1, \"g\", \"\", 79, -1, 0x10000000, 0 }", ""},
        SFailureCase{"negative struct member count",
                     "raw { bytes \"STRT\", 1, \"S\", 0, -1, -1, -5 }", ""},
        SFailureCase{"negative switch case count", "raw { bytes \"SWI0\", 1, 2, -1, -1 }", ""},
        SFailureCase{"huge library function count", "raw { bytes \"HLL0\", 1, \"L\", 0x40000000 }", ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Checks made on records that are well formed in themselves. An address must lie before the end of
// the code: a lone RETURN takes two bytes, so address 2 is already outside. Addresses of the
// functions are checked before argument counts, so "far" is reported even though "wide" comes
// first in the table. Within one check the first offender is named.
INSTANTIATE_TEST_SUITE_P(
    UnsafeCalls, AinLoaderFailure,
    testing::Values(
        SFailureCase{"function address past the code",
                     R"(code { main: RETURN } functions { "main" void () at main, "far" void () at 100 })",
                     expected::FarFunction("100")},
        SFailureCase{"function address at the code's end",
                     R"(code { RETURN } functions { "far" void () at 2 })", expected::FarFunction("2")},
        SFailureCase{"switch case before the code",
                     kValid + "switches { int default none { 1: -5 } }", expected::kFarSwitchCase},
        SFailureCase{"the first of two functions outside the code is named",
                     R"(code { main: RETURN } functions { "main" void () at main, "far" void () at -1,
                        "farther" void () at 200 })",
                     expected::FarFunction("-1")},
        SFailureCase{"function with 257 argument slots", FunctionWithArguments(257), expected::kWideFunction},
        SFailureCase{"an address outside the code is reported before too many arguments",
                     FunctionWithArguments(257, R"(, "far" void () at 100)"), expected::FarFunction("100")},
        SFailureCase{"the first of two functions with too many arguments is named",
                     FunctionWithArguments(257, R"(, "wider" void () at main argcount 300)"),
                     expected::kWideFunction},
        SFailureCase{"delegate claiming more arguments than variables",
                     kValid + R"(delegates { "D" void (int a) argcount 2 })", expected::kShortDelegate}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(AinLoader, AcceptsTheLimits)
{
    // One below the refused 27 arguments of a library function; the next line does the same for
    // the 257 slots of a function.
    EXPECT_TRUE(LoadText(LibraryWithArguments(26)).loaded);
    EXPECT_TRUE(LoadText(FunctionWithArguments(256)).loaded);
    // The byte after the magic is not looked at.
    EXPECT_TRUE(LoadText(kValid + "container { terminator 0x7F }").loaded);
    // Bytes after the zlib stream are ignored.
    EXPECT_TRUE(LoadText(kValid + "container { trailing \"junk\" }").loaded);
    // A switch without a default must load: the -1 it holds for that is not treated as a jump
    // target outside the code.
    EXPECT_TRUE(LoadText(kValid + "switches { int default none { 1: main } }").loaded);
}

TEST(AinLoader, ChecksFunctionAddressesAgainstTheFinalCode)
{
    // The address of a function refers to the code as it stands after every
    // chunk: a later CODE with nothing in it leaves the buffer as it was.
    EXPECT_TRUE(LoadText(kValid + "raw { bytes \"CODE\", 0 }").loaded);
    // With no code at all even address 0 lies outside.
    EXPECT_FALSE(LoadText("functions { \"main\" void () at 0 }").loaded);
}

TEST(AinLoader, ReadsEveryStringAndTheChunkAfterThem)
{
    // Texts of every length to past two blocks of 16 bytes, so that a block
    // holds several ends or none; a chunk follows, whose zeros are no ends.
    std::vector<std::string> texts;
    std::string table;
    // Gives 41 texts of length 0 to 40. Each repeats one letter chosen by its length, for example
    // 27 times "b", so neighbouring texts differ in content as well as in length.
    for (std::size_t length = 0; length <= 40; ++length) {
        texts.push_back(std::string(length, static_cast<char>('a' + length % 26)));
        table += (length > 0 ? ", \"" : "\"") + texts.back() + "\"";
    }
    // The chunk with the main function number follows the strings directly, so a reader that
    // stopped at the wrong place in the table would misread it.
    const auto bytes = AssembleAin("strings { " + table + " }\nmain 0\n" + kValid);
    CAinFile file;
    CAinLoader loader(file, "test.ain");
    ASSERT_TRUE(loader.Load(bytes.data(), bytes.size())) << loader.Error();
    ASSERT_EQ(file.GetStringCount(), static_cast<int>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_STREQ(file.GetString(static_cast<int>(i)), texts[i].c_str()) << i;
    // Shows that reading resumed exactly after the last string.
    EXPECT_EQ(file.MainFunction(), 0);
}

TEST(AinLoader, RejectsArbitraryBytesWithoutCrashing)
{
    // 64 bytes are more than the header needs, so the load gets as far as the magic and fails
    // there; no bytes at all already fail as unreadable.
    const std::vector<std::uint8_t> zeros(64, 0);
    EXPECT_EQ(LoadBytes(zeros).error, expected::kNotAinFile);
    EXPECT_EQ(LoadBytes({}).error, expected::kReadFailed);
}

// The file front: reads the file whole and tells the user what went wrong.
class AinFileLoad : public testing::Test {
protected:
    void SetUp() override
    {
        // Keeps notices from opening boxes; the tests read them from the output log of the fake
        // main system instead. Both this switch and the capture of stderr outlast the fixture
        // object, so TearDown has to undo them.
        usernotice::SetNoBoxes(true);
        m_mainSystem.hasOutputLog = true;
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        // Ends the capture and drops the text. GoogleTest allows one stderr capture at a time, so
        // skipping this would break the next SetUp.
        testing::internal::GetCapturedStderr();
        usernotice::SetNoBoxes(false);
    }

    bool LoadFile(const std::vector<std::uint8_t>& bytes)
    {
        // Written under a host path but loaded through the engine path of the same file.
        m_folder.WriteHostFile("test.ain", std::string(bytes.begin(), bytes.end()));
        return m_file.Load(m_folder.EnginePath("test.ain"));
    }

    // The text of the one notice shown, without the banners around it.
    std::vector<std::string> Notices() const { return m_mainSystem.outputLog.Notices(); }

    testsupport::CFakeMainSystem m_mainSystem;
    testsupport::CTempFolder m_folder;
    CAinFile m_file;
};

TEST_F(AinFileLoad, LoadsAFileFromDisk)
{
    EXPECT_TRUE(LoadFile(AssembleAin(kValid)));
    EXPECT_EQ(m_file.Functions().size(), 1u);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(AinFileLoad, ReportsAMissingFileAsUnreadable)
{
    const std::string name = m_folder.EnginePath("missing.ain");
    EXPECT_FALSE(m_file.Load(name));
    ASSERT_EQ(Notices().size(), 1u);
    std::string message = expected::kReadFailed;
    // The notice quotes the path exactly as it was passed to Load. The 8 is the length of
    // "test.ain", the name being replaced.
    message.replace(message.find("test.ain"), 8, name);
    // The notice ends with a line break that the loader's own error text does not have.
    EXPECT_EQ(Notices()[0], message + "\n");
}

TEST_F(AinFileLoad, LeavesACutRecordToTheMachine)
{
    // The chunk announces one function and then ends, so the load fails without telling the user.
    EXPECT_FALSE(LoadFile(AssembleAin("raw { bytes \"FUNC\", 1 }")));
    EXPECT_TRUE(Notices().empty());
    EXPECT_FALSE(LoadFile(AssembleAin("version 11")));
    // The list holds one notice after two failed loads, which confirms that the first load added
    // none.
    EXPECT_EQ(Notices(), std::vector<std::string>{expected::kVersion11 + "\n"});
}

} // namespace

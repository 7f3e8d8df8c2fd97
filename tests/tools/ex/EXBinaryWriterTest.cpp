/*
 * Checks that definitions written in the byte form read back the same as from text, and that the
 * writer refuses sets the byte form cannot hold. The round trip goes from text to a
 * CDefineDataFactory, through WriteEXBinary to an image, and through CEXBinaryAnalyser into a
 * second factory; the dumps of both factories are then compared. The refusal cases build their
 * factories by hand.
 */
#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/EXBinaryAnalyser.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXTextAnalyser.h"
#include "tests/support/EXDump.h"
#include "tools/ex/EXBinaryWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace exfile;

// Everything the text form can say, with the byte form's reading of it.
constexpr const char* kEverything = R"(#define BASE = 0x10
const int FIRST, SECOND
i = (BASE << 2 | SECOND)
f = -2.5
g = -6 db
s = "a\nb\"c\\d"
empty = ""
"name with space" = 1
arr = [1, 2.5, "x", -3]
items (key int id, string name = "none", float w = 1.5)
{
	1, "a";
	2, , 2;
	3;
}
bykey (key string k, int v)
{
	"x", 1;
}
nodata (int a)
tree
* a = 1
* b
** c = [1, 2]
** "d.e" = "q"
** t (int x)
{
	7;
}
@open
* x
** y = 1
@open
* x
** z = 2
)";

// Adds a test failure with the analyser's log when the text is bad, and also returns the result so
// that the caller can stop.
bool Analyse(std::string_view text, CDefineDataFactory& set)
{
    CEXErrorLog log;
    const bool ok =
        CEXTextAnalyser(log).AnalyseText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), set, nullptr);
    EXPECT_TRUE(ok) << log.GetText();
    return ok;
}

// The byte form keeps no "@" marks: they matter only while text is read.
std::string WithoutOpenMarks(std::string dump)
{
    // Only the "@" goes and the newline stays: in "a\n@b" the match is at 1 and the character at 2
    // is erased. A mark at the very start has no newline before it, so the return below handles
    // it.
    for (std::size_t at = dump.find("\n@"); at != std::string::npos; at = dump.find("\n@", at))
        dump.erase(at + 1, 1);
    return dump.starts_with("@") ? dump.substr(1) : dump;
}

TEST(EXBinaryWriter, TextReadsBackEqualThroughTheByteForm)
{
    CDefineDataFactory text;
    ASSERT_TRUE(Analyse(kEverything, text));
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(ex::WriteEXBinary(text, image, error)) << error;
    CDefineDataFactory binary;
    CEXErrorLog log;
    ASSERT_TRUE(CEXBinaryAnalyser(binary, log).Analyse(image.data(), image.size())) << log.GetText();
    EXPECT_EQ(testsupport::DumpEXDefinitions(binary), WithoutOpenMarks(testsupport::DumpEXDefinitions(text)));
    // Lookups by key work on what was read back.
    EXPECT_EQ(binary.Find("items")->GetTable().FindRowByIntKey(3), 2);
    EXPECT_EQ(binary.Find("bykey")->GetTable().FindRowByStringKey("x"), 0);
}

TEST(EXBinaryWriter, RefusesWhatTheByteFormCannotHold)
{
    struct SCase {
        const char* what;
        // Fills an empty set with the one thing that must be refused.
        std::function<void(CDefineDataFactory&)> build;
    };
    const SCase cases[] = {
        {"a definition without a value", [](CDefineDataFactory& set) { set.GetOrCreate("a", -1); }},
        {"a NUL in a string",
         [](CDefineDataFactory& set) {
             CDefineData& s = set.GetOrCreate("s", -1);
             // The length is given because a plain literal would end at the NUL and leave just
             // "a".
             s.SetString(std::string("a\0b", 3));
             s.SetType(kEXString);
         }},
        {"a NUL in a name", [](CDefineDataFactory& set) { set.GetOrCreate(std::string("n\0", 2), -1).SetInt(1); }},
        // Names of fewer than four bytes stay in byte order: "ab" is read
        // first, and then ab" is found as "ab".
        {"names the reader takes for one",
         [](CDefineDataFactory& set) {
             set.GetOrCreate("ab", -1).SetInt(1);
             set.GetOrCreate("ab\"", -1).SetInt(2);
         }},
        {"rows of two lengths",
         [](CDefineDataFactory& set) {
             CDefineData& t = set.GetOrCreate("t", -1);
             t.SetType(kEXTable);
             t.GetTable().AddCell(-1).Assign(1);
             // The first row has one cell and this new one has none.
             t.GetTable().AddRow();
         }},
        {"rows without cells",
         [](CDefineDataFactory& set) {
             CDefineData& t = set.GetOrCreate("t", -1);
             t.SetType(kEXTable);
             t.GetTable().AddRow();
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set for each case, so that a refusal can only come from what this case built.
        CDefineDataFactory set;
        c.build(set);
        std::vector<std::uint8_t> image;
        std::string error;
        EXPECT_FALSE(ex::WriteEXBinary(set, image, error));
        // A refusal must also say why; the wording is left open.
        EXPECT_FALSE(error.empty());
    }
}

} // namespace

/*
 * Builds byte-form EX images by hand and checks what the binary analyser makes of them. Entry and
 * LengthString lay out the entries, Image packs them behind a header and a compressed data chunk,
 * and Analyse reads the result into a fresh set, giving back success, log and dump together.
 * Damage is done either in the entries before packing or in the packed bytes at fixed offsets. The
 * later tests use images large enough to be read while they are still being inflated, and compare
 * them with the same entries read another way.
 */
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/EXBinaryAnalyser.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXFormat.h"
#include "data/exfile/EXMessages.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "tests/support/EXDump.h"
#include "tools/ex/EXBinaryWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace exfile;
using Bytes = std::vector<std::uint8_t>;
using Maker = fileimage::CFileImageMaker;

// A length as int32, then that many bytes with no NUL added; the text may hold NULs of its own.
void LengthString(Maker& out, std::string_view text)
{
    out.WriteInt32(static_cast<int>(text.size()));
    out.WriteRawString(text);
}

// One entry: type, size, name, then what value writes.
void Entry(Maker& out, int type, std::string_view name, const std::function<void(Maker&)>& value)
{
    // The body is built apart because its size has to stand before it. The size covers the name
    // with its length and the value: an int named a gives 4 + 1 + 4 = 9.
    Maker body;
    LengthString(body, name);
    value(body);
    out.WriteInt32(type);
    out.WriteInt32(body.GetSize());
    out.WriteBytes(body.GetData(), body.GetSize());
}

// The count is given apart from the entries, so a test can claim more entries than it wrote.
Bytes Image(const Maker& entries, int count)
{
    return ex::PackEXImage(entries.GetImage(), count);
}

// What one analysis leaves: dump is filled on failure too, since entries read before the failure
// may stay in the set.
struct SResult {
    bool ok;
    std::string log;
    std::string dump;
};

SResult Analyse(const Bytes& image)
{
    CDefineDataFactory set;
    CEXErrorLog log;
    const bool ok = CEXBinaryAnalyser(set, log).Analyse(image.data(), image.size());
    return {ok, log.GetText(), testsupport::DumpEXDefinitions(set)};
}

std::string Line(const std::string& text)
{
    return text + "\n";
}

std::string EntryFailed(const char* name)
{
    return Line(FormatString(kMsgDataReadFailedAt, name));
}

void Put32(Bytes& image, std::size_t at, std::uint32_t value)
{
    // Writes little-endian: 2 becomes the bytes 2, 0, 0, 0. The four bytes from at must lie inside
    // the image.
    for (int i = 0; i < 4; ++i)
        image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Offsets in an image made by PackEXImage.
constexpr std::size_t kVersionAt = 12;
// A 20-byte header chunk comes first: name, body size, then a tag, the version and the entry
// count. The data chunk's name stands at 20, so its packed size is at 24.
constexpr std::size_t kPackedSizeAt = 24;
constexpr std::size_t kUnpackedSizeAt = 28;
constexpr std::size_t kStreamAt = 32;

Bytes OneInt()
{
    Maker entries;
    Entry(entries, kEXInt, "a", [](Maker& v) { v.WriteInt32(7); });
    return Image(entries, 1);
}

TEST(EXBinaryAnalyser, ReadsEveryValueKind)
{
    Maker entries;
    Entry(entries, kEXInt, "i", [](Maker& v) { v.WriteInt32(-5); });
    Entry(entries, kEXFloat, "f", [](Maker& v) { v.WriteFloat(2.5f); });
    // The stored length decides what is consumed; the text ends at a NUL.
    Entry(entries, kEXString, "s", [](Maker& v) { LengthString(v, std::string("ab\0cd", 5)); });
    // An array is a count, then per item its type, an int of 0 and its value. Table cells below
    // have no such int between type and value.
    Entry(entries, kEXArray, "a", [](Maker& v) {
        v.WriteInt32(2);
        v.WriteInt32(kEXInt);
        v.WriteInt32(0);
        v.WriteInt32(1);
        v.WriteInt32(kEXString);
        v.WriteInt32(0);
        LengthString(v, "x");
    });
    // No columns, but rows of cells of any type.
    Entry(entries, kEXTable, "t", [](Maker& v) {
        // These are 0 columns, 1 row and 2 cells per row; the cell count is stored once, not per
        // row.
        v.WriteInt32(0);
        v.WriteInt32(1);
        v.WriteInt32(2);
        v.WriteInt32(kEXInt);
        v.WriteInt32(3);
        v.WriteInt32(kEXArray);
        v.WriteInt32(1);
        v.WriteInt32(kEXFloat);
        v.WriteInt32(0);
        v.WriteFloat(0.5f);
    });
    Entry(entries, kEXTree, "r", [](Maker& v) {
        // A node is its name, a mark and its content. Mark 1 makes a value: its type, another mark
        // of 1, a second name that is ignored, the value and an int of 0. Marks 0 and 7 here make
        // a branch with a child count. The root's name is ignored, and two children may share the
        // name k.
        LengthString(v, "ignored");
        v.WriteInt32(0);
        v.WriteInt32(2);
        LengthString(v, "k");
        v.WriteInt32(1);
        v.WriteInt32(kEXInt);
        v.WriteInt32(1);
        LengthString(v, "ignored");
        v.WriteInt32(4);
        v.WriteInt32(0);
        LengthString(v, "k");
        v.WriteInt32(7);
        v.WriteInt32(0);
    });
    const SResult result = Analyse(Image(entries, 6));
    EXPECT_TRUE(result.ok) << result.log;
    EXPECT_EQ(result.dump, "a: [1, \"x\"]\nf: f:2.5\ni: -5\nr: {k: 4, k{}}\ns: \"ab\"\nt: (){3, [f:0.5]}\n");
}

TEST(EXBinaryAnalyser, AStreamShortOfItsSizeIsFollowedByZeros)
{
    constexpr std::size_t kCountAt = 16;
    // 17 is 4 for the type, 4 for the size, 4 + 1 for the name and 4 for the value.
    constexpr std::uint32_t kEntryBytes = 17;
    Bytes image = OneInt();
    // The chunk now claims 25 bytes while the stream yields 17; the missing 8 read as zeros and
    // the one entry is unaffected.
    Put32(image, kUnpackedSizeAt, kEntryBytes + 8);
    SResult result = Analyse(image);
    EXPECT_TRUE(result.ok) << result.log;
    EXPECT_EQ(result.dump, "a: 7\n");
    // A second entry read from the zeros has size 0: refused without a word.
    Put32(image, kCountAt, 2);
    result = Analyse(image);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.log, "");
    EXPECT_EQ(result.dump, "a: 7\n");
}

TEST(EXBinaryAnalyser, RefusesEveryDamagedImage)
{
    const Bytes good = OneInt();
    const std::string header = Line(kMsgHeaderReadFailed);
    const std::string data = Line(kMsgDataReadFailed);
    struct SCase {
        const char* what;
        std::function<Bytes()> image;
        std::string log;
    };
    // Where the log is empty the refusal is silent and shows in the result alone. The cuts follow
    // the layout: 15 ends inside the header body, which runs from 8 to 20, and 31 is one byte
    // short of the data chunk's 12-byte head.
    const std::vector<SCase> cases = {
        {"empty", [] { return Bytes(); }, ""},
        {"shorter than a chunk head", [] { return Bytes{'H', 'E', 'A', 'D', 12}; }, header},
        {"header body past the end", [&] { return Bytes(good.begin(), good.begin() + 15); }, header},
        {"version 2", [&] { Bytes b = good; Put32(b, kVersionAt, 2); return b; }, ""},
        {"another tag", [&] { Bytes b = good; b[8] = 'X'; return b; }, ""},
        {"no data chunk", [&] { return Bytes(good.begin(), good.begin() + 20); }, data},
        {"data chunk head cut", [&] { return Bytes(good.begin(), good.begin() + 31); }, data},
        {"packed size past the end", [&] { Bytes b = good; Put32(b, kPackedSizeAt, 1000); return b; }, data},
        {"unpacked size beyond any stream",
         [&] { Bytes b = good; Put32(b, kUnpackedSizeAt, 0xFFFFFFF0u); return b; }, data},
        {"unpacked size too small", [&] { Bytes b = good; Put32(b, kUnpackedSizeAt, 3); return b; }, data},
        {"damaged stream", [&] { Bytes b = good; b[kStreamAt + 3] ^= 0x55; b[kStreamAt + 4] ^= 0x55; return b; }, data},
        {"more entries than data", [] { return Image(Maker(), 1); }, data},
        {"entry size 0",
         [] {
             Maker m;
             m.WriteInt32(kEXInt);
             m.WriteInt32(0);
             m.WriteInt32(0);
             return Image(m, 1);
         },
         ""},
        {"entry size past the end",
         [] {
             Maker m;
             m.WriteInt32(kEXInt);
             m.WriteInt32(100);
             LengthString(m, "a");
             return Image(m, 1);
         },
         data},
        {"name past the end",
         [] {
             Maker m;
             m.WriteInt32(kEXInt);
             m.WriteInt32(4);
             // The entry is 4 bytes, all of them the name's length, which asks for 50 more.
             m.WriteInt32(50);
             return Image(m, 1);
         },
         ""},
        {"a name twice",
         [] {
             Maker m;
             Entry(m, kEXInt, "a", [](Maker& v) { v.WriteInt32(1); });
             Entry(m, kEXInt, "a", [](Maker& v) { v.WriteInt32(2); });
             return Image(m, 2);
         },
         Line(kMsgDuplicateDefinition)},
        {"a name twice, once in quotes",
         [] {
             Maker m;
             Entry(m, kEXInt, "a", [](Maker& v) { v.WriteInt32(1); });
             // Quotes around a name are not part of it, so this is a again.
             Entry(m, kEXInt, "\"a\"", [](Maker& v) { v.WriteInt32(2); });
             return Image(m, 2);
         },
         Line(kMsgDuplicateDefinition)},
        {"an unknown type",
         [] {
             Maker m;
             // The name is read even though the type is unknown, so the log can name the entry.
             Entry(m, 7, "bad", [](Maker& v) { v.WriteInt32(1); });
             return Image(m, 1);
         },
         EntryFailed("bad")},
        {"a value past the end",
         [] {
             Maker m;
             Entry(m, kEXString, "s", [](Maker& v) { v.WriteInt32(9); });
             return Image(m, 1);
         },
         EntryFailed("s")},
        {"a value node marked 0",
         [] {
             Maker m;
             Entry(m, kEXTree, "r", [](Maker& v) {
                 LengthString(v, "");
                 v.WriteInt32(1);
                 v.WriteInt32(kEXInt);
                 // The mark after the type is 0 here, where a readable value has 1.
                 v.WriteInt32(0);
                 LengthString(v, "");
                 v.WriteInt32(1);
                 v.WriteInt32(0);
             });
             return Image(m, 1);
         },
         EntryFailed("r")},
        {"a node value that fails",
         [] {
             Maker m;
             Entry(m, kEXTree, "r", [](Maker& v) {
                 LengthString(v, "");
                 v.WriteInt32(0);
                 v.WriteInt32(1);
                 LengthString(v, "n");
                 v.WriteInt32(1);
                 // Type 9 is unknown. The node logs its own name first and the failure then passes
                 // up to the entry, giving two lines.
                 v.WriteInt32(9);
                 v.WriteInt32(1);
                 LengthString(v, "");
             });
             return Image(m, 1);
         },
         EntryFailed("n") + EntryFailed("r")},
        {"billions of empty rows",
         [] {
             Maker m;
             Entry(m, kEXTable, "t", [](Maker& v) {
                 v.WriteInt32(0);
                 // Rows without cells take no bytes, so running out of data would never end the
                 // reading; the row count has to be refused by itself.
                 v.WriteInt32(0x7FFFFFFF);
                 v.WriteInt32(0);
             });
             return Image(m, 1);
         },
         EntryFailed("t")},
        {"a row of billions of cells",
         [] {
             Maker m;
             Entry(m, kEXTable, "t", [](Maker& v) {
                 v.WriteInt32(0);
                 v.WriteInt32(3);
                 // 3 rows of 0x7FFFFFFF cells come to 0x17FFFFFFD, more than 32 bits hold, while
                 // the data has one cell.
                 v.WriteInt32(0x7FFFFFFF);
                 v.WriteInt32(kEXInt);
                 v.WriteInt32(1);
             });
             return Image(m, 1);
         },
         EntryFailed("t")},
        {"more rows than the bytes hold",
         [] {
             Maker m;
             Entry(m, kEXTable, "t", [](Maker& v) {
                 v.WriteInt32(0);
                 v.WriteInt32(4);
                 v.WriteInt32(2);
                 // 4 rows of 2 need 8 cells; 3 are written.
                 for (int i = 0; i < 3; ++i) {
                     v.WriteInt32(kEXInt);
                     v.WriteInt32(i);
                 }
             });
             return Image(m, 1);
         },
         EntryFailed("t")},
        {"a second key column",
         [] {
             Maker m;
             Entry(m, kEXTable, "t", [](Maker& v) {
                 v.WriteInt32(2);
                 for (const char* name : {"a", "b"}) {
                     // A column is its type, its name, a default mark and a key mark; here both
                     // columns are marked as key, and a table takes one at most.
                     v.WriteInt32(kEXInt);
                     LengthString(v, name);
                     v.WriteInt32(0);
                     v.WriteInt32(1);
                 }
                 v.WriteInt32(0);
                 v.WriteInt32(0);
             });
             return Image(m, 1);
         },
         EntryFailed("t")},
        {"a column name twice",
         [] {
             Maker m;
             Entry(m, kEXTable, "t", [](Maker& v) {
                 v.WriteInt32(2);
                 for (int i = 0; i < 2; ++i) {
                     v.WriteInt32(kEXInt);
                     LengthString(v, "a");
                     v.WriteInt32(0);
                     v.WriteInt32(0);
                 }
                 v.WriteInt32(0);
                 v.WriteInt32(0);
             });
             return Image(m, 1);
         },
         EntryFailed("t")},
        {"a default of no type",
         [] {
             Maker m;
             Entry(m, kEXTable, "t", [](Maker& v) {
                 v.WriteInt32(1);
                 // Type 0 is no value type, so the default announced by the mark 1 cannot be read.
                 v.WriteInt32(0);
                 LengthString(v, "a");
                 v.WriteInt32(1);
                 v.WriteInt32(0);
                 v.WriteInt32(5);
             });
             return Image(m, 1);
         },
         EntryFailed("t")},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SResult result = Analyse(c.image());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.log, c.log);
    }
}

TEST(EXBinaryAnalyser, DuplicateKeysGiveALinePerCellThenTheEntryLine)
{
    Maker entries;
    Entry(entries, kEXTable, "t", [](Maker& v) {
        v.WriteInt32(1);
        v.WriteInt32(kEXString);
        LengthString(v, "id");
        v.WriteInt32(0);
        v.WriteInt32(1);
        v.WriteInt32(3);
        v.WriteInt32(1);
        // Both cells holding x are reported, y is not. The byte form has no source lines, so the
        // messages carry -1.
        for (const char* key : {"x", "y", "x"}) {
            v.WriteInt32(kEXString);
            LengthString(v, key);
        }
    });
    const SResult result = Analyse(Image(entries, 1));
    EXPECT_FALSE(result.ok);
    const std::string dup = Line(FormatString(kMsgErrorAtLine, -1, FormatString(kMsgDuplicateKey, "x").c_str()));
    EXPECT_EQ(result.log, dup + dup + EntryFailed("t"));
}

// A table's strings are kept in the unpacked bytes, which the set keeps
// after the image and the analyser are gone: texts of every length against
// the four-byte groups the scramble takes and the eight-byte words it moves,
// fields longer than their text, a string key index over them, a string
// ending the stream, and a row added after loading.
TEST(EXBinaryAnalyser, TableStringsOutliveTheImage)
{
    // The texts must stay different after the cut at a NUL, since they fill a key column: the
    // fifth becomes ab and the last xy.
    const std::vector<std::string> keys = {"",        "abc",    "abcd", "abcdefghi", std::string("ab\0cdefgh", 9),
                                           "1234567", "12345678", std::string("xy\0z", 4)};
    // Declared outside the block so that it outlives the entries, the image and the analyser.
    CDefineDataFactory set;
    {
        Maker entries;
        Entry(entries, kEXTable, "t", [&](Maker& v) {
            v.WriteInt32(1);
            v.WriteInt32(kEXString);
            LengthString(v, "id");
            v.WriteInt32(0);
            v.WriteInt32(1);
            v.WriteInt32(static_cast<int>(keys.size()));
            // Rows may have more cells than there are columns: one column, the string key, and two
            // cells per row.
            v.WriteInt32(2);
            for (std::size_t row = 0; row < keys.size(); ++row) {
                v.WriteInt32(kEXString);
                LengthString(v, keys[row]);
                v.WriteInt32(kEXInt);
                v.WriteInt32(static_cast<int>(row));
            }
        });
        // Its last cell a short string, which the stream's end follows.
        Entry(entries, kEXTable, "u", [](Maker& v) {
            v.WriteInt32(0);
            v.WriteInt32(1);
            v.WriteInt32(1);
            v.WriteInt32(kEXString);
            LengthString(v, "tail");
        });
        CEXErrorLog log;
        const Bytes image = Image(entries, 2);
        ASSERT_TRUE(CEXBinaryAnalyser(set, log).Analyse(image.data(), image.size())) << log.GetText();
    }
    CDefineDataTable& table = set.Find("t")->GetTable();
    const std::string rows = "\"\", 0; \"abc\", 1; \"abcd\", 2; \"abcdefghi\", 3; \"ab\", 4; \"1234567\", 5; "
                             "\"12345678\", 6; \"xy\", 7";
    const std::string tail = "u: (){\"tail\"}\n";
    EXPECT_EQ(testsupport::DumpEXDefinitions(set), "t: (key string id){" + rows + "}\n" + tail);
    EXPECT_EQ(table.FindRowByStringKey(""), 0);
    EXPECT_EQ(table.FindRowByStringKey("abcd"), 2);
    EXPECT_EQ(table.FindRowByStringKey("abcdefghi"), 3);
    EXPECT_EQ(table.FindRowByStringKey("ab"), 4);
    // Lookup takes whole texts: this one is a proper prefix of row 3 and matches nothing.
    EXPECT_EQ(table.FindRowByStringKey("abcdefgh"), -1);
    EXPECT_EQ(table.FindRowByStringKey("12345678"), 6);
    EXPECT_EQ(table.FindRowByStringKey("xy"), 7);
    // A row added after loading, with a string of its own.
    table.AddRow();
    // The new row has one cell where the others have two; its text is not part of the unpacked
    // bytes, and adding it must leave the key index usable.
    table.AddCell(-1).Assign(std::string_view("end"));
    EXPECT_EQ(table.FindRowByStringKey("abcd"), 2);
    EXPECT_EQ(testsupport::DumpEXDefinitions(set), "t: (key string id){" + rows + "; \"end\"}\n" + tail);
}

// A table of about 22 KB: rows of an int and a string.
void LargeTable(Maker& out, int seed)
{
    // No columns, so no key: the strings may repeat, as with seed 0, where every one is s0.
    out.WriteInt32(0);
    out.WriteInt32(1000);
    out.WriteInt32(2);
    for (int row = 0; row < 1000; ++row) {
        out.WriteInt32(kEXInt);
        out.WriteInt32(seed * 1000 + row);
        out.WriteInt32(kEXString);
        LengthString(out, "s" + std::to_string(row * seed));
    }
}

// Reads the images in order into a set that holds "pre" already, up to the
// first that fails.
SResult AnalyseInOrder(const std::vector<Bytes>& images)
{
    CDefineDataFactory set;
    set.CreateNew("pre", -1)->Assign(7);
    CEXErrorLog log;
    bool ok = true;
    for (const Bytes& image : images) {
        ok = CEXBinaryAnalyser(set, log).Analyse(image.data(), image.size());
        if (!ok)
            break;
    }
    return {ok, log.GetText(), testsupport::DumpEXDefinitions(set)};
}

// An image of many slices is read as its stream is inflated; whatever its
// entries hold, the outcome is that of reading each entry from a stream
// inflated whole, and a checksum that fails at the very end leaves the set
// as it was: the 21st entry well-formed, of an unknown type, a name the set
// has, or a path.
TEST(EXBinaryAnalyser, ALargeImageReadsAsIfInflatedWhole)
{
    // pre is the name AnalyseInOrder puts in the set beforehand, so the third choice clashes with
    // it and the fourth names a path under it.
    const std::vector<std::function<void(Maker&)>> twentieth = {
        [](Maker& m) { Entry(m, kEXTable, "e20", [](Maker& v) { LargeTable(v, 20); }); },
        [](Maker& m) { Entry(m, 7, "e20", [](Maker& v) { v.WriteInt32(1); }); },
        [](Maker& m) { Entry(m, kEXInt, "pre", [](Maker& v) { v.WriteInt32(1); }); },
        [](Maker& m) { Entry(m, kEXInt, "pre.x", [](Maker& v) { v.WriteInt32(1); }); },
    };
    for (std::size_t variant = 0; variant < twentieth.size(); ++variant) {
        SCOPED_TRACE(variant);
        Maker all;
        std::vector<Bytes> each;
        for (int i = 0; i < 30; ++i) {
            Maker one;
            if (i == 20) {
                twentieth[variant](one);
            } else {
                const std::string name = "e" + std::to_string(i);
                Entry(one, kEXTable, name, [i](Maker& v) { LargeTable(v, i); });
            }
            // The same entry goes into the large image and into one of its own, so both runs see
            // equal entries in equal order.
            all.WriteBytes(one.GetData(), one.GetSize());
            each.push_back(Image(one, 1));
        }
        // About 660 KB unpacked.
        Bytes image = Image(all, 30);
        const SResult expected = AnalyseInOrder(each);
        SResult result = AnalyseInOrder({image});
        EXPECT_EQ(result.ok, expected.ok);
        EXPECT_EQ(result.log, expected.log);
        EXPECT_EQ(result.dump, expected.dump);

        // Flipping a bit of the stream's last byte breaks its checksum. Even where the 21st entry
        // is bad, the log then holds the data failure alone and the 20 tables before it are gone,
        // so entries must not become final until the stream has ended well.
        image.back() ^= 0x01;
        result = AnalyseInOrder({image});
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.log, Line(kMsgDataReadFailed));
        EXPECT_EQ(result.dump, "pre: 7\n");
    }
}

// An entry's size bounds it only against the data: a value that runs past
// it, across slices, is read whole, and the next entry from where it ends.
TEST(EXBinaryAnalyser, AValuePastItsEntrySizeIsReadAcrossSlices)
{
    Maker sized;
    Maker unsized;
    for (int i = 0; i < 16; ++i) {
        const std::string name = "e" + std::to_string(i);
        Entry(sized, kEXTable, name, [i](Maker& v) { LargeTable(v, i); });
        unsized.WriteInt32(kEXTable);
        // The size counts the name alone, 4 + 2 = 6 for e0, and leaves out the table of about 22
        // KB. Stepping on by this size would take table bytes for the next entry's head.
        unsized.WriteInt32(4 + static_cast<int>(name.size()));
        LengthString(unsized, name);
        LargeTable(unsized, i);
    }
    const SResult expected = Analyse(Image(sized, 16));
    const SResult result = Analyse(Image(unsized, 16));
    EXPECT_TRUE(result.ok) << result.log;
    EXPECT_EQ(result.dump, expected.dump);
}

TEST(EXBinaryAnalyser, AnEmptyImageIsValidAndNestingIsBounded)
{
    EXPECT_TRUE(Analyse(Image(Maker(), 0)).ok);
    // A negative count means no entries, the same as 0.
    EXPECT_TRUE(Analyse(Image(Maker(), -3)).ok);
    const auto nested = [](int depth) {
        Maker m;
        Entry(m, kEXArray, "a", [depth](Maker& v) {
            // Wraps depth - 1 one-item arrays around an empty one: depth 1 skips the loop and
            // writes the count 0 alone, depth 3 goes round twice.
            for (int i = 1; i < depth; ++i) {
                v.WriteInt32(1);
                v.WriteInt32(kEXArray);
                v.WriteInt32(0);
            }
            v.WriteInt32(0);
        });
        return Image(m, 1);
    };
    EXPECT_TRUE(Analyse(nested(kMaxEXNestingDepth)).ok);
    const SResult deep = Analyse(nested(kMaxEXNestingDepth + 1));
    EXPECT_FALSE(deep.ok);
    // One line for the entry, not one per level of nesting.
    EXPECT_EQ(deep.log, EntryFailed("a"));
}

} // namespace

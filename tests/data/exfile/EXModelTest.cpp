/*
 * Builds the definition model by hand, without parsing text, and checks it from the bottom up:
 * byte scrambling, one definition, path splitting, then sets, trees and tables. Reads pass a
 * default that differs from the stored value, so a fallback can be told from a real answer. For
 * keyed tables the order matters: formats and the key flag come first, then rows and cells, then
 * BuildKeyIndex, and the key lookups last.
 */
#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/DefineDataTree.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXFormat.h"
#include "data/exfile/EXMessages.h"
#include "data/exfile/EXPath.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/formatter/FormatString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace {

using namespace exfile;

using Names = std::vector<std::string>;

// Only whole groups of four bytes are XORed with the key and the rest stays plain, so the length
// never changes. In abcde the first four bytes change and e is stored as it is; at size 7, bytes 4
// to 6 stay plain.
TEST(EXModel, StringsAreScrambledInWholeGroupsOfFour)
{
    const std::string scrambled = ScrambleEXString("abcde");
    ASSERT_EQ(scrambled.size(), 5u);
    EXPECT_EQ(static_cast<std::uint8_t>(scrambled[0]), 'a' ^ kEXScrambleKey);
    EXPECT_EQ(scrambled[4], 'e');
    EXPECT_EQ(UnscrambleEXString(scrambled), "abcde");
    // Every length, across the eight- and four-byte steps and the plain
    // tail, and a string scrambled from a view of itself.
    const std::string plain = "0123456789abcdefghij";
    for (std::size_t size = 0; size <= plain.size(); ++size) {
        SCOPED_TRACE(size);
        std::string text = "previous contents";
        AssignScrambledEXString(text, std::string_view(plain).substr(0, size));
        ASSERT_EQ(text.size(), size);
        for (std::size_t i = 0; i < size; ++i)
            EXPECT_EQ(static_cast<std::uint8_t>(text[i]),
                      static_cast<std::uint8_t>(plain[i]) ^ (i < (size & ~std::size_t{3}) ? kEXScrambleKey : 0));
    }
    // The source is nine bytes inside the string being overwritten. They are read from offset 2
    // while the result is written from offset 0, and no byte may be lost before it is read.
    std::string itself = plain;
    AssignScrambledEXString(itself, std::string_view(itself).substr(2, 9));
    EXPECT_EQ(UnscrambleEXString(itself), plain.substr(2, 9));
    // What is held in memory is never the plain text.
    CDefineData definition("name", -1);
    // SetString stores the text but leaves the type alone, so GetString answers with the default
    // until SetType makes this a string.
    definition.SetString("secret");
    EXPECT_EQ(definition.GetScrambledName(), ScrambleEXString("name"));
    EXPECT_EQ(definition.GetString("d"), "d");
    definition.SetType(kEXString);
    EXPECT_EQ(definition.GetString("d"), "secret");
}

TEST(EXModel, RotationKeepsTheBitCountAndIsUndone)
{
    std::uint8_t bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    ScrambleEXData(bytes, sizeof bytes);
    // Bytes 0 and 255 have all their bits alike and look the same after any rotation, so moved
    // cannot reach 256.
    int moved = 0;
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(std::popcount(bytes[i]), std::popcount(static_cast<unsigned>(i)));
        moved += bytes[i] != i;
    }
    EXPECT_GT(moved, 200);
    // Undone in place, and from one buffer into another.
    std::uint8_t copied[256];
    // The copy has to come first, because it needs the bytes still scrambled; the in-place call
    // then undoes them.
    UnscrambleEXData(bytes, copied, sizeof bytes);
    UnscrambleEXData(bytes, sizeof bytes);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(bytes[i], i);
        EXPECT_EQ(copied[i], i);
    }
}

// SwapContents exchanges type, value, tool variable name, array and line, and leaves each side its
// own name. The two sides differ in all of these, so a field left in place would show.
TEST(EXModel, SwappedContentsLeaveTheNamesBehind)
{
    // One side named, one not: the name must not travel with the rest.
    CDefineData named("named", 3);
    named.SetInt(7);
    named.SetToolVariableName("TOOL");
    named.GetArray().AddElement(-1).SetInt(1);
    CDefineData unnamed("", 9);
    unnamed.Assign(std::string_view("text"));
    named.SwapContents(unnamed);
    EXPECT_EQ(named.GetName(), "named");
    EXPECT_EQ(unnamed.GetName(), "");
    EXPECT_EQ(named.GetType(), kEXString);
    EXPECT_EQ(named.GetStringValue(), "text");
    EXPECT_EQ(named.GetToolVariableName(), "");
    EXPECT_EQ(named.GetArray().Size(), 0);
    EXPECT_EQ(named.GetLine(), 9);
    EXPECT_EQ(unnamed.GetInt(), 7);
    EXPECT_EQ(unnamed.GetToolVariableName(), "TOOL");
    EXPECT_EQ(unnamed.GetArray().Size(), 1);
    EXPECT_EQ(unnamed.GetLine(), 3);
}

TEST(EXModel, PathsSplitAtDotsOutsideQuotesOnly)
{
    struct SCase {
        std::string path;
        Names components;
    };
    // Quotes are dropped from a component after they have protected its dots. In the fourth case
    // the backslash keeps the inner quote from ending the quoted part, so the dot after it does
    // not split and the backslash stays in the result. Two dots in a row give an empty component.
    const SCase cases[] = {
        {"a", {"a"}},
        {"a.b.c", {"a", "b", "c"}},
        {"t.\"x.y\".z", {"t", "x.y", "z"}},
        {"t.\"a\\\".b\"", {"t", "a\\\".b"}},
        // The second byte of a two-byte character is never a separator.
        {"\x95\x2e.b", {"\x95\x2e", "b"}},
        {"a..b", {"a", "", "b"}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(SplitEXPath(c.path), c.components) << c.path;
    // Quote marks are removed wherever they stand, not just as a pair around the whole text; one
    // after a backslash stays.
    EXPECT_EQ(StripEXQuotes("\"ab\"c"), "abc");
    EXPECT_EQ(StripEXQuotes("a\\\"b"), "a\\\"b");
    EXPECT_EQ(StripEXQuotes("plain"), "plain");
}

class EXModelSet : public ::testing::Test {
protected:
    // t: {a: 1, "x.y": 2, b{c: 2.5}}, n: -2.7, s: "text", z (no value)
    void SetUp() override
    {
        CDefineDataTree& root = set.GetOrCreate("t", 1).GetOrCreateTree();
        set.Find("t")->SetType(kEXTree);
        root.AddChild("a").GetOrCreateValue(2).SetInt(1);
        root.AddChild("x.y").GetOrCreateValue(3).SetInt(2);
        root.AddChild("b").AddChild("c").GetOrCreateValue(4).SetFloat(2.5f);
        set.GetOrCreate("n", 5).SetFloat(-2.7f);
        CDefineData& s = set.GetOrCreate("s", 6);
        s.SetString("text");
        s.SetType(kEXString);
        set.GetOrCreate("z", 7);
    }

    CDefineDataFactory set;
};

TEST_F(EXModelSet, FindsNamesAndPaths)
{
    EXPECT_EQ(set.Find("n")->ReadInt(0), -2);
    EXPECT_EQ(set.Find("\"n\"")->GetName(), "n");
    EXPECT_EQ(set.Find("t.a")->GetInt(), 1);
    EXPECT_EQ(set.Find("t.\"x.y\"")->GetInt(), 2);
    EXPECT_EQ(set.Find("t.b.c")->GetFloat(), 2.5f);
    // b has children but no value, so Find gives null for it, while FindTree and Exists accept it.
    EXPECT_EQ(set.Find("t.b"), nullptr);
    EXPECT_NE(set.FindTree("t.b"), nullptr);
    // A path through a definition that is not a tree finds nothing.
    EXPECT_EQ(set.Find("n.x"), nullptr);
    EXPECT_TRUE(set.Exists("z"));
    EXPECT_TRUE(set.Exists("t.b"));
    EXPECT_FALSE(set.Exists("t.q"));
    EXPECT_EQ(set.Find("z")->ReadInt(7), 7);
}

TEST_F(EXModelSet, ListsNamesInIndexOrder)
{
    Names all = set.GetAllNames();
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(set.GetTreeNames(), Names{"t"});
    Names values = set.GetValueNames();
    // Sorting first means the comparison fixes which names are listed, not their order.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (Names{"n", "s", "z"}));
    std::string name;
    EXPECT_TRUE(set.GetTreeNameAt(0, name));
    EXPECT_EQ(name, "t");
    EXPECT_FALSE(set.GetTreeNameAt(1, name));
    EXPECT_FALSE(set.GetValueNameAt(3, name));
    EXPECT_EQ(set.CountTrees(), 1);
}

TEST_F(EXModelSet, TreeNodesReadRelativeNamesAndConvert)
{
    CDefineDataTree& root = *set.Find("t")->GetTree();
    EXPECT_EQ(root.GetType("a"), kEXInt);
    EXPECT_EQ(root.GetType("b"), kEXInnerNode);
    EXPECT_EQ(root.GetType("b.c"), kEXFloat);
    EXPECT_EQ(root.GetType("q"), kEXNone);
    // Numbers convert both ways, 2.5 to 2 and 1 to 1.0, but are not turned into text: the string
    // read of a gives the default.
    EXPECT_EQ(root.GetInt("b.c", 9), 2);
    EXPECT_EQ(root.GetFloat("a", 9.0f), 1.0f);
    common::CStringWrapper text;
    root.GetString(&text, "a", "dflt");
    EXPECT_EQ(text.Str(), "dflt");
    EXPECT_EQ(root.GetTreeCount(), 1);
    EXPECT_EQ(root.GetDataCount(), 2);
    EXPECT_TRUE(root.GetDataName(&text, 1));
    EXPECT_EQ(text.Str(), "x.y");
    EXPECT_FALSE(root.GetTreeName(&text, 1));
    // Direct children only: no dotted paths here.
    EXPECT_NE(root.GetTree("b"), nullptr);
    EXPECT_EQ(root.GetTree("b.c"), nullptr);
}

TEST(EXModel, DuplicateChildNamesFindTheFirstAndListBoth)
{
    // Few children are looked along, many through the index; removing one
    // may cross from one to the other.
    for (int others : {0, 6, 7, 20}) {
        // With the two children named a, six others make 8 children, then 7 and 6 as these are
        // removed; seven others make 9, 8 and 7.
        SCOPED_TRACE(others);
        CDefineDataTree root("r");
        for (int i = 0; i < others; ++i)
            root.AddChild("o" + std::to_string(i));
        root.AddChild("a").GetOrCreateValue(-1).SetInt(1);
        root.AddChild("a").GetOrCreateValue(-1).SetInt(2);
        EXPECT_EQ(root.GetInt("a", 0), 1);
        EXPECT_EQ(root.GetValueChildNames(), (Names{"a", "a"}));
        // One call removes one child, the first match, so the a holding 2 becomes the one found.
        EXPECT_TRUE(root.RemoveChild("a"));
        EXPECT_EQ(root.GetInt("a", 0), 2);
        EXPECT_TRUE(root.RemoveChild("a"));
        EXPECT_FALSE(root.Exists("a"));
        // Without others there is no name to ask for: the expression would build o-1.
        if (others > 0) {
            EXPECT_TRUE(root.Exists(("o" + std::to_string(others - 1)).c_str()));
        }
    }
}

// Trees with the same root name are joined level by level: both sides have a, so c goes in beside
// b, and d becomes a new child of the root. The merge fails when a value meets an existing one, as
// at a.b, or when the root names differ.
TEST(EXModel, MergeMovesValuesAndRefusesClashes)
{
    CDefineDataTree target("t");
    target.AddChild("a").AddChild("b").GetOrCreateValue(-1).SetInt(1);
    CDefineDataTree part("t");
    part.AddChild("a").AddChild("c").GetOrCreateValue(-1).SetInt(2);
    part.AddChild("d").GetOrCreateValue(-1).SetInt(3);
    std::string errors;
    EXPECT_TRUE(target.Merge(part, errors));
    EXPECT_EQ(target.GetInt("a.c", 0), 2);
    EXPECT_EQ(target.GetInt("d", 0), 3);

    CDefineDataTree clash("t");
    clash.AddChild("a").AddChild("b").GetOrCreateValue(-1).SetInt(9);
    EXPECT_FALSE(target.Merge(clash, errors));
    EXPECT_EQ(errors, FormatString(kMsgNodeNameTaken, "b"));
    CDefineDataTree other("u");
    errors.clear();
    EXPECT_FALSE(target.Merge(other, errors));
    EXPECT_EQ(errors, kMsgNodeNameMismatch);
}

// The key column is an int, so the cells 5.0, 1.9 and 1.2 key as 5, 1 and 1. Both rows with key 1
// get a message, not just the later one. BuildKeyIndex returns false, yet lookups still work and
// give the first row of a repeated key.
TEST(EXModel, KeyIndexFindsRowsAndReportsEveryDuplicateCell)
{
    CDefineDataTable table;
    table.GetFormats().AddFormat("id").SetType(kEXInt);
    table.GetFormats().At(0)->SetKey(true);
    std::vector<CDefineDataTable::CNewCell> cells;
    for (float key : {5.0f, 1.9f, 1.2f}) {
        table.AddRow();
        // The cell handles are used after more rows and cells have been added, so each must still
        // reach its own cell.
        cells.push_back(table.AddCell(10));
        cells.back().Assign(key);
    }
    // Tool names given out of order, one given and taken back.
    cells[2].SetToolVariableName("K");
    cells[1].SetToolVariableName("gone");
    cells[1].SetToolVariableName("");
    CEXErrorLog log;
    EXPECT_FALSE(table.BuildKeyIndex(log));
    EXPECT_EQ(log.GetText(), FormatString(kMsgErrorAtLine, 10, FormatString(kMsgDuplicateKey, "1").c_str()) + "\n" +
                                 FormatString(kMsgErrorAtLine, 10, FormatString(kMsgDuplicateKeyWithTool, "1", "K").c_str()) +
                                 "\n");
    EXPECT_EQ(table.FindRowByIntKey(5), 0);
    EXPECT_EQ(table.FindRowByIntKey(1), 1);
    EXPECT_EQ(table.FindRowByStringKey("5"), -1);

    // A row one cell short of the key fails without a message.
    CDefineDataTable shortRow;
    shortRow.GetFormats().AddFormat("x").SetType(kEXInt);
    shortRow.GetFormats().AddFormat("id").SetType(kEXString);
    // The key is column 1, but the row holds a cell for column 0 only.
    shortRow.GetFormats().At(1)->SetKey(true);
    shortRow.AddRow();
    shortRow.AddCell(-1).Assign(1);
    CEXErrorLog quiet;
    EXPECT_FALSE(shortRow.BuildKeyIndex(quiet));
    EXPECT_EQ(quiet.GetText(), "");
}

// 65536 + 7 shares its low two bytes with 7 and must still be kept apart from it. -1 is an
// ordinary key here, found in row 1, although -1 is also the result for a missing key.
TEST(EXModel, IntKeysDifferingInAnyByteFindTheirFirstRow)
{
    // Keys that differ in one byte, in several, in the sign, and repeat
    // after other keys: every key finds the first row that holds it.
    const std::vector<int> keys = {300, -1, 0x01020304, 7, 300, 0x7FFFFFFF, -1, 65536 + 7, 0, INT_MIN, 7};
    CDefineDataTable table;
    table.GetFormats().AddFormat("id").SetType(kEXInt);
    table.GetFormats().At(0)->SetKey(true);
    for (int key : keys) {
        table.AddRow();
        table.AddCell(-1).Assign(key);
    }
    CEXErrorLog log;
    EXPECT_FALSE(table.BuildKeyIndex(log));
    for (std::size_t row = 0; row < keys.size(); ++row) {
        // A plain scan gives the expected row: for row 10, which repeats key 7, that is row 3.
        const auto first = std::find(keys.begin(), keys.end(), keys[row]) - keys.begin();
        EXPECT_EQ(table.FindRowByIntKey(keys[row]), first) << keys[row];
    }
    EXPECT_EQ(table.FindRowByIntKey(8), -1);
}

TEST(EXModel, StringKeysInAnyOrderFindTheirFirstRow)
{
    // Keys out of order, repeated, differing only in a plain tail byte, and
    // an int cell in the key column, which keys as the empty string.
    const std::vector<std::string> keys = {"pear", "apple", "apples", "", "pear", "applet", "apple"};
    CDefineDataTable table;
    table.GetFormats().AddFormat("name").SetType(kEXString);
    table.GetFormats().At(0)->SetKey(true);
    for (const std::string& key : keys) {
        table.AddRow();
        if (key.empty())
            table.AddCell(-1).Assign(3);
        else
            table.AddCell(-1).Assign(std::string_view(key));
    }
    CEXErrorLog log;
    EXPECT_FALSE(table.BuildKeyIndex(log));
    for (std::size_t row = 0; row < keys.size(); ++row) {
        const auto first = std::find(keys.begin(), keys.end(), keys[row]) - keys.begin();
        EXPECT_EQ(table.FindRowByStringKey(keys[row].c_str()), first) << keys[row];
    }
    // The whole key has to match: appl begins four of the keys but equals none.
    EXPECT_EQ(table.FindRowByStringKey("appl"), -1);
    EXPECT_EQ(table.FindRowByIntKey(3), -1);
}

TEST(EXModel, TableCellsReadByRowAndColumn)
{
    CDefineDataTable table;
    table.GetFormats().AddFormat("a").SetType(kEXInt);
    table.GetFormats().AddFormat("b").SetType(kEXString);
    table.AddRow();
    table.AddCell(-1).Assign(4);
    // Columns are counted from the formats, so there are 2 although row 0 has one cell. Reading
    // the missing cell or the missing row 1 gives the default.
    EXPECT_EQ(table.GetColumnCount(), 2);
    EXPECT_EQ(table.GetColumnIndex("b"), 1);
    EXPECT_EQ(table.GetInt(0, 0, -1), 4);
    EXPECT_EQ(table.GetInt(0, 1, -1), -1);
    EXPECT_EQ(table.GetInt(1, 0, -1), -1);
    EXPECT_FALSE(table.Exists(0, 1));
    EXPECT_EQ(table.GetType(0, 0), kEXInt);
    common::CStringWrapper text;
    table.GetString(&text, 0, 0, "no");
    EXPECT_EQ(text.Str(), "no");

    // Rows of other lengths, an empty one among them, share one block of
    // cells: each reads only its own.
    table.AddRow();
    table.AddRow();
    table.AddCell(-1).Assign(7);
    table.AddCell(-1).Assign(std::string_view("seven"));
    // This third cell lies beyond the two formats and is still stored and readable at column 2.
    table.AddCell(-1).Assign(8);
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.RowSize(1), 0);
    EXPECT_FALSE(table.Exists(1, 0));
    EXPECT_EQ(table.GetInt(2, 0, -1), 7);
    EXPECT_EQ(table.GetInt(2, 2, -1), 8);
    EXPECT_FALSE(table.Exists(2, 3));
    // Row 0 is read again now that later rows exist: column 1 must still be missing, not answered
    // by a cell of another row.
    EXPECT_EQ(table.GetInt(0, 0, -1), 4);
    EXPECT_FALSE(table.Exists(0, 1));
    table.GetString(&text, 2, 1, "no");
    EXPECT_EQ(text.Str(), "seven");
}

} // namespace

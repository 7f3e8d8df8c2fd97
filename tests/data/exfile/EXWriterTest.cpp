/*
 * Builds sets of EX definitions through the path-based calls of CEXWriter and checks them in two
 * forms: a dump of the definitions in memory and the text that GetText produces. The fixture gives
 * a test its own writer, while the handle test works on a table shared by the whole process and
 * has to empty it itself. Text is compared literally for its layout, and also read back and
 * dumped, so that writer and reader are held to one format. The last tests cover sets that cannot
 * be written and the way Load and Save treat failures.
 */
#include "data/exfile/DefineDataTree.h"
#include "data/exfile/EXTextSerializer.h"
#include "data/exfile/EXWriter.h"
#include "tests/support/EXDump.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace exfile;
using testsupport::DumpEXDefinitions;

class EXWriterTest : public ::testing::Test {
protected:
    // Only one stderr capture can be open at a time in gtest, so TearDown has to close this one.
    // The captured text is thrown away.
    void SetUp() override { ::testing::internal::CaptureStderr(); }
    void TearDown() override { ::testing::internal::GetCapturedStderr(); }

    std::string Dump() const { return DumpEXDefinitions(writer.GetDefinitions()); }
    // Uses EXPECT because an ASSERT needs a function returning void. If the writer refuses, the
    // test fails here but still goes on with whatever text holds.
    std::string Text() const
    {
        std::string text;
        EXPECT_TRUE(writer.GetText(text));
        return text;
    }
    // What the writer's text reads back as.
    std::string ReadBack() const { return testsupport::DumpEXText(Text()); }

    CEXWriter writer;
};

TEST_F(EXWriterTest, HandlesAreReusedOnceFreed)
{
    const int first = CreateEXWriter();
    const int second = CreateEXWriter();
    EXPECT_NE(first, second);
    ReleaseEXWriter(first);
    EXPECT_EQ(FindEXWriter(first), nullptr);
    // The freed handle is given out again while second is still in use, so a handle kept after its
    // release may come to name another writer.
    EXPECT_EQ(CreateEXWriter(), first);
    EXPECT_NE(FindEXWriter(second), nullptr);
    EXPECT_EQ(FindEXWriter(-1), nullptr);
    ReleaseEXWriters();
    EXPECT_EQ(FindEXWriter(first), nullptr);
    EXPECT_EQ(CreateEXWriter(), 0);
    // The table outlives the test, so it is emptied for whichever test runs next.
    ReleaseEXWriters();
}

TEST_F(EXWriterTest, PathsMakeNodesAndValueNodesGiveWay)
{
    EXPECT_TRUE(writer.SetInt("a.b", 1));
    // a.b held the value 1. Setting something below it turns it into a node and drops the 1; line
    // by line the reverse follows, where a string on a.b drops the node with c.
    EXPECT_TRUE(writer.SetInt("a.b.c", 2));
    EXPECT_EQ(Dump(), "a: {b{c: 2}}\n");
    EXPECT_TRUE(writer.SetString("a.b", "x"));
    EXPECT_EQ(Dump(), "a: {b: \"x\"}\n");
    EXPECT_TRUE(writer.AddArrayInt("arr", 1));
    // Elements of one array may differ in type. The dump marks floats with f: so that they can be
    // told from ints.
    EXPECT_TRUE(writer.AddArrayFloat("arr", 0.5f));
    EXPECT_TRUE(writer.AddArrayString("arr", "s"));
    EXPECT_EQ(Dump(), "a: {b: \"x\"}\narr: [1, f:0.5, \"s\"]\n");
    EXPECT_FALSE(writer.SetInt("", 1));
    // a.b is a string here, and only the path that does not exist yet accepts the setting.
    EXPECT_FALSE(writer.SetOpenForAdditions("a.b", true));
    EXPECT_TRUE(writer.SetOpenForAdditions("new", true));
}

TEST_F(EXWriterTest, APathWithAnEmptyComponentChangesNothing)
{
    writer.SetInt("a", 5);
    writer.SetInt("t.x.y", 1);
    const std::string before = Dump();
    // The empty component comes in the middle, at the end and at the start. Several paths begin
    // with parts that exist, so a path applied piece by piece until the error would show: "a..b"
    // could already have turned the value a into a node.
    for (const char* path : {"a..b", "a.", "t.x..z", "t.x.", ".t"}) {
        EXPECT_FALSE(writer.SetInt(path, 9)) << path;
        EXPECT_EQ(Dump(), before) << path;
    }
}

TEST_F(EXWriterTest, TablesFillRowByRowAndReportTypeMismatches)
{
    EXPECT_TRUE(writer.AddColumn("t", "id", kEXInt, true));
    EXPECT_TRUE(writer.AddColumn("t", "name", kEXString, false));
    // With id already the key, another key column is refused and not added, as the two columns in
    // the dump show.
    EXPECT_FALSE(writer.AddColumn("t", "other", kEXString, true));
    EXPECT_TRUE(writer.AppendInt("t", 1));
    EXPECT_TRUE(writer.AppendString("t", "a"));
    EXPECT_TRUE(writer.AppendInt("t", 2));
    // Cells fill from left to right: 1 and "a" complete the first row, 2 opens the second, and 3
    // lands in the string column. The false reports the wrong type, but the cell is stored all the
    // same.
    EXPECT_FALSE(writer.AppendInt("t", 3));
    EXPECT_EQ(Dump(), "t: (key int id, string name){1, \"a\"; 2, 3}\n");
    EXPECT_FALSE(writer.AppendInt("nothing", 1));
    EXPECT_FALSE(writer.AppendInt("", 1));
}

TEST_F(EXWriterTest, MovesAndRemoves)
{
    writer.SetInt("v", 1);
    writer.SetInt("w", 2);
    writer.SetInt("t.a.b", 3);
    writer.SetInt("t.c", 4);
    // A move does not overwrite: an existing target is refused at the top level and inside a tree
    // alike.
    EXPECT_FALSE(writer.Move("v", "w"));
    EXPECT_FALSE(writer.Move("v", "t.c"));
    EXPECT_FALSE(writer.Move("none", "x"));
    // The missing parent "moved" is created, and t.a, left without children, disappears. The dump
    // goes by name and not by order of insertion.
    EXPECT_TRUE(writer.Move("t.a.b", "moved.here"));
    EXPECT_EQ(Dump(), "moved: {here: 3}\nt: {c: 4}\nv: 1\nw: 2\n");
    EXPECT_TRUE(writer.Move("v", "t.v"));
    EXPECT_TRUE(writer.Move("t", "u"));
    EXPECT_EQ(Dump(), "moved: {here: 3}\nu: {c: 4, v: 1}\nw: 2\n");
    EXPECT_TRUE(writer.Move("u.c", "w2"));
    EXPECT_TRUE(writer.Remove("u.v"));
    EXPECT_EQ(Dump(), "moved: {here: 3}\nw: 2\nw2: 4\n");
    // A path component may be written in quotes. This removes the plain w, so the next call finds
    // nothing.
    EXPECT_TRUE(writer.Remove("\"w\""));
    EXPECT_FALSE(writer.Remove("w"));
}

TEST_F(EXWriterTest, NothingMovesIntoItself)
{
    writer.SetInt("a", 1);
    writer.SetInt("t.x.y", 2);
    writer.SetInt("t.v", 3);
    const std::string before = Dump();
    // Each target lies below its own source. Creating the target's path first would already change
    // the source, for instance turn the value a into a node, hence the dump after each refusal.
    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
             {"a", "a.b"}, {"t", "t.q"}, {"t.x", "t.x.z"}, {"t.v", "t.v.w"}, {"t.x", "t.x.y.z"}}) {
        EXPECT_FALSE(writer.Move(from, to)) << from << " " << to;
        EXPECT_EQ(Dump(), before) << from << " " << to;
    }
    EXPECT_TRUE(writer.Move("t.x", "t.v2"));
    EXPECT_EQ(Dump(), "a: 1\nt: {v: 3, v2{y: 2}}\n");
}

TEST_F(EXWriterTest, WritesTheTextForm)
{
    writer.SetInt("x", 5);
    writer.SetString("s", "a\nb\"c\\d");
    writer.SetInt("t.a", 1);
    writer.SetFloat("t.b.c", 2.5f);
    writer.SetOpenForAdditions("t", true);
    // x is a single value, so the setting leaves no @ in the text, unlike the one on the tree t.
    writer.SetOpenForAdditions("x", true);
    writer.AddArrayInt("arr", 1);
    writer.AddArrayString("arr", "q");
    writer.AddColumn("tab", "k", kEXInt, true);
    writer.AddColumn("tab", "f", kEXFloat, false);
    writer.AppendInt("tab", -1);
    writer.AppendFloat("tab", 0.5f);
    const std::string text = Text();
    EXPECT_NE(text.find("x = 5\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("s = \"a\\nb\\\"c\\\\d\"\r\n\r\n"), std::string::npos);
    // Each level of depth adds one "*" and tab: a and b stand at depth one, c below b at depth
    // two.
    EXPECT_NE(text.find("@t\r\n*\ta = 1\r\n*\tb\r\n*\t*\tc = 2.500000\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("arr = [1, \"q\"]\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("tab(key int k, float f)\r\n{\r\n\t-1, 0.500000;\r\n}\r\n\r\n"), std::string::npos);
    // Single values, then arrays, tables and trees.
    EXPECT_LT(text.find("x ="), text.find("arr ="));
    EXPECT_LT(text.find("arr ="), text.find("tab("));
    EXPECT_LT(text.find("tab("), text.find("@t"));
    EXPECT_EQ(text.find("@x"), std::string::npos);
}

TEST_F(EXWriterTest, NamesAreQuotedWhenTheyAreNoPlainWord)
{
    struct SCase {
        const char* name;
        const char* written;
    };
    // The split literals keep the b out of the hex escape, which would otherwise read on as \x40b.
    // The byte 0x5c is also the code of the backslash, but after 0x95 it is left without quotes or
    // escape.
    for (const SCase& c : {SCase{"plain_1", "plain_1"}, SCase{"1st", "\"1st\""}, SCase{"a-b", "\"a-b\""},
                           SCase{"a\x81\x40" "b", "\"a\x81\x40" "b\""}, SCase{"\x95\x5c", "\x95\x5c"},
                           SCase{"\xb1\xb2", "\xb1\xb2"}, SCase{"int", "\"int\""}, SCase{"true", "\"true\""},
                           SCase{"q\"", "\"q\\\"\""}, SCase{"", "\"\""}})
        EXPECT_EQ(QuoteEXName(c.name), c.written) << c.name;
}

TEST_F(EXWriterTest, WhatItWritesReadsBackTheSame)
{
    // The magnitude of INT_MIN does not fit an int, so it cannot be read as a positive int and
    // then negated.
    writer.SetInt("min", INT_MIN);
    // Printed with six decimals this would be 0.000000, which makes it a hard case for the round
    // trip.
    writer.SetFloat("tiny", 1e-7f);
    writer.SetFloat("neg", -2.75f);
    writer.SetInt("int", 1);
    writer.SetFloat("before", 5.0f);
    writer.SetInt("db", 2);
    writer.SetString("s", "\x95\x5c\\\"");
    writer.SetString("t.\"q\"", "x");
    writer.SetInt("t.deep.er", 7);
    writer.AddArrayFloat("arr", 0.1f);
    writer.AddColumn("rows", "a", kEXString, true);
    writer.AppendString("rows", "k1");
    writer.AppendString("rows", "k2");
    writer.AddColumn("t.empty", "a", kEXInt, false);
    // A table with columns and no rows is written without a row block, and
    // the text still reads when it is the last thing in it.
    writer.AddColumn("z_last", "c", kEXInt, false);
    EXPECT_EQ(ReadBack(), Dump());
}

TEST_F(EXWriterTest, RefusesToWriteTextItsReaderWouldRefuse)
{
    // Builds in a writer of its own, so the cases do not add up in the fixture's writer.
    const auto refused = [](const std::function<void(CEXWriter&)>& build) {
        CEXWriter writer;
        build(writer);
        std::string text;
        return !writer.GetText(text);
    };
    EXPECT_TRUE(refused([](CEXWriter& w) {
        w.AddColumn("t", "a", kEXInt, false);
        w.AddColumn("t", "b", kEXInt, false);
        // One cell for two columns leaves the row unfinished.
        w.AppendInt("t", 1);
    }));
    EXPECT_TRUE(refused([](CEXWriter& w) {
        w.AddColumn("t", "a", kEXInt, false);
        // The append stores the mismatched cell, so the refusal has to come from GetText.
        w.AppendString("t", "x");
    }));
    EXPECT_TRUE(refused([](CEXWriter& w) {
        w.AddColumn("t", "a", kEXInt, true);
        w.AppendInt("t", 1);
        // The key column gets the value 1 twice.
        w.AppendInt("t", 1);
    }));
    // A carriage return is refused, while a newline has the escape \n.
    EXPECT_TRUE(refused([](CEXWriter& w) { w.SetString("s", "a\rb"); }));
    EXPECT_FALSE(refused([](CEXWriter& w) { w.SetString("s", "a\nb"); }));
}

TEST_F(EXWriterTest, LoadsAndSavesFiles)
{
    testsupport::CTempFolder folder;
    folder.WriteHostFile("in.txtex", "a = 1\nt (int x)\n{\n2;\n}\n");
    EXPECT_TRUE(writer.Load(folder.EnginePath("in.txtex"), nullptr));
    writer.SetInt("b", 3);
    EXPECT_TRUE(writer.Save(folder.EnginePath("out.txtex")));
    CEXWriter again;
    EXPECT_TRUE(again.Load(folder.EnginePath("out.txtex"), nullptr));
    EXPECT_EQ(DumpEXDefinitions(again.GetDefinitions()), "a: 1\nb: 3\nt: (int x){2}\n");
    // A failed load keeps what came before the failure.
    EXPECT_FALSE(again.LoadText("c = 1 d = ]", nullptr));
    EXPECT_EQ(DumpEXDefinitions(again.GetDefinitions()), "c: 1\nd: none\n");
    // The test writes no in.dat, yet the load succeeds and leaves an empty set.
    EXPECT_TRUE(again.Load(folder.EnginePath("in.dat"), nullptr));
    EXPECT_EQ(DumpEXDefinitions(again.GetDefinitions()), "");
    // A set that cannot be written leaves the file alone.
    again.SetString("bad", "\r");
    // The text has to be complete before the file is opened, or the earlier content would be lost.
    EXPECT_FALSE(again.Save(folder.EnginePath("out.txtex")));
    EXPECT_NE(folder.ReadHostFile("out.txtex").find("b = 3"), std::string::npos);
}

} // namespace

/*
 * Tests the text writer and reader through their free functions. Writing goes to one program-wide
 * open file and puts a carriage return before a line feed that lacks one, remembering across
 * writes whether the last byte was one. Reading needs no open file and converts nothing, but stops
 * at the first NUL.
 */
#include "data/textfile/TextFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class TextFile : public ::testing::Test {
protected:
    ~TextFile() override { DestroyTextFileWriter(); }
    testsupport::CTempFolder temp;
};

TEST_F(TextFile, LineFeedsGetACarriageReturnUnlessOneCameJustBefore)
{
    // Each string in a row is a separate write to the same file. In {"a\r", "x\n"} the x cancels
    // the remembered carriage return, so the line feed gets its own. A lead byte at the end of a
    // write does not claim the next write's first byte, so the last line feed after "end" is
    // converted.
    const struct {
        std::vector<std::string> writes;
        std::string expected;
    } cases[] = {
        {{"a\nb"}, "a\r\nb"},
        {{"\r\n"}, "\r\n"},
        {{"a\r", "\nb"}, "a\r\nb"},
        {{"a\r", "x\n"}, "a\rx\r\n"},
        {{"\n\n"}, "\r\n\r\n"},
        {{"\r\r\n"}, "\r\r\n"},
        // The byte after a lead byte is copied as it is, even a line feed,
        // and a lead byte ends the carriage return's effect.
        {{"\x82\n"}, "\x82\n"},
        {{"\r\x82\xA0\n"}, "\r\x82\xA0\r\n"},
        {{"end\x82", "\n"}, "end\x82\r\n"},
        {{"", "a"}, "a"},
    };
    for (const auto& c : cases) {
        // The name is reused, so each opening must also empty what the row before left.
        const std::string name = temp.EnginePath("out.txt");
        ASSERT_TRUE(TextFileOpen(name.c_str()));
        for (const std::string& text : c.writes)
            EXPECT_TRUE(TextFileWrite(text.c_str()));
        EXPECT_TRUE(TextFileClose());
        EXPECT_EQ(temp.ReadHostFile("out.txt"), c.expected) << testing::PrintToString(c.writes);
    }
}

TEST_F(TextFile, WritingNeedsAnOpenFile)
{
    EXPECT_FALSE(TextFileWrite("a"));
    EXPECT_TRUE(TextFileClose());
    EXPECT_FALSE(TextFileOpen(temp.EnginePath("no\\such\\folder.txt").c_str()));
    // Even empty text fails after a failed open, though an empty write to an open file succeeds.
    EXPECT_FALSE(TextFileWrite(""));
    EXPECT_TRUE(TextFileClose());
    EXPECT_FALSE(TextFileWrite("a"));
}

TEST_F(TextFile, OpeningAgainClosesTheFirstFileAndForgetsItsCarriageReturn)
{
    ASSERT_TRUE(TextFileOpen(temp.EnginePath("one.txt").c_str()));
    EXPECT_TRUE(TextFileWrite("one\r"));
    ASSERT_TRUE(TextFileOpen(temp.EnginePath("two.txt").c_str()));
    EXPECT_TRUE(TextFileWrite("\ntwo"));
    EXPECT_TRUE(TextFileClose());
    EXPECT_EQ(temp.ReadHostFile("one.txt"), "one\r");
    // The line feed gets a carriage return although the last byte written, to the other file, was
    // one.
    EXPECT_EQ(temp.ReadHostFile("two.txt"), "\r\ntwo");

    temp.WriteHostFile("two.txt", "old and longer");
    ASSERT_TRUE(TextFileOpen(temp.EnginePath("two.txt").c_str()));
    // Nothing is written between opening and closing, so it is the opening that empties the file.
    EXPECT_TRUE(TextFileClose());
    EXPECT_EQ(temp.ReadHostFile("two.txt"), "");
}

TEST_F(TextFile, ReadingGivesTheBytesUpToTheFirstNul)
{
    // The length is given because the literal holds a NUL. Eleven bytes are the six of the line, a
    // two-byte character, the NUL and "re", so there is something after the NUL to leave out.
    temp.WriteHostFile("in.txt", std::string("line\r\n\x83\x5C\0rest", 11));
    temp.WriteHostFile("empty.txt", "");
    std::string text = "old";
    EXPECT_TRUE(TextFileRead(temp.EnginePath("in.txt").c_str(), text));
    EXPECT_EQ(text, "line\r\n\x83\x5C");
    EXPECT_TRUE(TextFileRead(temp.EnginePath("empty.txt").c_str(), text));
    EXPECT_EQ(text, "");
    text = "kept";
    EXPECT_FALSE(TextFileRead(temp.EnginePath("missing.txt").c_str(), text));
    EXPECT_EQ(text, "kept");
}

} // namespace

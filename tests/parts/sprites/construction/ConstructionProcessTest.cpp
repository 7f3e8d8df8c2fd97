/*
 * Checks that a construction record survives the trip to EX text and back, and that records and
 * lists compare by content. One helper fills a record with telling values and another wraps text
 * lines in a node and reads them, so the dump's output can be fed straight back in. Partial and
 * empty input shows what reading puts in fields that the text leaves out.
 */
#include "data/exfile/EXReaderCreators.h"
#include "parts/sprites/construction/ConstructionProcessList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using partsengine::CConstructionProcess;
using partsengine::CConstructionProcessList;

// Reads the record from EX text lines given as the node "r".
CConstructionProcess ReadRecord(const std::vector<std::string>& lines)
{
    std::string text = "r\r\n";
    for (const std::string& line : lines)
        text += "*\t" + line + "\r\n";
    // Without lines the node still gets one entry, with a key no field uses, so the reader has a
    // node to return.
    if (lines.empty())
        text = "r\r\n*\tnothing = 0\r\n";
    IEXReader* ex = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    EXPECT_NE(ex, nullptr);
    CConstructionProcess record;
    // A value no test expects back, so a read that leaves the command alone is noticed.
    record.command = 77;
    if (ex) {
        record.ReadEX(ex->GetTree("r"));
        ex->Release();
    }
    return record;
}

CConstructionProcess Everything()
{
    CConstructionProcess record;
    // Neighbouring fields get different numbers, so two of them swapped in the dump or the read
    // would break the round trip. The command is set after the call, which chooses its own.
    record.SetCGPartCopy("cg\\a", 1, 2, 3, 4, 5, 6, 7, 8, 2);
    record.command = 13;
    record.destination.x2 = -9;
    record.destination.y2 = 10;
    record.color1 = {11, 12, 13, 14};
    record.color2 = {15, 16, 17, 18};
    record.blur = 19;
    record.characterSpacing = -20;
    record.lineSpacing = 21;
    record.font = textsurface::CTextSurfaceProperty(256, 22, 23, 24, 25, 1.5f, 0.25f, 26, 27, 28);
    record.text = "say \"hi\"\nbye\\";
    record.whole = true;
    return record;
}

TEST(ConstructionProcess, DumpAndReadGiveTheRecordBack)
{
    const CConstructionProcess record = Everything();
    std::vector<std::string> lines;
    record.DumpEX(lines);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "\x83\x52\x83\x7d\x83\x93\x83\x68 = 13");
    // The second point stands between the position and the size: x, y, x2, y2, width, height.
    EXPECT_EQ(lines[3], "\x90\xe6\x8b\xe9\x8c\x60 = [1, 2, -9, 10, 3, 4]");
    EXPECT_EQ(lines[11], "\x83\x74\x83\x48\x83\x93\x83\x67\x91\xbe\x82\xb3 = 1.500000");
    EXPECT_EQ(lines[14], "\x83\x65\x83\x4c\x83\x58\x83\x67 = \"say \\\"hi\\\"\\nbye\\\\\"");
    EXPECT_EQ(lines[16], "\x91\x53\x91\xcc = 1");
    EXPECT_EQ(ReadRecord(lines), record);
}

TEST(ConstructionProcess, ReadingFillsEveryFieldAndKeepsColoursInRange)
{
    const CConstructionProcess empty = ReadRecord({});
    EXPECT_EQ(empty.command, 0);
    EXPECT_EQ(empty.interpolation, 0);
    EXPECT_EQ(empty.destination.width, 0);
    EXPECT_EQ(empty.font.size, 0);
    EXPECT_EQ(empty.font.color, (SColor{0, 0, 0, 255}));

    const CConstructionProcess read = ReadRecord({"\x83\x74\x83\x48\x83\x93\x83\x67\x90\x46 = [300, -5, 128]",
                                                  "\x91\x53\x91\xcc = 2", "\x90\x46\x82\x50 = [1, 2]"});
    // Colour parts are held to 0..255: 300 becomes 255 and -5 becomes 0. The alpha, not given, is
    // 255.
    EXPECT_EQ(read.font.color, (SColor{255, 0, 128, 255}));
    // The flag was given as 2, which does not count as set.
    EXPECT_FALSE(read.whole);
    // A colour list that is too short is filled up with zeros.
    EXPECT_EQ(read.color1, (partsengine::SConstructionColor{1, 2, 0, 0}));
}

TEST(ConstructionProcess, EqualityComparesEveryFieldAndListsInOrder)
{
    const CConstructionProcess a = Everything();
    CConstructionProcess b = a;
    EXPECT_EQ(a, b);
    // Changes a single value deep inside the font, which a comparison of only the outer fields
    // would miss.
    b.font.edgeColor.a = 254;
    EXPECT_FALSE(a == b);
    b = a;
    b.font.weight = 1.25f;
    EXPECT_FALSE(a == b);

    CConstructionProcess fill;
    fill.SetFill(1, 2, 3, 4, 5, 6, 7);
    CConstructionProcessList list;
    list.Add(a);
    list.Add(fill);
    const CConstructionProcessList copy(list);
    EXPECT_EQ(copy, list);
    CConstructionProcessList longer(list);
    longer.Add(fill);
    // The shorter list is a prefix of the longer one, so the count has to be compared too.
    EXPECT_FALSE(longer == list);
    CConstructionProcessList swapped;
    swapped.Add(fill);
    swapped.Add(a);
    EXPECT_FALSE(swapped == list);
}

} // namespace

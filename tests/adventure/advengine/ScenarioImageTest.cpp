/*
 * Checks the binary images of compiled scenario functions: reading streams written by hand,
 * refusing damaged ones, and getting the same lines from an image as from the text. An image is a
 * 16-byte header followed by a compressed bit stream; MakeImage wraps a stream in that form. The
 * stream holds the attributes, then the character table, then the line count and the line records,
 * and the reader depends on that order. Strings are stored as indices into the table, so they are
 * interned before the table is written.
 */
#include "adventure/advengine/FunctionCallSyntax.h"
#include "adventure/advengine/FunctionSyntax.h"
#include "foundation/fileimage/FileImageBitMaker.h"
#include "tools/scenario/ScenarioWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using advengine::CCharMap;
using advengine::CFunctionSyntax;
using scenariotool::Bytes;

bool Read(CFunctionSyntax& function, const Bytes& image)
{
    return function.ReadImage(image.data(), image.size());
}

// Every line as "kind text", as the queries give them.
std::vector<std::string> Lines(const CFunctionSyntax& function)
{
    std::vector<std::string> lines;
    for (int i = 0; i < function.GetLineCount(); ++i)
        lines.push_back(std::to_string(function.GetLineKind(i)) + " " + function.GetLineText(i));
    return lines;
}

// A stream written field by field: ignored bits set, to show they are
// ignored; one attribute; the table; one block record of the given kind
// with the display text "}" and the open bit 0.
Bytes HandWritten(int kind)
{
    // All three strings are interned up front, although the last is written after the table,
    // because the table has to contain each character the records use.
    CCharMap map;
    const CCharMap::IndexList key = map.InternIndices("k");
    const CCharMap::IndexList value = map.InternIndices("v");
    const CCharMap::IndexList text = map.InternIndices("}");
    fileimage::CFileImageBitMaker bits;
    bits.WriteBits(0x3F, 6);
    bits.WriteBits(1, 5);
    bits.WriteBits(1, 1);
    CCharMap::WriteIndices(bits, key);
    CCharMap::WriteIndices(bits, value);
    map.WriteTable(bits);
    // The number of line records, here one.
    bits.WriteInt32(1);
    bits.WriteBits(1, 1);
    bits.WriteBits(kind, 5);
    CCharMap::WriteIndices(bits, text);
    bits.WriteBool(false);
    return bits.GetImage();
}

TEST(ScenarioImages, ReadImagesWrittenFieldByField)
{
    // No attributes, an empty table, no lines.
    fileimage::CFileImageBitMaker empty;
    // The first six bits are set to a pattern to show that the reader does not look at them.
    empty.WriteBits(0x2A, 6);
    empty.WriteBits(0, 5);
    CCharMap().WriteTable(empty);
    empty.WriteInt32(0);
    CFunctionSyntax function;
    ASSERT_TRUE(Read(function, scenariotool::MakeImage(empty.GetImage())));
    EXPECT_EQ(function.GetLineCount(), 0);
    EXPECT_TRUE(function.GetAttributes().empty());
    EXPECT_EQ(function.GetPath(), "");

    // A block record of kind 4 whose open bit is 0 is a closing brace.
    ASSERT_TRUE(Read(function, scenariotool::MakeImage(HandWritten(4))));
    // The stored kind is 4 for both braces, and the open bit decides: set it stays 4, clear it is
    // reported as 5.
    EXPECT_EQ(Lines(function), std::vector<std::string>{"5 }"});
    EXPECT_EQ(function.GetAttribute("k"), "v");
    EXPECT_EQ(function.GetLineNumber(0), 0) << "lines of an image have no position";
    EXPECT_TRUE(function.GetLines()[0].Get() != nullptr);

    // A line kind outside 1 to 5 fails the whole read.
    EXPECT_FALSE(Read(function, scenariotool::MakeImage(HandWritten(6))));
    // The attribute from the successful read before is gone too, so a failed read leaves nothing
    // of the earlier function.
    EXPECT_EQ(function.GetAttribute("k"), "");
}

TEST(ScenarioImages, RefuseDamagedImages)
{
    std::vector<scenariotool::SCompiledFunction> compiled;
    std::string error;
    ASSERT_TRUE(scenariotool::CompileText("void f() { g(1, x); }\n", compiled, error)) << error;
    const Bytes good = compiled.at(0).image;
    CFunctionSyntax function;
    // The unchanged image has to read first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(Read(function, good));

    // Works on a copy and overwrites bytes without changing the length, so each case differs from
    // the good image in one field only.
    const auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        Bytes image = good;
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
        return image;
    };
    // The low bytes of the two little-endian sizes in the header: the compressed size at offset 8
    // and the inflated size at offset 12.
    const std::uint8_t packed = good[8];
    const std::uint8_t unpacked = good[12];
    // The tag fills offsets 0 to 3 and the version starts at 4. Four bytes of 0xFF read as -1. The
    // bytes 0, 0, 0, 0x7F claim 2130706432 inflated bytes, far more than zlib's limit of about
    // 1032 to 1 allows for an image this small.
    const struct {
        const char* name;
        Bytes image;
    } damaged[] = {
        {"tag SF and two zero bytes", patched(2, {0, 0})},
        {"version 2", patched(4, {2})},
        {"no compressed bytes", patched(8, {0, 0, 0, 0})},
        {"a negative inflated size", patched(12, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"more compressed bytes than the entry", patched(8, {static_cast<std::uint8_t>(packed + 1)})},
        {"inflating to fewer bytes than said", patched(12, {static_cast<std::uint8_t>(unpacked + 1)})},
        {"beyond zlib's ratio", patched(12, {0, 0, 0, 0x7F})},
        {"cut short", Bytes(good.begin(), good.end() - 1)},
        {"header only", Bytes(good.begin(), good.begin() + 16)},
    };
    for (const auto& d : damaged) {
        EXPECT_FALSE(Read(function, d.image)) << d.name;
        // The same object held a good function before the loop, so a count of 0 shows that the
        // refusal emptied it.
        EXPECT_EQ(function.GetLineCount(), 0) << d.name;
    }
}

TEST(ScenarioImages, RefuseValueKindsTheWriterNeverMakes)
{
    // Kind 5, a name, is the control case and has to read; 6 is the first kind beyond it and 31
    // the largest that five bits can hold.
    for (const int kind : {5, 6, 31}) {
        CCharMap map;
        fileimage::CFileImageBitMaker bits;
        bits.WriteBits(0, 6);
        bits.WriteBits(0, 5);
        const CCharMap::IndexList name = map.InternIndices("g");
        map.WriteTable(bits);
        bits.WriteInt32(1);
        // One call record with a single argument. The value kind comes last, so the three streams
        // differ only in their final field.
        bits.WriteBits(0, 1);
        bits.WriteBits(1, 5);
        CCharMap::WriteIndices(bits, name);
        CCharMap::WriteIndices(bits, name);
        bits.WriteInt32(1);
        bits.WriteBool(true);
        CCharMap::WriteIndices(bits, name);
        bits.WriteBits(kind, 5);
        CFunctionSyntax function;
        EXPECT_EQ(Read(function, scenariotool::MakeImage(bits.GetImage())), kind == 5) << kind;
    }
}

TEST(ScenarioImages, EveryLineKindRoundTripsThroughTheCompiler)
{
    // Covers the five line kinds, CP932 text in an attribute and in a message, both spellings of
    // the condition, and a call with each kind of value, including an empty one.
    const std::string text = "void scene() [\"bgm\", \"\x8b\xc8\"] [\"mood\", \"calm\"] {\n"
                             "  '\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd'\n"
                             "  if (HasItem(\"key\") == 2) {\n"
                             "    Open(1, -2.5, true, \"door\", speed, , -x);\n"
                             "  }\n"
                             "  IF (Count() == 0) Wait;\n"
                             "}\n";
    CFunctionSyntax parsed;
    ASSERT_TRUE(parsed.ParseText(text, "scene"));
    advengine::CToken errorToken;
    std::string error;
    ASSERT_TRUE(parsed.BuildLines(errorToken, error)) << error;

    std::vector<scenariotool::SCompiledFunction> compiled;
    ASSERT_TRUE(scenariotool::CompileText(text, compiled, error)) << error;
    ASSERT_EQ(compiled.size(), 1u);
    CFunctionSyntax read;
    ASSERT_TRUE(Read(read, compiled[0].image));

    EXPECT_EQ(Lines(read), Lines(parsed));
    // The message, the if, the opening brace, the Open call, the closing brace, the IF and the
    // Wait call.
    EXPECT_EQ(Lines(read).size(), 7u);
    EXPECT_EQ(read.GetAttribute("bgm"), "\x8b\xc8");
    EXPECT_EQ(read.GetAttribute("mood"), "calm");
    EXPECT_EQ(read.GetMessageText(0), "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd");
    EXPECT_EQ(read.GetIfFunctionName(1), "HasItem");
    EXPECT_EQ(read.GetIfArgument(1), "key");
    EXPECT_EQ(read.GetIfCompareValue(1), 2);
    EXPECT_TRUE(read.IsLowerCaseIf(1));
    EXPECT_FALSE(read.IsLowerCaseIf(5));
    EXPECT_TRUE(read.ContainsLowerCaseIf());
    const auto* call = read.GetCallLine(3);
    ASSERT_NE(call, nullptr);
    std::vector<std::string> arguments;
    for (const advengine::CValueSyntax& argument : call->GetArguments())
        arguments.push_back(std::to_string(argument.GetKind()) + argument.GetDisplayText(read.GetCharMap()));
    // The first digit is the value kind and the rest the text: "11" is kind 1 with the text 1. The
    // empty argument has kind 0 and no text, and -x is a name, not a number.
    EXPECT_EQ(arguments, (std::vector<std::string>{"11", "2-2.5", "3true", "4door", "5speed", "0", "5-x"}));
}

} // namespace

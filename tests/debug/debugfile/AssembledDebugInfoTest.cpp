// The assembler's debug information read back: every instruction finds
// its line of the assembler text, every line its first instruction, and the
// program's functions, structs and declared names are all there.
#include "debug/debugfile/DebugFile.h"
#include "tools/ainasm/Assembler.h"
#include "tools/ainasm/DebugImageMaker.h"
#include "tools/ainasm/DebugWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using debugfile::CDebugFile;

constexpr const char kProgram[] = R"(version 12
main "main"
code {
main:
    PUSH 1 POP      ; two on one line
    ; a comment line

    PUSH 2
    POP
    CALLFUNC "f"
    RETURN
f_body:
    RETURN
}
functions {
    "main" void () at main { int counter },
    "f" int (int a, string b = "x", array<array<int>> c) at f_body { float t },
    "Point@0" void () at f_body,
}
structs { "Point" { int x, int y } }
globals { int score, struct Point where }
constants { int LIMIT = 12, float RATE = 0.5, string NAME = "name", bool ON = 1 }
)";

// Keeps the assembled image next to the file read back from it, so that a test can compare offsets
// in the two.
struct SAssembled {
    ainasm::SAinImage image;
    CDebugFile file;
};

// Takes the result as a parameter because ASSERT needs a function returning void. A failure only
// leaves this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void Assemble(std::int32_t version, SAssembled& out)
{
    ainasm::CAssembler assembler;
    ASSERT_TRUE(assembler.Assemble(kProgram, out.image)) << assembler.Error();
    const auto bytes =
        ainasm::CDebugWriter::WriteFile(ainasm::MakeDebugImage(out.image, "code.asm", kProgram, version));
    ASSERT_TRUE(out.file.Read(bytes.data(), bytes.size()));
}

TEST(AssembledDebugInfo, InstructionsAndLinesFindEachOther)
{
    SAssembled assembled;
    ASSERT_NO_FATAL_FAILURE(Assemble(7, assembled));
    CDebugFile& file = assembled.file;
    ASSERT_EQ(file.GetFileCount(), 1);
    EXPECT_STREQ(file.GetFileName(0), "code.asm");
    EXPECT_STREQ(reinterpret_cast<const char*>(file.GetFileText(0)->GetBuffer()), kProgram);

    std::map<int, std::int32_t> firstOnLine;
    // The assembler counts lines from 1 and the debug file from 0, hence the - 1 below.
    for (const auto& [line, offset] : assembled.image.debug.instructionLines) {
        int foundFile = -1, foundLine = -1;
        ASSERT_TRUE(file.FindLine(foundFile, foundLine, offset)) << offset;
        EXPECT_EQ(foundFile, 0);
        EXPECT_EQ(foundLine, line - 1) << offset;
        firstOnLine.emplace(line - 1, offset);
    }
    // Seven instructions on six lines: 4, 7, 8, 9, 10 and 12.
    EXPECT_EQ(firstOnLine.size(), 6u);
    for (const auto& [line, offset] : firstOnLine) {
        std::int32_t found = -1;
        ASSERT_TRUE(file.GetLineCodeOffset(0, line, found));
        EXPECT_EQ(found, offset) << line;
    }
    // Lines without code give the code of the nearest line above.
    std::int32_t found = -1;
    ASSERT_TRUE(file.GetLineCodeOffset(0, 6, found));
    EXPECT_EQ(found, firstOnLine.at(4));
    int foundFile = 0, foundLine = 0;
    // The offset just past the last instruction belongs to no line.
    EXPECT_FALSE(file.FindLine(foundFile, foundLine, static_cast<int>(assembled.image.code.size())));
}

TEST(AssembledDebugInfo, DeclarationsInEveryVersion)
{
    for (const std::int32_t version : {3, 4, 5, 6, 7}) {
        SCOPED_TRACE(version);
        SAssembled assembled;
        ASSERT_NO_FATAL_FAILURE(Assemble(version, assembled));
        CDebugFile& file = assembled.file;
        ASSERT_EQ(file.GetFunctionCount(), 3);
        // Later versions store this text and earlier ones build it from the parameters, yet both
        // must read the same. The default value of b is not part of it.
        EXPECT_STREQ(file.GetFunction(1)->GetSignature(), "f(int a, string b, array<array<int>> c)");
        ASSERT_EQ(file.GetStructCount(), 1);
        EXPECT_STREQ(file.GetStruct(0)->GetName(), "Point");
        // "Point@0" is listed among the three functions and also becomes a method of the struct
        // named before the @.
        ASSERT_EQ(file.GetStruct(0)->GetMethodCount(), 1);
        EXPECT_STREQ(file.GetStruct(0)->GetMethod(0)->GetName(), "Point@0");

        // name: scope kind, index, function, line (from 0)
        const std::map<std::string, std::vector<int>> expected = {
            {"score", {0, 0, -1, 20}},  {"where", {0, 1, -1, 20}}, {"counter", {1, 0, 0, 15}},
            {"a", {1, 0, 1, 16}},       {"b", {1, 1, 1, 16}},     {"c", {1, 2, 1, 16}},
            {"t", {1, 3, 1, 16}},       {"x", {3, 0, -1, 19}},     {"y", {3, 1, -1, 19}},
            {"LIMIT", {2, -1, -1, 21}}, {"RATE", {2, -1, -1, 21}}, {"NAME", {2, -1, -1, 21}},
            {"ON", {2, -1, -1, 21}}};
        // Scope kind 0 is a global, 1 a parameter or local, 2 a constant and 3 a struct member.
        // Parameters and locals share one numbering, so t follows a, b and c with index 3.
        // Constants have the index -1, and only kind 1 names a function.
        ASSERT_EQ(file.GetFileVariableCount(0), static_cast<int>(expected.size()));
        for (int i = 0; i < file.GetFileVariableCount(0); ++i) {
            IDebugFileVarSource* variable = file.GetFileVariable(0, i);
            const std::vector<int> seen = {variable->GetScopeKind(), variable->GetIndex(), variable->GetFunction(),
                                           variable->GetFirstLine()};
            // A name missing from the map makes at throw, which fails the test too.
            EXPECT_EQ(seen, expected.at(variable->GetName())) << variable->GetName();
        }
        // Variables keep the order of the table above: globals, main's names, f's names, members,
        // constants. That puts "where" at 1, LIMIT at 9 and NAME at 11.
        IDebugFileVarSource* limit = file.GetFileVariable(0, 9);
        EXPECT_EQ(limit->GetType()->GetTypeCode(), 10);
        EXPECT_EQ(limit->GetIntValue(), 12);
        EXPECT_STREQ(file.GetFileVariable(0, 11)->GetStringValue(), "name");
        EXPECT_STREQ(file.GetFileVariable(0, 1)->GetType()->GetName(), "Point");
        // Before version 7 a constant's value is found only through its declared name, not by
        // looking the constant up.
        EXPECT_EQ(file.HasIntConstant("LIMIT"), version >= 7);
    }
}

TEST(AssembledDebugInfo, DebugStatementGivesTablesAndDamage)
{
    constexpr const char kText[] = R"(code { RETURN }
debug { version 4 lines { 100, -1, 120 } notext file "more.txt" text "abc" lines { } }
)";
    ainasm::CAssembler assembler;
    ainasm::SAinImage image;
    ASSERT_TRUE(assembler.Assemble(kText, image)) << assembler.Error();
    const auto bytes = ainasm::CDebugWriter::WriteFile(ainasm::MakeDebugImage(image, "code.asm", kText, 7));
    CDebugFile file;
    ASSERT_TRUE(file.Read(bytes.data(), bytes.size()));
    EXPECT_EQ(file.GetFileText(0), nullptr);
    EXPECT_STREQ(file.GetFileName(1), "more.txt");
    int foundFile = 0, foundLine = 0;
    EXPECT_TRUE(file.FindLine(foundFile, foundLine, 110));
    EXPECT_EQ(foundLine, 0);

    // Here the assembler accepts the statement and the reader refuses the resulting file; the
    // negative bodycut below is already refused by the assembler.
    ASSERT_TRUE(assembler.Assemble("debug { magic \"JDBX\" }", image)) << assembler.Error();
    const auto damaged = ainasm::CDebugWriter::WriteFile(ainasm::MakeDebugImage(image, "code.asm", "", 7));
    EXPECT_FALSE(file.Read(damaged.data(), damaged.size()));
    EXPECT_FALSE(assembler.Assemble("debug { bodycut -1 }", image));
}

} // namespace

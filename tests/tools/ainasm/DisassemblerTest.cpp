/*
 * Takes one assembler source through bytes and back, and checks that the listing names what its
 * numbers refer to and that damaged bytes are refused. AssembleAin makes the bytes, and the
 * Disassemble helper turns them into text that must itself be valid source, because the round trip
 * assembles it again. The refusal test drives CDisassembler directly, since the helper counts a
 * refusal as a test failure.
 */
#include "tools/ainasm/Disassembler.h"

#include "tests/support/AinFixture.h"

#include <gtest/gtest.h>

namespace {

using testsupport::AssembleAin;

// Every chunk, names used before their declaration, every operand kind.
const char* const kEveryChunk = R"(
    version 12
    gameversion 104
    code {
    main:
        PUSH -7
        F_PUSH 0.1
        F_PUSH 0xFFC00001
        S_PUSH "hello"
        MSG_CALL "\x82\xA0 message"
        CALLFUNC "f"
        CALLHLL "Math" "Sin" void
        CALLHLL "Mine" "Foo" ref param
        CMD_SWITCH 0
        STRSWITCH 1
        JUMP_IF_ZERO done
        NEW "Point" "Point@0"
        DG_CALL "Handler" done
        DG_STR_TO_METHOD 0
        OBJSWAP type(1234)
        S_MOD 48
        CALLMETHOD 3
        AS "Point"
        bytes "\x2B\x00"
    done:
        RETURN
    f:
        FUNC_MARK 1
        FUNC_END_MARK "f"
        RETURN
    ctor:
        RETURN
        bytes "\x00\x00\x01"
    }
    strings { "hello", "case \"a\"\n", "\x83\x5C\xB1" }
    messages { "\x82\xA0 message", "" }
    enums { "EColor", "" }
    objgroups { "group1", "" }
    functions {
        "main" void () at main,
        "f" int (int a = 1, ref int b, void, string s = "x", bool c = 1, enum EColor e = 2) at f crc 0x1234 parentpage {
            float t = 2.5, float u = 0x7FC00000, struct Point p, array<array<int>> q, ref delegate Handler h = none,
            type(89, 0) r, type(79, -1) bare,
        },
        "Point@0" void () at ctor,
        "odd" void (int a) at ctor argcount 0,
    }
    delegates { "Handler" void (int a) { string local = "d" } }
    structs { "Point" ctor "Point@0" dtor -1 pairs (1 2, 3 4) { int x = 3, int y second "why" } }
    globals { int g group 0, string name second "n", ref array<int> arr group 2 }
    libraries { "Math", "Mine" { int Foo(int a, string, type(300)), void Bar() }, "Empty" {} }
    switches {
        int default done { 1: main, -2: f },
        string default none { "case \"a\"\n": done, 0: f },
        7 default 3 {},
    }
    main "main"
)";

std::string Disassemble(const std::vector<std::uint8_t>& bytes)
{
    ainasm::CDisassembler disassembler;
    std::string text;
    // EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a function
    // that returns a string.
    EXPECT_TRUE(disassembler.Disassemble(bytes.data(), bytes.size(), "every.ain", text)) << disassembler.Error();
    return text;
}

TEST(Disassembler, RoundTripsAProgramWithEveryChunk)
{
    const std::vector<std::uint8_t> original = AssembleAin(kEveryChunk);
    // Two empty results would compare equal below, so an assembly that gave nothing must stop the
    // test here.
    ASSERT_FALSE(original.empty());
    const std::string text = Disassemble(original);
    const std::vector<std::uint8_t> again = AssembleAin(text);
    // Bytes are compared and not the source, whose label names, such as done, come back as L
    // labels.
    EXPECT_EQ(again, original) << text;
    EXPECT_EQ(Disassemble(again), text);
}

TEST(Disassembler, ShowsNamesAndTextsBesideNumbers)
{
    const std::string text = Disassemble(AssembleAin(kEveryChunk));
    // "f" is the second entry under functions, hence 1; "hello" is the first string, hence 0.
    EXPECT_NE(text.find("CALLFUNC 1 ; \"f\""), std::string::npos) << text;
    EXPECT_NE(text.find("S_PUSH 0 ; \"hello\""), std::string::npos);
    // The source lists no functions for "Math", yet Sin still gets a number and is shown by name.
    EXPECT_NE(text.find("CALLHLL 0 1 void ; \"Math.Sin\""), std::string::npos);
    EXPECT_NE(text.find("JUMP_IF_ZERO L"), std::string::npos);
    EXPECT_NE(text.find("  \"Math\",\n"), std::string::npos); // the catalogue, by name alone
}

TEST(Disassembler, RefusesWhatTheLoaderRefuses)
{
    // The image is only the tag FUNC and the number 3, with no function behind them.
    const std::vector<std::uint8_t> bytes = AssembleAin("raw { bytes \"FUNC\", 3 }");
    ainasm::CDisassembler disassembler;
    std::string text;
    EXPECT_FALSE(disassembler.Disassemble(bytes.data(), bytes.size(), "cut.ain", text));
    EXPECT_EQ(disassembler.Error(), "a chunk of cut.ain is cut short");
}

} // namespace

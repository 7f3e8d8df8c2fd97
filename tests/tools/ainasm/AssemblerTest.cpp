/*
 * Feeds small assembler texts to CAssembler and checks the image it builds, or the error it
 * reports. The tests for valid text go through Assemble, which records a failure with the
 * assembler's own message, and Code narrows the result to the bytes of one code block. Most
 * expectations are exact bytes, offsets or table indexes, so a change in encoding or table order
 * shows up here.
 */
#include "tools/ainasm/Assembler.h"

#include "tools/ainasm/LibraryCatalogue.h"
#include "vm/tarnvm/AinFormat.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace ainasm;

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a failure the
// caller still gets the image, in whatever state the assembler left it.
SAinImage Assemble(const std::string& text)
{
    SAinImage image;
    CAssembler assembler;
    EXPECT_TRUE(assembler.Assemble(text, image)) << assembler.Error();
    return image;
}

std::vector<std::uint8_t> Code(const std::string& body)
{
    return Assemble("code { " + body + " }").code;
}

// Only the low eight bits of each value are kept.
std::vector<std::uint8_t> CodeBytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> bytes;
    for (const int value : values)
        bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
}

TEST(Assembler, EncodesOpcodeAndWordsLittleEndian)
{
    // An opcode takes two bytes and each operand four, low byte first: here opcode 0, then -1 as
    // four 0xFF bytes.
    EXPECT_EQ(Code("PUSH -1"), CodeBytes({0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Code("AS 0x01020304"), CodeBytes({5, 1, 4, 3, 2, 1}));
    EXPECT_EQ(Code("DG_NEW POP"), CodeBytes({0, 1, 1, 0}));
    // 1.5 as a 32-bit float is 0x3FC00000, so its low bytes come first as two zeros.
    EXPECT_EQ(Code("F_PUSH 1.5"), CodeBytes({64, 0, 0x00, 0x00, 0xC0, 0x3F}));
    EXPECT_EQ(Code("F_PUSH 2"), Code("F_PUSH 2.0"));
    // A hexadecimal word is the float's bit pattern.
    EXPECT_EQ(Code("F_PUSH 0x7FC00001"), CodeBytes({64, 0, 0x01, 0x00, 0xC0, 0x7F}));
    // The bytes statement puts its string into the code as it stands, with no opcode before it:
    // 0x2B is 43.
    EXPECT_EQ(Code("bytes \"\\x2B\\x00\""), CodeBytes({43, 0}));
}

// The code block comes first in the text, so every name it uses is still undeclared when it is
// met. "second", "Math" and "Bar" sit at index 1 in their tables, so an index wrongly left at 0
// would be noticed.
TEST(Assembler, ResolvesLabelsAndNamesDeclaredLater)
{
    const SAinImage image = Assemble(R"(
        code {
        start:
            JUMP end
            CALLFUNC "second"
            NEW "S" "second"
            CALLHLL "Math" "Sin" void
            CALLHLL Mine Bar ref int
            DG_CALLBEGIN "D"
        end:
            RETURN
        }
        functions { "first" void () at start, "second" void () at end }
        structs { "S" }
        delegates { "D" void () }
        libraries { "Mine" { void Foo(), void Bar() }, "Math" }
    )");
    const auto& code = image.code;
    // Reads a 32-bit little-endian operand at a byte offset. Offsets follow from the sizes: JUMP
    // fills 0 to 5 and CALLFUNC 6 to 11, so NEW starts at 12 and its operands lie at 14 and 18.
    // The two CALLHLL take 14 bytes each and DG_CALLBEGIN 6, which puts the label end at 56.
    const auto word = [&code](std::size_t at) {
        return static_cast<std::int32_t>(code[at] | code[at + 1] << 8 | code[at + 2] << 16 | code[at + 3] << 24);
    };
    EXPECT_EQ(word(2), 56);                   // JUMP end
    EXPECT_EQ(word(8), 1);                    // CALLFUNC "second"
    EXPECT_EQ(word(14), 0);                   // NEW struct
    EXPECT_EQ(word(18), 1);                   // NEW constructor
    EXPECT_EQ(word(24), 1);                   // CALLHLL library "Math"
    // "Math" is declared without a function list, so this index comes from the built-in catalogue,
    // while "Bar" below is numbered by the list in the text.
    EXPECT_EQ(word(28), 1);                   // "Sin"
    EXPECT_EQ(word(32), 0);                   // void
    EXPECT_EQ(word(38), 0);                   // "Mine"
    EXPECT_EQ(word(42), 1);                   // "Bar"
    EXPECT_EQ(word(46), 18);                  // ref int
    EXPECT_EQ(image.program.functions[1].address, 56);
}

TEST(Assembler, AddsLiteralTextsToTheirTables)
{
    const SAinImage image = Assemble(R"(
        code { S_PUSH "b" S_PUSH "a" S_PUSH "b" MSG_CALL "m" }
        strings { "a" }
    )");
    // "a" keeps its declared index 0, and "b" is added once as 1 although it is pushed twice. Each
    // push takes six bytes, so the low bytes of the indexes are at 2, 8 and 14.
    ASSERT_EQ(image.program.StringCount(), 2);
    EXPECT_STREQ(image.program.GetString(1), "b");
    const auto& code = image.code;
    EXPECT_EQ(code[2], 1);
    EXPECT_EQ(code[8], 0);
    EXPECT_EQ(code[14], 1);
    // No message table was declared: one is added after the other chunks.
    ASSERT_EQ(image.chunks.size(), 3u);
    EXPECT_EQ(image.chunks.back().tag, tarnvm::ainformat::kMessages);
    ASSERT_EQ(image.program.messages.size(), 1u);
    EXPECT_NE(image.program.messages[0], std::vector<std::uint8_t>{'m'}); // scrambled
}

TEST(Assembler, KeepsCodePage932TrailBytesInsideStrings)
{
    // 0x83 0x5C is one character; its second byte is not an escape.
    const SAinImage image = Assemble("strings { \"\x83\x5C\", \"\\x83\\x5C\" }");
    // Both spellings must give the same two bytes. In the first, 0x5C is also the ASCII backslash
    // and stands right before the closing quote; taken as an escape, it would swallow that quote.
    ASSERT_EQ(image.program.StringCount(), 2);
    EXPECT_STREQ(image.program.GetString(0), "\x83\x5C");
    EXPECT_STREQ(image.program.GetString(1), "\x83\x5C");
}

TEST(Assembler, GivesFunctionsACheckValueUnlessOneIsWritten)
{
    const std::string functions = R"(functions { "a" void () at a, "b" void () at b crc 5 })";
    const SAinImage one = Assemble("code { a: PUSH 1 RETURN b: RETURN } " + functions);
    const SAinImage two = Assemble("code { a: PUSH 2 RETURN b: RETURN } " + functions);
    // The two programs differ only in the operand inside "a", so the check value has to depend on
    // the function's code. A value written with crc is stored unchanged.
    EXPECT_NE(one.program.functions[0].crc, two.program.functions[0].crc);
    EXPECT_EQ(one.program.functions[1].crc, 5);
}

TEST(Assembler, CatalogueDeclaresTheBuiltInLibraries)
{
    // The counts pin the catalogue's size for each library; a function added to or removed from
    // the catalogue needs its number changed here.
    const struct {
        const char* library;
        std::size_t functions;
    } libraries[] = {{"system", 24}, {"Int", 1},    {"Float", 1},    {"String", 36},
                     {"Array", 74},  {"Delegate", 7}, {"Math", 39}, {"TarnVM", 7}, {"PartsEngine", 804},
                     {"VuzaEngine", 256}, {"ZudodoModelEngine", 1}, {"IbisInputEngine", 12}};
    for (const auto& expected : libraries) {
        const SAinImage image = Assemble(std::string("libraries { \"") + expected.library + "\" }");
        ASSERT_EQ(image.program.libraries.size(), 1u) << expected.library;
        EXPECT_EQ(image.program.libraries[0].functions.size(), expected.functions) << expected.library;
    }
    const SAinImage array = Assemble(R"(libraries { "Array" })");
    // The position matters as much as the name, because CALLHLL stores a function by its index in
    // the library.
    const auto& referAt = array.program.libraries[0].functions[56];
    EXPECT_EQ(referAt.name, "ReferAt");
    EXPECT_EQ(referAt.returnType, tarnvm::typecode::RefTypeParam);
    EXPECT_EQ(referAt.argumentTypes, (std::vector<std::int32_t>{tarnvm::typecode::RefArray, tarnvm::typecode::Int}));
    EXPECT_EQ(FindLibraryCatalogue("NoSuchLibrary"), nullptr);
}

TEST(Assembler, WritesAnyTypeThroughTheGeneralForm)
{
    // Types listed after the two numbers become subtypes: a type with none, such as b, has a
    // subtype count of 0, and c has two.
    const SAinImage image = Assemble("globals { type(89, 2) a, type(79, -1) b, type(13, 1, int, float) c }");
    const auto& globals = image.program.globals;
    EXPECT_EQ(globals[0].type, tarnvm::CObjType(89, 2));
    EXPECT_EQ(globals[1].type.GetSubTypeCount(), 0);
    EXPECT_EQ(globals[2].type.GetSubTypeCount(), 2);
    EXPECT_EQ(globals[2].type.GetSubType(1).GetTypeCode(), 11);
}

// The message is a fragment that the reported error must contain, not the whole error.
struct SErrorCase {
    const char* text;
    const char* message;
};

TEST(Assembler, ReportsTheLineAndTheFault)
{
    // Only the first case includes the line number, so it alone checks how lines are counted.
    // 2147483648 is one above the largest signed 32-bit value. Two functions may not share a name
    // that a call refers to, since the call could not tell which is meant.
    const SErrorCase cases[] = {
        {"code {\n  FOO\n}", "line 2: unknown instruction 'FOO'"},
        {"code { JUMP nowhere }", "unknown label 'nowhere'"},
        {"code { a: a: RETURN }", "label 'a' defined twice"},
        {"code { CALLFUNC \"f\" } functions { \"f\" void (), \"f\" void () }", "several functions are named 'f'"},
        {"code { CALLFUNC \"g\" }", "unknown function 'g'"},
        {"globals { integer x }", "expected a type"},
        {"globals { struct Nope x }", "unknown struct 'Nope'"},
        {"strings { \"a\" \"b\" }", "expected ','"},
        {"strings { \"\\q\" }", "unknown escape"},
        {"code { PUSH 2147483648 }", "integer out of range"},
        {"strings {} strings {}", "'strings' given twice"},
        {"libraries { \"Unknown\" }", "no declarations known for library 'Unknown'"},
        {"functions { \"f\" int (int a = \"x\") }", "expected an integer"},
        {"functions { \"f\" void () bogus }", "unknown option 'bogus'"},
        {"container { size 3 }", "unknown container field 'size'"},
        {"frobnicate", "unknown statement 'frobnicate'"},
        {"code { RETURN", "expected an instruction or a label"},
    };
    for (const auto& failure : cases) {
        SAinImage image;
        // A new assembler for each case keeps one error text from showing up in the next.
        CAssembler assembler;
        EXPECT_FALSE(assembler.Assemble(failure.text, image)) << failure.text;
        EXPECT_NE(assembler.Error().find(failure.message), std::string::npos)
            << failure.text << "\n  gave: " << assembler.Error();
    }
}

} // namespace

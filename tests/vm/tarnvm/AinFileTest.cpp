/*
 * Assembles program text into bytes, loads them into a CAinFile and checks the lookups and type
 * names that the file then offers. Most of the fixture tests share one program, kProgram, and
 * their expected numbers follow from the order and addresses of its entries. Separate tests load
 * their own text where the size or the order of the tables matters. CObjType and SVariable are
 * also tested alone, for copies that do not share data with their source.
 */
#include "vm/tarnvm/AinFile.h"

#include "tests/support/AinFixture.h"
#include "vm/tarnvm/AinLoader.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace tarnvm;
using testsupport::AssembleAin;

// A failed load is recorded with the loader's error but does not stop the test, so the caller
// still gets a file, possibly one filled only in part.
std::unique_ptr<CAinFile> Load(const std::string& text)
{
    auto file = std::make_unique<CAinFile>();
    const auto bytes = AssembleAin(text);
    CAinLoader loader(*file, "test.ain");
    EXPECT_TRUE(loader.Load(bytes.data(), bytes.size())) << loader.Error();
    return file;
}

// Entries are numbered from 0 in the order written, so adding one in the middle shifts the numbers
// the tests use. RETURN takes two bytes, which puts first at address 2 and second at address 4.
// The globals include types with no valid meaning on purpose, such as struct number 5 when only
// three structs exist.
const char* const kProgram = R"(
    version 12
    code {
        RETURN
    first:
        RETURN
    second:
        PUSH 0
        RETURN
    }
    strings { "alpha", "beta" }
    messages { "Hello", "" }
    structs { "S0" {}, "S1" {}, "S2" {} }
    delegates { "Handler" void () }
    enums { "EColor" }
    objgroups { "", "group" }
    functions {
        "dup" void (int a) at first,
        "dup" void (string s) at second,
        "same" void (int a) at second,
        "same" void (int b) at second,
        "f" void (int a, ref int b, void, string c) at first,
        "g" void () at second,
        "h" void (ref int only, void) at second,
    }
    globals {
        ref array<array<int>> nested,
        struct S1 s,
        type(13, 5) badStruct,
        ref delegate Handler handler,
        enum EColor color,
        type(0) unknown0,
        type(82) unknown82,
        type(1000) unknown1000,
    }
    libraries { "Lib" { int One(int), void Two(string, ref int) } }
    switches {
        int default second { 1: first, 2: second },
        string default none { 1: first, 0: second },
    }
)";

class AinFileTest : public testing::Test {
protected:
    std::unique_ptr<CAinFile> m_file = Load(kProgram);
};

TEST_F(AinFileTest, SharedNamesAreFoundByNumberAndSignatureOnly)
{
    // A name carried by two functions is ambiguous, so the lookup by name gives null instead of
    // picking one; number and signature still reach both.
    EXPECT_EQ(m_file->FindFunctionByName("dup"), nullptr);
    EXPECT_EQ(m_file->FindFunctionByName("same"), nullptr);
    ASSERT_NE(m_file->GetFunction(1), nullptr);
    EXPECT_EQ(m_file->GetFunction(1)->name, "dup");
    // The program has seven functions, so 7 is the first number out of range.
    EXPECT_EQ(m_file->GetFunction(7), nullptr);
    EXPECT_EQ(m_file->GetFunction(-1), nullptr);

    std::int32_t number = -1;
    EXPECT_TRUE(m_file->FindFunctionBySignature("dup(int)", number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(m_file->FindFunctionBySignature("dup(string)", number));
    EXPECT_EQ(number, 1);
    // The same signature twice: the lower number wins.
    EXPECT_TRUE(m_file->FindFunctionBySignature("same(int)", number));
    EXPECT_EQ(number, 2);
    EXPECT_FALSE(m_file->FindFunctionBySignature("dup(float)", number));

    ASSERT_NE(m_file->FindFunctionByName("g"), nullptr);
    EXPECT_EQ(m_file->FindFunctionByName("g")->number, 5);
}

TEST_F(AinFileTest, SignaturesSkipTheHiddenSlotOfReferences)
{
    // A reference argument takes two slots, the second typed void. The four slots int, ref int,
    // void, string therefore print as three arguments.
    EXPECT_EQ(m_file->GetFunction(4)->signature, "f(int, ref int, string)");
    EXPECT_EQ(m_file->GetFunction(5)->signature, "g()");
    EXPECT_EQ(m_file->GetFunction(6)->signature, "h(ref int)");
    // The same rule applied to bare type codes: 10 is int, 18 ref int, 0 the hidden slot and 12
    // string.
    EXPECT_EQ(m_file->MakeSignature("k", std::vector<std::int32_t>{10, 18, 0, 12}), "k(int, ref int, string)");
}

// Enough functions that their signatures take more than one block of the
// program's text (64 KB); each signature views its own part of it.
TEST(AinFile, SignaturesOfManyFunctionsViewTheirOwnText)
{
    // The signatures add up to 96,890 characters: 60,000 for the fixed parts, 14,890 for the
    // digits and 22,000 for the argument lists. That is well past one block of 65,536, so at least
    // one new block is needed. Lowering the count to 2000 would no longer cross the limit.
    constexpr int kCount = 4000;
    std::string functions;
    // Odd functions have two arguments and even ones none, so the lengths vary and a view with a
    // wrong start or length would not match.
    for (int i = 0; i < kCount; ++i)
        functions += "\"Object" + std::to_string(i) + "@Method\" void (" + (i % 2 ? "int a, string b" : "") + ") at main,\n";
    const auto file = Load("code { main: RETURN }\nfunctions {\n" + functions + "}");
    ASSERT_EQ(file->Functions().size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        const std::string expected = "Object" + std::to_string(i) + "@Method(" + (i % 2 ? "int, string" : "") + ")";
        EXPECT_EQ(file->Functions()[static_cast<std::size_t>(i)].signature, expected) << i;
        std::int32_t number = -1;
        EXPECT_TRUE(file->FindFunctionBySignature(expected, number));
        EXPECT_EQ(number, i);
    }
}

// Signatures name the tables' entries even when the tables come after the
// functions in the file.
TEST(AinFile, SignaturesNameTablesReadAfterTheFunctions)
{
    const auto file = Load(R"(
        code { main: RETURN }
        functions {
            "plain" void (int a, array<array<float>> b) at main,
            "s" void (struct S s, ref struct S r, void) at main,
            "d" void (ref delegate Handler h, void) at main,
            "e" void (array<enum EColor> e, int n) at main,
            "raw" void (type(89, 0) slot, void, type(1000) odd) at main,
            "last" void (bool b) at main,
        }
        structs { "S" {} }
        delegates { "Handler" void () }
        enums { "EColor" }
    )");
    // The struct, delegate and enum names can be filled in only once their tables are read, so
    // signatures cannot be final when the functions are. In "raw", type 89 with number 0 prints as
    // a reference to struct S, its void slot is skipped, and the undefined code 1000 prints as
    // unknown_type.
    const char* const expected[] = {"plain(int, array<array<float>>)", "s(S, ref S)", "d(ref Handler)",
                                    "e(array<EColor>, int)", "raw(ref S, unknown_type)", "last(bool)"};
    ASSERT_EQ(file->Functions().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(file->Functions()[i].signature, expected[i]) << i;
        std::int32_t number = -1;
        EXPECT_TRUE(file->FindFunctionBySignature(expected[i], number)) << i;
        EXPECT_EQ(number, static_cast<std::int32_t>(i));
    }
}

TEST_F(AinFileTest, TypeNamesComeFromTheTables)
{
    const auto& globals = m_file->Globals();
    // In the order of the globals. The third one names struct 5, which does not exist, so it falls
    // back to the bare word "struct" and does not fail.
    const char* const names[] = {"ref array<array<int>>", "S1",           "struct",       "ref Handler",
                                 "EColor",                "unknown_type", "unknown_type", "unknown_type"};
    ASSERT_EQ(globals.size(), std::size(names));
    for (std::size_t i = 0; i < globals.size(); ++i)
        EXPECT_EQ(globals[i].type.GetTypeName(*m_file), names[i]) << i;

    // A number outside its table, too high or -1, drops the name but keeps the kind and any "ref"
    // prefix.
    EXPECT_EQ(CObjType(typecode::RefStruct, 9).GetTypeName(*m_file), "ref struct");
    EXPECT_EQ(CObjType(typecode::StructSlotRef, 0).GetTypeName(*m_file), "ref S0");
    EXPECT_EQ(CObjType(typecode::RefEnum, 3).GetTypeName(*m_file), "ref enum");
    EXPECT_EQ(CObjType(typecode::Delegate, -1).GetTypeName(*m_file), "delegate");
}

TEST_F(AinFileTest, ArrayTypesReportElementAndDepth)
{
    const CObjType& nested = m_file->Globals()[0].type;
    // The element type is the innermost one, reached through each array level. The depth counts
    // the array levels below the outermost, so array<array<int>> gives 1, array<int> gives 0 and a
    // type that is no array gives -1.
    EXPECT_EQ(nested.GetElementTypeCode(), typecode::Int);
    EXPECT_EQ(nested.GetArrayDepth(), 1);
    EXPECT_EQ(nested.GetSubType(0).GetArrayDepth(), 0);
    EXPECT_EQ(CObjType(typecode::Int).GetArrayDepth(), -1);
    EXPECT_TRUE(nested.Equals(m_file->Globals()[0].type));
    EXPECT_FALSE(nested.Equals(nested.GetSubType(0)));
}

TEST(ObjType, CopiesOwnTheirSubTypes)
{
    CObjType grid(typecode::Array);
    CObjType row(typecode::Array);
    row.AddSubType(CObjType(typecode::String));
    grid.AddSubType(row);

    CObjType copy(grid);
    CObjType assigned(typecode::Int);
    assigned = grid;
    // Overwriting the source discards its sub-types; copies that merely pointed at them would fail
    // the checks below.
    grid = CObjType(typecode::Float);
    for (const CObjType* type : {&copy, &assigned}) {
        ASSERT_EQ(type->GetSubTypeCount(), 1);
        EXPECT_EQ(type->GetElementTypeCode(), typecode::String);
        EXPECT_EQ(type->GetArrayDepth(), 1);
    }
    EXPECT_TRUE(copy.Equals(assigned));
    // Types that differ only below the top are not equal, nor is an array
    // of something equal to one of nothing.
    EXPECT_FALSE(copy.Equals(row));
    // Checked in both directions, because a comparison that walked the sub-types of one side only
    // would call an empty array equal to anything on one of them.
    EXPECT_FALSE(CObjType(typecode::Array).Equals(row));
    EXPECT_FALSE(row.Equals(CObjType(typecode::Array)));
    EXPECT_TRUE(CObjType(typecode::Array).Equals(CObjType(typecode::Array)));
}

TEST(Variable, CopiesOwnTheirTexts)
{
    SVariable variable;
    EXPECT_TRUE(variable.secondName.IsEmpty());
    EXPECT_EQ(variable.initialString.Get(), "");
    variable.secondName.Set("saved");
    // Edit gives a writable reference to the text, while Set replaces it.
    variable.initialString.Edit() = "first";
    SVariable copy = variable;
    variable.secondName.Set("");
    variable.initialString.Set("second");
    EXPECT_TRUE(variable.secondName.IsEmpty());
    EXPECT_EQ(copy.secondName.Get(), "saved");
    EXPECT_EQ(copy.initialString.Get(), "first");
    // Assigning over a variable that already holds texts must also clear: "saved" has to give way
    // to the empty name.
    copy = variable;
    EXPECT_TRUE(copy.secondName.IsEmpty());
    EXPECT_EQ(copy.initialString.Get(), "second");
}

TEST(ObjType, ReferenceCodes)
{
    // The reference codes do not form one range: 79 and 92 lie right beside the references 80 and
    // 93 but are none themselves.
    for (const std::int32_t code : {18, 19, 20, 21, 51, 67, 80, 89, 93})
        EXPECT_TRUE(IsReferenceTypeCode(code)) << code;
    for (const std::int32_t code : {-1, 0, 10, 12, 13, 47, 63, 79, 92, 95})
        EXPECT_FALSE(IsReferenceTypeCode(code)) << code;
}

TEST_F(AinFileTest, FunctionAtAnOffsetIsTheNearestBelow)
{
    // Function addresses are 2 (first) and 4 (second); nothing starts at 0.
    EXPECT_EQ(m_file->FindFunctionAt(0), nullptr);
    EXPECT_EQ(m_file->FindFunctionAt(1), nullptr);
    ASSERT_NE(m_file->FindFunctionAt(2), nullptr);
    EXPECT_EQ(m_file->FindFunctionAt(2)->address, 2);
    EXPECT_EQ(m_file->FindFunctionAt(3)->address, 2);
    // There is no upper limit: an offset far beyond the code still yields the last function start.
    // Several functions share an address, so the test compares the address and not the function
    // number.
    EXPECT_EQ(m_file->FindFunctionAt(100)->address, 4);
}

TEST_F(AinFileTest, MessagesStringsGroupsAndStructs)
{
    EXPECT_EQ(m_file->GetMessage(0), "Hello");
    EXPECT_EQ(m_file->GetMessage(1), "");
    // Out of range numbers give the same empty text as message 1, which really is empty, so a
    // caller cannot tell the two apart by the result.
    EXPECT_EQ(m_file->GetMessage(-1), "");
    EXPECT_EQ(m_file->GetMessage(2), "");
    // Stored scrambled, so the text is not in the file as it is.
    const auto& stored = m_file->Program().messages[0];
    EXPECT_NE(std::string(stored.begin(), stored.end()), "Hello");

    EXPECT_STREQ(m_file->GetString(1), "beta");
    // Unlike messages, a string number out of range gives null, which a caller has to check before
    // using the text.
    EXPECT_EQ(m_file->GetString(2), nullptr);

    // Group 0 does have the empty name, yet looking up "" reports no group. The lookup also
    // respects case.
    EXPECT_EQ(m_file->FindObjectGroup(""), -1);
    EXPECT_EQ(m_file->FindObjectGroup("group"), 1);
    EXPECT_EQ(m_file->FindObjectGroup("Group"), -1);

    EXPECT_EQ(m_file->FindStructIndex("S2"), 2);
    EXPECT_EQ(m_file->FindStructIndex("S3"), -1);
    ASSERT_NE(m_file->FindStruct("S1"), nullptr);
    EXPECT_EQ(m_file->FindStruct("S1")->name, "S1");
    // The program text states no game version, so this is the default value.
    EXPECT_EQ(m_file->GameVersion(), 100);
}

TEST_F(AinFileTest, LibraryFunctionsAndSwitchMaps)
{
    const SLibraryFunction* two = m_file->GetLibraryFunction(0, 1);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->name, "Two");
    EXPECT_EQ(two->number, 1);
    // The declared types string and ref int as codes. No hidden slot follows the reference here,
    // unlike in function arguments.
    EXPECT_EQ(two->argumentTypes, (std::vector<std::int32_t>{12, 18}));
    EXPECT_EQ(m_file->GetLibraryFunction(0, 2), nullptr);
    EXPECT_EQ(m_file->GetLibraryFunction(1, 0), nullptr);

    const SSwitch& ints = m_file->Switches()[0];
    // Cases map straight to code addresses: 1 goes to first at 2, and 2 goes to second at 4.
    EXPECT_EQ(ints.values.at(1), 2);
    EXPECT_EQ(ints.values.at(2), 4);
    EXPECT_EQ(ints.defaultAddress, 4);
    const SSwitch& texts = m_file->Switches()[1];
    // The cases of a string switch are written as string numbers but keyed by text after loading:
    // number 1 is "beta" and leads to address 2. A switch without a default holds -1.
    EXPECT_EQ(texts.strings.at("beta"), 2);
    EXPECT_EQ(texts.strings.at("alpha"), 4);
    EXPECT_EQ(texts.defaultAddress, -1);
}

TEST(AinFile, InitialValuesAndFlagsAreKept)
{
    const auto file = Load(R"(
        code { main: RETURN }
        functions {
            "f" float (int a = -3, float b = 0.25, string c = "x", bool d = 1) at main crc 7 parentpage {
                ref int e = none,
            },
        }
        gameversion 3
        main "f"
    )");
    const SFunction& f = file->Functions().at(0);
    EXPECT_EQ(f.argumentCount, 4);
    // Arguments come first in the variable list and locals follow, so the four arguments plus e
    // make five.
    EXPECT_EQ(f.variableCount, 5);
    EXPECT_TRUE(f.hasParentPage);
    EXPECT_EQ(f.crc, 7);
    EXPECT_EQ(f.variables[0].initialInt, -3);
    EXPECT_EQ(f.variables[1].initialFloat, 0.25f);
    EXPECT_EQ(f.variables[2].initialString.Get(), "x");
    // A bool keeps its initial value in the int field.
    EXPECT_EQ(f.variables[3].initialInt, 1);
    // A reference initialised with none still counts as having an initial value.
    EXPECT_TRUE(f.variables[4].hasInitialValue);
    EXPECT_EQ(file->MainFunction(), 0);
    EXPECT_EQ(file->GameVersion(), 3);
}

} // namespace

// The debug information file in every version, read back from the writer's
// bytes: what each version stores and what the reader refuses.
#include "debug/debugfile/DebugFile.h"
#include "tools/ainasm/DebugWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ainasm::SDebugImage;
using ainasm::SDebugType;
using debugfile::CDebugFile;

SDebugType Type(std::int32_t code, std::string name = "", std::vector<SDebugType> subTypes = {})
{
    return {code, std::move(name), std::move(subTypes)};
}

// A type nested `levels` deep below the outermost one, all of one code.
SDebugType Nested(std::int32_t code, int levels)
{
    // The result is levels + 1 types in a chain, the innermost without a subtype. Nested(79, 2) is
    // E holding E holding E.
    SDebugType type = Type(code, "E");
    for (int i = 0; i < levels; ++i)
        type = Type(code, "E", {type});
    return type;
}

// One file of two lines with code, a function f(int a, string b), a struct
// with a method, one declared name and a constant of each kind.
SDebugImage Base(std::int32_t version)
{
    SDebugImage image;
    image.version = version;
    auto& file = image.files.emplace_back();
    file.name = "a.asm";
    file.text = "line";
    file.lines = {0, 6, 12};
    auto& variable = file.variables.emplace_back();
    variable.name = "g";
    variable.type = Type(10);
    // Counted from 1 here, while the reader counts from 0 and gives 1 for this variable.
    variable.firstLine = 2;
    auto& function = image.functions.emplace_back();
    function.name = "f";
    function.signature = "f(int a, string b)";
    function.returnType = Type(0);
    function.parameters = {{Type(10), "a", false}, {Type(12), "b", true}};
    function.text = "body";
    function.value = 7;
    auto& record = image.structs.emplace_back();
    record.name = "S";
    // A copy, so a case that changes functions[0] leaves the method's signature as it is.
    record.methods.push_back(function);
    image.constants.ints = {{"LIMIT", 5}};
    image.constants.floats = {{"RATE", 0.5f}};
    image.constants.strings = {{"NAME", "x"}};
    image.constants.bools = {{"ON", 1}};
    return image;
}

bool Read(CDebugFile& file, const SDebugImage& image)
{
    const std::vector<std::uint8_t> bytes = ainasm::CDebugWriter::WriteFile(image);
    // The bytes are gone when this returns and the checks run later, so the file object has to
    // keep its own copy of what it read.
    return file.Read(bytes.data(), bytes.size());
}

// One file that must be readable. An empty change leaves the Base image as it is, and an empty
// check means that a successful read is enough.
struct SReadCase {
    const char* name;
    std::int32_t version;
    std::function<void(SDebugImage&)> change;
    std::function<void(CDebugFile&)> check;
};

const std::vector<SReadCase> kReadCases = {
    {"version 5 stores signatures as text", 5,
     [](SDebugImage& image) { image.functions[0].signature = "f(written)"; },
     [](CDebugFile& file) { EXPECT_STREQ(file.GetFunction(0)->GetSignature(), "f(written)"); }},
    {"version 4 builds signatures from parameters", 4,
     [](SDebugImage& image) { image.functions[0].signature = "not stored"; },
     [](CDebugFile& file) {
         // The changed signature never reaches the file; the text is put together from the
         // function's name and its parameters' types and names.
         EXPECT_STREQ(file.GetFunction(0)->GetSignature(), "f(int a, string b)");
         EXPECT_STREQ(file.GetFunction(0)->GetText(), "body");
         EXPECT_EQ(file.GetFunction(0)->GetValue(), 7);
         EXPECT_STREQ(file.GetStruct(0)->GetMethod(0)->GetSignature(), "f(int a, string b)");
     }},
    {"version 3 skips three bytes after JDG2", 3, nullptr,
     [](CDebugFile& file) { EXPECT_STREQ(file.GetFileVariable(0, 0)->GetName(), "g"); }},
    {"version 4 skips four bytes after JDG2", 4, nullptr,
     [](CDebugFile& file) { EXPECT_EQ(file.GetFileVariable(0, 0)->GetFirstLine(), 1); }},
    {"version 5 code 79 at depth 1 gives two levels", 5,
     [](SDebugImage& image) {
         // Depth counts one less than the levels, so Nested(79, 2) has depth 1. Version 5 keeps no
         // inner types: the reader repeats the outer code and name for the levels below, and does
         // so for code 79 but not for code 10, whose nesting is lost.
         image.files[0].variables[0].type = Nested(79, 2);
         auto& other = image.files[0].variables.emplace_back();
         other.type = Nested(10, 2);
     },
     [](CDebugFile& file) {
         IDebugFileObjType* type = file.GetFileVariable(0, 0)->GetType();
         for (int level = 0; level < 2; ++level) {
             ASSERT_EQ(type->GetSubTypeCount(), 1) << level;
             type = type->GetSubType(0);
             EXPECT_EQ(type->GetTypeCode(), 79);
             EXPECT_STREQ(type->GetName(), "E");
         }
         EXPECT_EQ(type->GetSubTypeCount(), 0);
         EXPECT_EQ(file.GetFileVariable(0, 1)->GetType()->GetSubTypeCount(), 0);
     }},
    {"version 5 array at depth 0 gets one unnamed level", 5,
     [](SDebugImage& image) { image.files[0].variables[0].type = Type(79, "int", {Type(10)}); },
     [](CDebugFile& file) {
         // The inner type 10 is not kept at depth 0. The reader still supplies an element, with
         // code -1 and an empty name, so that an array has something below it.
         IDebugFileObjType* element = file.GetFileVariable(0, 0)->GetType()->GetSubType(0);
         ASSERT_NE(element, nullptr);
         EXPECT_EQ(element->GetTypeCode(), -1);
         EXPECT_STREQ(element->GetName(), "");
     }},
    {"version 6 keeps nested types", 6,
     [](SDebugImage& image) { image.files[0].variables[0].type = Type(79, "", {Type(13, "Point")}); },
     [](CDebugFile& file) {
         // Nested types are stored from version 6 on, the constant tables only from version 7.
         EXPECT_STREQ(file.GetFileVariable(0, 0)->GetType()->GetSubType(0)->GetName(), "Point");
         EXPECT_FALSE(file.HasIntConstant("LIMIT"));
     }},
    {"line table of count 0", 7, [](SDebugImage& image) { image.files[0].lines.clear(); },
     [](CDebugFile& file) {
         int line = 0, offset = 0, index = 0;
         EXPECT_FALSE(file.FindLine(index, line, 0));
         EXPECT_FALSE(file.GetLineCodeOffset(0, 0, offset));
     }},
    {"negative line count reads as empty", 7,
     [](SDebugImage& image) {
         // The entries are removed as well, so the next field follows the count directly. Reading
         // the right file name shows that -3 skipped nothing.
         image.files[0].lines.clear();
         image.files[0].lineCount = -3;
     },
     [](CDebugFile& file) { EXPECT_STREQ(file.GetFileName(0), "a.asm"); }},
    {"every entry -1", 7, [](SDebugImage& image) { image.files[0].lines = {-1, -1, -1}; },
     [](CDebugFile& file) {
         // -1 marks a line without code. Even from the last line, the search upwards meets no
         // entry it could give.
         int index = 0, line = 0, offset = 0;
         EXPECT_FALSE(file.FindLine(index, line, 0));
         EXPECT_FALSE(file.GetLineCodeOffset(0, 2, offset));
     }},
    {"bytes after the last list", 7, [](SDebugImage& image) { image.damage.bodyTrailing = {1, 2, 3}; },
     [](CDebugFile& file) { EXPECT_EQ(file.GetFileVariableCount(0), 1); }},
    {"version 9 reads as 7", 9, nullptr,
     [](CDebugFile& file) {
         // A version above 7 is not refused; the constants prove that it is read with the layout
         // of version 7.
         EXPECT_EQ(file.GetIntConstant("LIMIT"), 5);
         EXPECT_FLOAT_EQ(file.GetFloatConstant("RATE"), 0.5f);
         EXPECT_STREQ(file.GetStringConstant("NAME"), "x");
         EXPECT_TRUE(file.GetBoolConstant("ON"));
     }},
    {"64 nested levels", 7, [](SDebugImage& image) { image.files[0].variables[0].type = Nested(79, 64); }, nullptr},
    {"version 5 depth 64", 5, [](SDebugImage& image) { image.files[0].variables[0].type = Nested(79, 65); },
     nullptr},
};

TEST(DebugFileFormat, EveryVersionReadsBack)
{
    for (const SReadCase& test : kReadCases) {
        SCOPED_TRACE(test.name);
        SDebugImage image = Base(test.version);
        // Calling an empty std::function throws, so cases given as nullptr have to be skipped here
        // and below.
        if (test.change)
            test.change(image);
        CDebugFile file;
        ASSERT_TRUE(Read(file, image));
        EXPECT_TRUE(file.IsDebugMode());
        if (test.check)
            test.check(file);
    }
}

// One file that must be refused. It has no check of its own, because the same two expectations
// hold for the whole table.
struct SRejectCase {
    const char* name;
    std::int32_t version;
    std::function<void(SDebugImage&)> change;
};

// The offset of the body's first word (the file count) and of the first
// file's line count.
constexpr std::size_t kFileCountAt = 0;
// In version 7 the line count follows the file count directly. The text length cases go on from
// there: 4 + 4 for the two counts, 3 * 4 for the line entries and 6 for "a.asm" with its closing
// zero give offset 26. A change to Base's name or line table moves that offset.
constexpr std::size_t kLineCountAt = 4;

// Starting from an image that reads well, a case spoils one thing, so the refusal can be traced to
// it. The version matters: the KEYC tag and the first file count check are spoilt in version 4,
// JDG2 in version 3. The last two cases are one step past the deepest nesting that kReadCases
// accepts.
const std::vector<SRejectCase> kRejectCases = {
    {"tag", 7, [](SDebugImage& image) { image.damage.magic = "JDBX"; }},
    {"version 2", 2, nullptr},
    {"version 4 without KEYC", 4, [](SDebugImage& image) { image.damage.keyTag = "KEYX"; }},
    {"compressed size 0", 7, [](SDebugImage& image) { image.damage.compressedSize = 0; }},
    {"body size negative", 7, [](SDebugImage& image) { image.damage.bodySize = -4; }},
    {"compressed bytes missing", 7, [](SDebugImage& image) { image.damage.fileCut = 40; }},
    {"body larger than its bytes can inflate to", 7, [](SDebugImage& image) { image.damage.bodySize = 0x7FFFFFF0; }},
    {"body shorter than its size", 7, [](SDebugImage& image) { image.damage.bodySize = 2000; }},
    {"body longer than its size", 7, [](SDebugImage& image) { image.damage.bodySize = 10; }},
    {"empty body", 7, [](SDebugImage& image) { image.damage.bodyCut = 0; }},
    {"first file count check", 4, [](SDebugImage& image) { image.damage.fileCountCheck = 2; }},
    {"JDG2 missing", 3, [](SDebugImage& image) { image.damage.secondTag = "JDG3"; }},
    {"body cut short", 7, [](SDebugImage& image) { image.damage.bodyCut = 60; }},
    {"a declared-name list missing", 7,
     [](SDebugImage& image) {
         // The second file is added first and the whole body measured before bodyCut is assigned.
         // Taking 4 bytes off the end then removes the list of that file, which declares nothing.
         image.files.emplace_back().name = "second";
         image.damage.bodyCut = ainasm::CDebugWriter::WriteBody(image).size() - 4;
     }},
    {"negative file count", 7, [](SDebugImage& image) { image.damage.bodyWords = {{kFileCountAt, -1}}; }},
    {"file count beyond the body", 7, [](SDebugImage& image) { image.damage.bodyWords = {{kFileCountAt, 0x7FFFFFFF}}; }},
    {"line count beyond the body", 7, [](SDebugImage& image) { image.damage.bodyWords = {{kLineCountAt, 0x10000000}}; }},
    {"text length beyond the body", 7,
     [](SDebugImage& image) { image.damage.bodyWords = {{4 + 4 + 3 * 4 + 6, 0x7FFFFFFF}}; }},
    {"negative text length", 7, [](SDebugImage& image) { image.damage.bodyWords = {{4 + 4 + 3 * 4 + 6, -1}}; }},
    {"65 nested levels", 7, [](SDebugImage& image) { image.files[0].variables[0].type = Nested(79, 65); }},
    {"version 5 depth 65", 5, [](SDebugImage& image) { image.files[0].variables[0].type = Nested(79, 66); }},
};

TEST(DebugFileFormat, DamagedFilesAreRefused)
{
    for (const SRejectCase& test : kRejectCases) {
        SCOPED_TRACE(test.name);
        SDebugImage image = Base(test.version);
        // The change works on a fresh Base image, so damage from one case cannot carry over into
        // the next.
        if (test.change)
            test.change(image);
        CDebugFile file;
        EXPECT_FALSE(Read(file, image));
        // A refused file must also leave the object out of debug mode, not just make Read return
        // false.
        EXPECT_FALSE(file.IsDebugMode());
    }
}

} // namespace

// Variables read from the stopped machine: which variable a name finds,
// how values and their children are shown, and the one-line descriptions.
#include "debug/debugfile/VarSource.h"
#include "debug/dpanalysis/TokenAnalyser.h"
#include "debug/dpanalysis/ValueText.h"
#include "tests/debug/dpanalysis/WatchMachine.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dpanalysis;

// "ｸﾞﾛｰﾊﾞﾙ ", "ﾛｰｶﾙ ", "ﾒﾝﾊﾞ " in code page 932.
const std::string kGlobal = "\xb8\xde\xdb\xb0\xca\xde\xd9 ";
const std::string kLocal = "\xdb\xb0\xb6\xd9 ";
const std::string kMember = "\xd2\xdd\xca\xde ";

// Searches the variables of file 0 in order and returns the first with this name, so a name used
// in several scopes would give whichever record comes first. The record stays owned by the debug
// file. A missing name is reported as a test failure, but the caller still goes on with the null
// result.
IDebugFileVarSource* Record(debugfile::CDebugFile& file, const std::string& name)
{
    for (int i = 0; i < file.GetFileVariableCount(0); ++i) {
        if (name == file.GetFileVariable(0, i)->GetName())
            return file.GetFileVariable(0, i);
    }
    ADD_FAILURE() << name;
    return nullptr;
}

// The name a exists four times at mark 1: 3 in the running method, 31 in its caller "outer", 2 in
// the object and 1 as a global. The method's own local must win. b has no local and falls to the
// member 12 rather than the global 11, while outerOnly is found although it belongs to the caller.
// Once the call has returned, an unmatched name is described as a global of unknown type.
TEST(VariableRead, NamesFindTheInnermostVariable)
{
    // At mark 1 the method runs inside "outer"; at mark 2 main runs alone.
    const std::vector<std::pair<int, std::vector<std::pair<const char*, std::string>>>> marks = {
        {1,
         {{"a", kLocal + "int a = 3"},
          {"b", kMember + "int b = 12"},
          {"c", kGlobal + "int c = 21"},
          {"outerOnly", kLocal + "int outerOnly = 33"},
          {"after", kMember + "int after = 7"}}},
        {2,
         {{"a", kGlobal + "int a = 1"},
          {"b", kGlobal + "int b = 11"},
          {"outerOnly", kGlobal + "??? outerOnly = ?"},
          {"", kGlobal + "???  = ?"}}},
    };
    dpanalysistest::CWatchMachine machine;
    // Counts the stops, because expectations inside the callback would pass unnoticed if the
    // script never reached a mark.
    int stops = 0;
    machine.Run([&](CDebugVM& context, int mark) {
        ++stops;
        // Marks count from 1 and the table from 0, hence the subtraction; a third mark in the
        // script would need a third row here.
        for (const auto& [name, described] : marks[static_cast<std::size_t>(mark - 1)].second)
            EXPECT_EQ(Describe(context.ResolveVariable(name)), described) << mark;
    });
    EXPECT_EQ(stops, 2);
}

// Values are turned to text while the machine is held at mark 1 and compared after the run, since
// two expected texts contain page numbers that are known only once the machine runs.
TEST(VariableRead, ValueTexts)
{
    dpanalysistest::CWatchMachine machine;
    std::vector<std::pair<std::string, std::string>> seen;
    const std::vector<std::string> names = {"holder", "ints", "grid", "three", "none", "s",
                                            "text", "ri", "r", "rh", "nothing"};
    std::string sPage;
    machine.Run([&](CDebugVM& context, int mark) {
        if (mark != 1)
            return;
        for (const std::string& name : names)
            seen.emplace_back(name, ValueText(context.ResolveVariable(name)));
        // Global slot 9 is s, and a string variable's slot holds the number of its string page.
        // The text for the ref string must name that same page.
        sPage = std::to_string(machine.Machine().Global(9));
    });
    // Both r and ri refer to g, which is slot 0 of the global page with the value 5, so one text
    // serves the member, the bare name and the parameter.
    const std::string g = "Pointer(" + std::to_string(machine.Machine().VM().GetPageTable().GetGlobalPageNumber()) +
                          ", 0) -> 5";
    // The third level of a struct is folded; the ref int member's second
    // slot is not listed.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"holder", "{\n"
                   "int a       : 2\n"
                   "int b       : 12\n"
                   "ref int r   : " + g + "\n"
                   "int after   : 7\n"
                   "Inner inner : {\n"
                   "    int deep  : 8\n"
                   "    Leaf leaf : {...}\n"
                   "}\n"
                   "string name : \"nm\"\n"
                   "}"},
        {"ints", "{\n"
                 "    0,  4,  8,  12, 16, 20, 24, 28, 32, 36, \n"
                 "    40, 44, 48, 52, 56, 60, 64, 68, 72, 76, \n"
                 "    80, 84, 88, 92, 96, \n"
                 "}"},
        {"grid", "{\n"
                 "    {\n"
                 "        0, 0, 0, \n"
                 "    }, {\n"
                 "        0, 0, 0, \n"
                 "    }, \n"
                 "}"},
        {"three", "[3]"},
        {"none", "[]"},
        {"s", "\"ab\""},
        {"text", "Pointer(" + sPage + ") -> \"ab\""},
        {"ri", g},
        {"r", g},
        {"rh", "?"},
        {"nothing", "?"},
    };
    EXPECT_EQ(seen, expected);
}

// Children can be reached at any depth and used as operands: holder.name + s joins "nm" and "ab".
// The 25 elements of ints end at index 24, which holds 24 * 4 = 96, so 25 and -1 give an invalid
// value. So do a float index, an index on a struct and a member of an array.
TEST(VariableRead, ExpressionsReachChildren)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ints[24]", "96"},      {"ints[25]", "?"},          {"ints[-1]", "?"},
        {"ints[1.0]", "?"},      {"grid[1][2]", "0"},        {"grid[1]", "{\n    0, 0, 0, \n}"},
        {"holder.after", "7"},   {"holder.inner.leaf.z", "9"}, {"holder.nope", "?"},
        {"holder.1", "?"},       {"ints.a", "?"},            {"holder[0]", "?"},
        {"holder.name + s", "\"nmab\""},
    };
    dpanalysistest::CWatchMachine machine;
    machine.Run([&](CDebugVM& context, int mark) {
        if (mark != 1)
            return;
        for (const auto& [text, shown] : cases) {
            CTokenAnalyser analyser;
            // Even the rows shown as "?" have to parse; a wrong index or member name comes to
            // light only in evaluation.
            ASSERT_TRUE(analyser.Parse(text)) << text;
            EXPECT_EQ(ValueText(analyser.Root()->Evaluate(&context)), shown) << text;
        }
    });
}

TEST(VariableRead, RecordsOfTheDebugInformation)
{
    dpanalysistest::CWatchMachine machine;
    debugfile::CDebugFile& file = machine.DebugFile();
    // A record whose slots are not on the global page.
    auto global = [](std::int32_t code, std::int32_t index) {
        debugfile::CVarSource record;
        record.scopeKind = 0;
        record.type.code = code;
        record.name = "bad";
        record.index = index;
        return record;
    };
    // The global page has slots 0 to 12, the last being i. Index -1 lies before it and 13 past it,
    // and a value of two slots starting at 12 would run off the end. The last record starts on a
    // real slot but carries no element type.
    std::vector<debugfile::CVarSource> bad = {global(10, -1), global(10, 13), global(18, 12), global(82, 0)};
    // Element references from "outer"'s local slots: ri's pair names g; s's
    // string page has no slot for the pair that starts at text.
    auto element = [](std::int32_t index) {
        debugfile::CVarSource record;
        record.scopeKind = 1;
        record.type.code = 82;
        record.type.subTypes.emplace_back().code = 10;
        // Function 7 is "outer". Its text takes slot 0 and ri slots 1 and 2, so the index chooses
        // which two neighbouring slots are read as a page and a slot number.
        record.function = 7;
        record.index = index;
        return record;
    };
    // Kept out of the bad list because slots 1 and 2 are ri's own pair and lead to g, whose value
    // is 5.
    debugfile::CVarSource onG = element(1);
    bad.push_back(element(0));
    // Inner's member 0 is not the running object's member 0 (Holder's a).
    debugfile::CVarSource otherStruct;
    // A member record is tied to its struct, not just to a slot number. Reading slot 0 of the
    // running Holder would give a's value 2 under the name deep, so the result has to be invalid.
    otherStruct.scopeKind = 3;
    otherStruct.type.code = 10;
    otherStruct.name = "deep";
    otherStruct.index = 0;
    otherStruct.function = -1;
    bad.push_back(otherStruct);
    machine.Run([&](CDebugVM& context, int mark) {
        // The assembler's member records name no function: they are read
        // from the object of the method running, and from none in main.
        EXPECT_EQ(Describe(context.EvaluateVariableRecord(Record(file, "after"))),
                  kMember + (mark == 1 ? "int after = 7" : "int after = ?"));
        if (mark != 1)
            return;
        // Types carry their names, whichever way the variable is found.
        EXPECT_EQ(Describe(context.EvaluateVariableRecord(Record(file, "three"))), kGlobal + "D three = [3]");
        EXPECT_EQ(Describe(context.ResolveVariable("three")), kGlobal + "D three = [3]");
        EXPECT_EQ(Describe(context.ResolveVariable("nothing")), kGlobal + "ref Holder nothing = ?");
        EXPECT_EQ(Describe(context.EvaluateVariableRecord(Record(file, "g"))), kGlobal + "int g = 5");
        EXPECT_EQ(Describe(context.EvaluateVariableRecord(Record(file, "outerOnly"))), kLocal + "int outerOnly = 33");
        // Constants have no scope prefix and no slot to read; their value comes with the record.
        EXPECT_EQ(Describe(context.EvaluateVariableRecord(Record(file, "LIMIT"))), "const int LIMIT = 12");
        EXPECT_EQ(Describe(context.EvaluateVariableRecord(Record(file, "ON"))), "const bool ON = true");
        EXPECT_EQ(ValueText(context.EvaluateVariableRecord(&onG)), "Pointer(0, 0) -> 5");
        // The records are passed by address and live in the vector outside the callback, so they
        // stay valid throughout the evaluation.
        for (debugfile::CVarSource& record : bad)
            EXPECT_EQ(ValueText(context.EvaluateVariableRecord(&record)), "?") << record.type.code << record.index;
    });
    // Without the machine only the name and the type are known.
    CDebugVM unconnected;
    EXPECT_EQ(Describe(unconnected.EvaluateVariableRecord(Record(file, "g"))), kGlobal + "int g = ?");
    // A record brings its own type, but a bare name has to be looked up first. With nothing
    // connected the lookup finds nothing, so the type is unknown as well.
    EXPECT_EQ(Describe(unconnected.ResolveVariable("g")), kGlobal + "??? g = ?");
}

// Runs the same small program without and with debug mode. Connect succeeds only in debug mode,
// and a failed Connect must leave no debug file behind and the stopped flag as it was.
TEST(VariableRead, ConnectTakesEveryViewOrFails)
{
    testsupport::SScriptProgram program;
    program.code = "main: RETURN";
    for (const bool debugMode : {false, true}) {
        testsupport::CScriptMachine machine(testsupport::ScriptProgram(program));
        machine.MainSystem().debugMode = debugMode;
        machine.MainSystem().debugFunctionCount = 4;
        ASSERT_TRUE(machine.Initialize());
        CDebugVM context;
        // Set beforehand so that the two outcomes differ: success clears the flag, failure leaves
        // it true.
        context.SetStoppedByDebugger(true);
        EXPECT_EQ(context.Connect(&machine.VM()), debugMode);
        EXPECT_EQ(context.IsStoppedByDebugger(), !debugMode) << "a complete set-up clears the flag";
        EXPECT_EQ(context.GetDebugAinFile() != nullptr, debugMode);
        // Looking up an unknown name must give an invalid result in both states, including after a
        // failed Connect.
        EXPECT_EQ(context.ResolveVariable("x").valid, false);
    }
}

TEST(VariableRead, TypeNames)
{
    const std::vector<std::pair<SValueType, const char*>> cases = {
        {{0, "", {}}, "void"},
        {{48, "", {}}, "bool"},
        {{5, "", {}}, "struct"},
        {{21, "S", {}}, "ref S"},
        {{34, "", {}}, "this"},
        {{67, "", {}}, "ref delegate"},
        {{89, "I", {}}, "ref I"},
        {{91, "", {}}, "enum"},
        {{93, "E", {}}, "ref E"},
        {{80, "", {{12, "", {}}}}, "ref array<string>"},
        {{82, "", {{19, "", {}}}}, "ref float&"},
        {{79, "", {}}, "array<???" ">"},
        {{35, "", {}}, "???"},
    };
    for (const auto& [type, text] : cases)
        EXPECT_EQ(TypeNameText(type), text) << type.code;
}

} // namespace

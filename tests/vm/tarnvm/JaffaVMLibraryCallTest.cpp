/*
 * Exercises CALLHLL, the instruction by which a script calls library functions, along the paths
 * such a call can take: an entry that reads argument records, a word entry that reads raw stack
 * words, Math functions run in place, and native functions in a shared object. Most tests run
 * assembled programs on a CMachine and compare the globals, stack words, pages and reports left
 * behind with what the library received or should answer. Registrations and the recording
 * variables are global to the process, so the tests clear what they read and withdraw what they
 * registered.
 */
#include "vm/tarnvm/JaffaVM.h"

#include "foundation/usernotice/VMErrorDialog.h"
#include "platform/Headless.h"
#include "tests/vm/hllbinder/HllFixture.h"
#include "tests/vm/tarnvm/MachineFixture.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/CurrentVM.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/MathLibrary.h"
#include "vm/tarnvm/Operators.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace tarnvm;
using vmtest::CMachine;
using vmtest::Cp932;
using vmtest::Program;
using vmtest::SProgram;

// What the probe library was handed, argument by argument.
struct SSeen {
    // A typecode value; it tells whether the argument arrived as a plain value or as a reference.
    std::int32_t type;
    std::int32_t page;
    std::int32_t slot;
    // Copied while the call runs, because the argument's string page is given back once the call
    // is over.
    std::string text;
};
// One entry per call, in call order; a call without arguments still adds an empty one. The
// fixture's SetUp clears it.
std::vector<std::vector<SSeen>> g_calls;

// A built-in library for the tests, registered under the name of one whose
// subsystem is not part of the machine's own tests.
CHLLValue* ProbeDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments)
{
    auto& seen = g_calls.emplace_back();
    for (const CHLLArg& argument : *arguments)
        seen.push_back({argument.type, argument.page, argument.slot, argument.GetString()});
    // The numbers follow the order of the declarations in kProbeLibraries: Probe is 0, Refer 1,
    // Nothing 2, and Broken, number 3, ends in the default.
    switch (function) {
    case 0:
        result->SetInt(7);
        break;
    // Hands back the same page and slot it was given, so the script can assign through the result
    // to the variable it passed.
    case 1:
        *result = CHLLValue::MakeRefInt(GetHLLArg(arguments, 0).page, GetHLLArg(arguments, 0).slot);
        break;
    case 2:
        result->SetVoid();
        break;
    // An invalid result is how an entry says that the call failed; the machine turns it into a
    // report naming the function.
    default:
        result->SetInvalid();
        break;
    }
    return result;
}

constexpr const char kProbe[] = "ZureSoundEngine";
// The position of a declaration is its function number, so a new function has to go at the end or
// the numbers in ProbeDispatch and in the CALLHLL cases shift.
constexpr const char kProbeLibraries[] =
    R"("system", "ZureSoundEngine" { int Probe(ref param), ref int Refer(ref int), void Nothing(int, string),
       int Broken() }, "Math")";

// Registers the probe for the length of one test. Registering a null entry in TearDown takes it
// away again, so that later tests do not find it under the built-in name.
class JaffaVMLibraryCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        ASSERT_TRUE(hllbinder::RegisterHLLLibrary(kProbe, ProbeDispatch));
    }
    void TearDown() override { hllbinder::RegisterHLLLibrary(kProbe, nullptr); }

    // Wraps code and globals into a program that declares the probe library; the globals text
    // becomes the program's whole tables section.
    static std::string ProbeProgram(std::string_view code, std::string_view globals)
    {
        SProgram program;
        program.code = code;
        program.libraries = kProbeLibraries;
        program.tables = globals;
        return Program(program);
    }
};

TEST_F(JaffaVMLibraryCall, TypeParameterDecidesWhatIsPopped)
{
    // Probe is declared with "ref param", and the type after its name in the call settles what
    // that means. For int it takes two words, page 0's number and slot; for string it takes one.
    // The 99 lies below everything, so a call that took a word too many would eat into it.
    CMachine machine(ProbeProgram(R"(
        main:
            PUSH 99
            PUSHGLOBALPAGE PUSH 0 PUSH 13 ASSIGN POP
            PUSHGLOBALPAGE PUSH 1
            PUSHGLOBALPAGE PUSH 0 CALLHLL "ZureSoundEngine" "Probe" int
            ASSIGN POP
            S_PUSH "text" CALLHLL "ZureSoundEngine" "Probe" string
            POP
            RETURN
    )",
                                  "globals { int value, int result }"));
    machine.Run();
    ASSERT_EQ(g_calls.size(), 2u);
    ASSERT_EQ(g_calls[0].size(), 1u);
    EXPECT_EQ(g_calls[0][0].type, typecode::RefInt) << "ref param of int: page and slot";
    EXPECT_EQ(g_calls[0][0].slot, 0);
    EXPECT_EQ(g_calls[0][0].text, "13");
    EXPECT_EQ(g_calls[1][0].type, typecode::RefString) << "ref param of string: one page word";
    EXPECT_EQ(g_calls[1][0].text, "text");
    EXPECT_EQ(machine.Global(1), 7);
    EXPECT_EQ(machine.Reports(), std::vector<std::string>{Cp932("main関数の処理が終わりました")})
        << "exactly the words of each call were taken: the main function's return found 99";
    EXPECT_EQ(machine.VM().GetOperandStack().Count(), 0u);
}

TEST_F(JaffaVMLibraryCall, ResultsPushTheirWordsAndArgumentsKeepTheirOrder)
{
    // Refer leaves a page and a slot on the stack, just what ASSIGN needs below the 42, so the
    // value lands in global 0. Sqrt of 2.25 is exactly 1.5.
    CMachine machine(ProbeProgram(R"(
        main:
            PUSH 99
            PUSHGLOBALPAGE PUSH 0 CALLHLL "ZureSoundEngine" "Refer" void
            PUSH 42 ASSIGN POP
            PUSH 5 S_PUSH "second" CALLHLL "ZureSoundEngine" "Nothing" void
            PUSHGLOBALPAGE PUSH 1 F_PUSH 2.25 CALLHLL "Math" "Sqrt" void F_ASSIGN POP
            RETURN
    )",
                                  "globals { int target, float root }"));
    machine.Run();
    EXPECT_EQ(machine.Global(0), 42) << "a ref int result pushed its page and slot";
    ASSERT_EQ(g_calls.size(), 2u);
    ASSERT_EQ(g_calls[1].size(), 2u);
    EXPECT_EQ(g_calls[1][0].text, "5");
    EXPECT_EQ(g_calls[1][1].type, typecode::String);
    EXPECT_EQ(g_calls[1][1].text, "second") << "the argument pushed last is the last one";
    EXPECT_FLOAT_EQ(machine.GlobalFloat(1), 1.5f);
    EXPECT_EQ(machine.Reports(), std::vector<std::string>{Cp932("main関数の処理が終わりました")});
}

TEST_F(JaffaVMLibraryCall, ArgumentsGiveTheirPagesBack)
{
    // Runs the calls on a fresh machine and gives the number of pages left at the end, so that
    // only the calls themselves can make a difference.
    const auto pagesAfter = [](const std::string& calls) {
        CMachine machine(ProbeProgram("main: " + calls + " RETURN", "globals { int value }"));
        machine.Run();
        EXPECT_EQ(machine.Reports(), std::vector<std::string>{Cp932("main関数の処理が終わりました")}) << calls;
        return machine.VM().GetPageTable().CountPages();
    };
    // The program without calls sets the measure. Each S_PUSH makes a string page, so a call that
    // kept its argument would leave the count above this one.
    const int bare = pagesAfter("");
    EXPECT_EQ(pagesAfter(R"(PUSH 5 S_PUSH "text" CALLHLL "ZureSoundEngine" "Nothing" void
                            PUSH 6 S_PUSH "more" CALLHLL "ZureSoundEngine" "Nothing" void)"),
              bare);
}

TEST_F(JaffaVMLibraryCall, FailedCallsAreReported)
{
    struct SCase {
        const char* code;
        std::string report;
        // Tells a call refused before its arguments were taken from one that failed afterwards:
        // with too few words or an unknown function the 1 is still there, while Load had already
        // taken it.
        unsigned wordsLeft; // of the one pushed before the call
    };
    const std::vector<SCase> cases = {
        {R"(CALLHLL "ZureSoundEngine" "Broken" void)", Cp932("【 CALLHLL 】命令\nHLL関数【 Broken 】呼び出しに失敗しました"), 1},
        // "CGManager" is built in but not part of this build: every call fails.
        {R"(CALLHLL 3 0 void)", Cp932("【 CALLHLL 】命令\nHLL関数【 Load 】呼び出しに失敗しました"), 0},
        {R"(CALLHLL 9 0 void)", Cp932("【 CALLHLL 】命令\nHLL情報の取得に失敗しました"), 1},
        {R"(CALLHLL 1 9 void)", Cp932("HLL関数情報の取得に失敗：命令コード【 CALLHLL 】"), 1},
        {R"(CALLHLL "ZureSoundEngine" "Probe" int)", Cp932("スタックが枯渇：命令コード【 CALLHLL 】"), 1},
        {R"(CALLHLL "ZureSoundEngine" "Nothing" void)", Cp932("スタックが枯渇：命令コード【 CALLHLL 】"), 1},
    };
    for (const SCase& c : cases) {
        SProgram program;
        const std::string code = std::string("main: PUSH 1 ") + c.code + " RETURN";
        program.code = code;
        // Libraries are numbered by position too, so CALLHLL 3 is "CGManager" and 1 is the probe,
        // while 9 is past the end of either list. Probe with int and Nothing both need two words
        // and find one.
        program.libraries = R"("system", "ZureSoundEngine" { int Probe(ref param), int Refer(ref int),
            void Nothing(int, string), int Broken() }, "Math", "CGManager" { int Load(int) })";
        CMachine machine(Program(program));
        machine.Run();
        // The single report also shows that the script stopped at the call: going on to RETURN
        // would have added the one for the end of main.
        EXPECT_EQ(machine.Reports(), std::vector<std::string>{c.report}) << c.code;
        EXPECT_EQ(machine.VM().GetOperandStack().Count(), c.wordsLeft) << c.code;
    }
}

TEST_F(JaffaVMLibraryCall, FirstLibraryFunctionsZeroAndOneAreTheResumeCalls)
{
    // Whatever the first library is called, its functions 0 and 1 never
    // reach it: function 1 is the resume load, which takes the key and the
    // image name and finds no image.
    SProgram program;
    // Sin is function 1 of "Math", and "Math" is declared first here, which is what turns this
    // call into the resume load.
    program.code = R"(main: PUSH 7 S_PUSH "key" S_PUSH "gone" CALLHLL "Math" "Sin" void RETURN)";
    program.libraries = R"("Math")";
    CMachine machine(Program(program));
    machine.Run();
    EXPECT_EQ(machine.Reports(),
              std::vector<std::string>{Cp932("セーブファイル【 gone 】のロードに失敗しました\nプログラムを停止します")});
    // The two strings were taken and the 7 below them was left alone.
    EXPECT_EQ(machine.VM().GetOperandStack().Count(), 1u);
}

TEST_F(JaffaVMLibraryCall, SharedObjectFunctionsGetTheirArgumentsAsCallsInC)
{
    const testsupport::CHllFixtureLibrary fixture;
    // The counter belongs to the shared object and may already have counted other calls, so the
    // test compares the difference.
    const int callsBefore = fixture.Get<int()>("CallCount")();
    SProgram program;
    // Length is declared twice, as functions 1 and 5, so the script calls it by number where the
    // name would not say which one is meant. Global 3 is set to 5 beforehand so that the 0 found
    // there later must come from the call to Nothing.
    program.code = R"(
        main:
            PUSHGLOBALPAGE PUSH 0 PUSH 41 ASSIGN POP
            PUSHGLOBALPAGE PUSH 3 PUSH 5 ASSIGN POP
            PUSHGLOBALPAGE PUSH 1
            PUSHGLOBALPAGE PUSH 0 CALLHLL "MerelHllFixture" "Increment" void
            ASSIGN POP
            PUSHGLOBALPAGE PUSH 2 S_PUSH "abcd" CALLHLL "MerelHllFixture" 1 void ASSIGN POP
            PUSHGLOBALPAGE PUSH 3 CALLHLL "MerelHllFixture" "Nothing" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 4 F_PUSH 2.5 PUSH 3 CALLHLL "MerelHllFixture" "Scale" void F_ASSIGN POP
            PUSHGLOBALPAGE PUSH 5 REF CALLHLL "MerelHllFixture" "Rename" void POP
            PUSHGLOBALPAGE PUSH 6 PUSHGLOBALPAGE PUSH 5 REF CALLHLL "MerelHllFixture" 5 void ASSIGN POP
            PUSH -1 CALLHLL "MerelHllFixture" "Untouched" void
            RETURN
    )";
    program.libraries = R"("system", "MerelHllFixture" { int Increment(ref int), int Length(string), void Nothing(),
        float Scale(float, int), void Rename(ref string), int Length(ref string), int Untouched(type(63)) })";
    // The script addresses these by position: counter is slot 0 and renamed is slot 6.
    program.tables = "globals { int counter, int incremented, int length, int nothing, float scaled, string name, int renamed }";
    CMachine machine(Program(program));
    machine.Run();
    EXPECT_EQ(machine.Global(0), 42) << "the slot's address reached the function";
    EXPECT_EQ(machine.Global(1), 42);
    EXPECT_EQ(machine.Global(2), 4);
    EXPECT_EQ(machine.Global(3), 0) << "a void function pushes one word 0";
    EXPECT_FLOAT_EQ(machine.GlobalFloat(4), 7.5f);
    EXPECT_EQ(machine.Global(6), 7) << "the script's string was renamed in place";
    // Six calls go through: Increment, both forms of Length, Nothing, Scale and Rename.
    EXPECT_EQ(fixture.Get<int()>("CallCount")(), callsBefore + 6) << "the delegate argument stopped its call";
    EXPECT_EQ(machine.Reports(), std::vector<std::string>{Cp932("対応してない形式のＨＬＬ引数 63：命令コード【 CALLHLL 】")});
    // The refused call still took its -1 and left a 0 in its place.
    ASSERT_EQ(machine.VM().GetOperandStack().Count(), 1u);
    EXPECT_EQ(machine.VM().GetOperandStack()[0], 0);
}

// The 26 arguments of "Mixed26": ints, floats and ref ints (slot addresses)
// in turn; with `extra`, one int more than a library function may declare.
std::string Mixed(bool extra)
{
    // Builds the pushes and the matching declaration in one loop so that they cannot drift apart.
    // For example, argument 3 is PUSH 300, argument 4 is F_PUSH 4.5, and argument 5 is the global
    // page with slot 5.
    std::string code = "main:\n";
    std::string declaration = "int Mixed26(";
    for (int i = 0; i < 26 + (extra ? 1 : 0); ++i) {
        const int kind = i % 3;
        code += kind == 0 ? "PUSH " + std::to_string(i * 100) + "\n"
                : kind == 1 ? "F_PUSH " + std::to_string(i) + ".5\n"
                            : "PUSHGLOBALPAGE PUSH " + std::to_string(i) + "\n";
        declaration += std::string(i ? ", " : "") + (kind == 0 ? "int" : kind == 1 ? "float" : "ref int");
    }
    // The call to Peek ends the run without a report, so the result is still on the stack and the
    // globals page still exists when the test looks at them.
    code += "CALLHLL \"MerelHllFixture\" \"Mixed26\" void\nCALLHLL \"system\" \"Peek\" void";
    std::string globals = "globals {";
    for (int i = 0; i < 26; ++i)
        globals += " int g" + std::to_string(i) + ",";
    SProgram program;
    program.code = code;
    const std::string libraries = "\"system\", \"MerelHllFixture\" { " + declaration + ") }";
    program.libraries = libraries;
    const std::string tables = globals + " }";
    program.tables = tables;
    return Program(program);
}

TEST_F(JaffaVMLibraryCall, TwentySixArgumentsReachASharedObjectAndTwentySevenAreRefused)
{
    const testsupport::CHllFixtureLibrary fixture;
    CMachine machine(Mixed(false));
    machine.RunToPump();
    EXPECT_TRUE(machine.Reports().empty());
    ASSERT_EQ(machine.VM().GetOperandStack().Count(), 1u);
    EXPECT_EQ(machine.VM().GetOperandStack()[0], 2600);
    CPageTable& pages = machine.VM().GetPageTable();
    // The pointers recorded by the fixture are compared with this array, which proves that the
    // function got the addresses of the script's own variables and not of copies.
    std::int32_t* globals = pages.GetVarListPage(pages.GetGlobalPageNumber())->Vars();
    for (int i = 0; i < 26; ++i) {
        switch (i % 3) {
        case 0:
            EXPECT_EQ(fixture.Get<int(int)>("RecordedInt")(i), i * 100) << i;
            break;
        case 1:
            EXPECT_EQ(fixture.Get<float(int)>("RecordedFloat")(i), static_cast<float>(i) + 0.5f) << i;
            // An exact comparison is right here: halves of this size have an exact float value.
            break;
        default:
            EXPECT_EQ(fixture.Get<void*(int)>("RecordedPointer")(i), globals + i) << i;
            break;
        }
    }

    CMachine refused(Mixed(true));
    // The declaration alone is refused: initialization fails with a message box before an
    // instruction has run.
    EXPECT_FALSE(refused.Initialize());
    ASSERT_FALSE(refused.Boxes().empty());
    EXPECT_EQ(refused.Boxes()[0], "HLL [MerelHllFixture] Function [Mixed26] Over NumofParameter [27]\n");
}

} // namespace

namespace {

// The one-float functions of "Math" run in place on the stack's top word;
// they must give the entry function's bits exactly, NaN and out-of-range
// inputs included, and the same when a profile sends them through the
// entry. A declaration of another argument type takes the entry's
// conversion instead.
TEST(JaffaVMMathCall, InPlaceCallsGiveTheEntrysBits)
{
    struct SCase {
        const char* name;
        // The number by which MathDispatch knows the function; it has to match the name, which is
        // what the script uses.
        unsigned function;
        float input;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SCase cases[] = {
        {"Cos", 0, 60.0f},   {"Sin", 1, 30.0f},  {"Tan", 2, 45.0f},   {"Asin", 3, 0.5f},   {"Acos", 4, 2.0f},
        {"Atan", 5, -1.0f},  {"AbsF", 8, -2.5f}, {"Sqrt", 13, 2.0f},  {"Sqrt", 13, -1.0f}, {"Log", 14, 0.0f},
        {"Log10", 15, 1e3f}, {"Sin", 1, nan},
    };
    // Each case becomes one statement that stores its result in the float global of the same
    // index, so a single run covers the whole table.
    std::string code = "main:\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        code += "PUSHGLOBALPAGE PUSH " + std::to_string(i) + " " + vmtest::FloatPush(cases[i].input) +
                " CALLHLL \"Math\" \"" + cases[i].name + "\" void F_ASSIGN POP\n";
    }
    code += "CALLHLL \"system\" \"Peek\" void\n";
    std::string globals = "globals {";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        globals += " float r" + std::to_string(i) + ",";
    globals += " }";
    SProgram program;
    program.code = code;
    program.tables = globals;
    program.libraries = R"("system", "Math")";
    for (const bool profiled : {false, true}) {
        SCOPED_TRACE(profiled ? "profiled" : "in place");
        CMachine machine(Program(program));
        ASSERT_TRUE(machine.Initialize());
        if (profiled)
            machine.VM().GetProfiler().StartProfile(false);
        // Runs as far as the Peek call at the end of the program. The profile has to be started
        // before this, or the calls would take the in-place path.
        machine.VM().RunUntilMessagePump();
        EXPECT_TRUE(machine.Reports().empty());
        EXPECT_EQ(machine.VM().GetOperandStack().Count(), 0u);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // The expected value comes from calling the entry directly with a record that holds
            // the same float bits.
            std::vector<CHLLArg> arguments{CHLLArg{typecode::Float, vmtest::Bits(cases[i].input), 0, 0}};
            CHLLValue expected;
            MathDispatch(&expected, cases[i].function, &arguments);
            // Compares bits instead of floats because a NaN never equals itself, and so that a
            // difference in the last digit shows as well.
            EXPECT_EQ(vmtest::Bits(machine.GlobalFloat(static_cast<int>(i))), expected.value) << cases[i].name;
        }
    }

    // Cos declared with an int argument: the entry turns 90 into 90.0.
    SProgram declaredInt;
    declaredInt.code = R"(main: PUSHGLOBALPAGE PUSH 0 PUSH 90 CALLHLL "Math" "Cos" void F_ASSIGN POP
                          CALLHLL "system" "Peek" void)";
    declaredInt.tables = "globals { float r }";
    declaredInt.libraries = R"("system", "Math" { float Cos(int degrees) })";
    CMachine machine(Program(declaredInt));
    machine.RunToPump();
    // The cosine of 90 degrees is 0 but for rounding. Had the word 90 been read as float bits, it
    // would be a number close to zero, and its cosine would be 1.
    EXPECT_NEAR(machine.GlobalFloat(0), 0.0f, 1e-6f);
}

} // namespace

namespace {

// A library served through both entries, which answer alike: the entry
// reads argument records, the word entry the words. Which one answered is
// counted.
int g_entryCalls = 0;
// Counts a call as soon as TwoWayWords is entered, even when that call then fails.
int g_wordCalls = 0;
// The last argument of Store, which returns nothing, so this is the only sign that its value
// arrived.
std::int32_t g_stored = 0;

// What native code inside a call sees of the machine: the four call
// stacks, the current local page, the operand stack's depth, where the
// machine stands and how many pages there are.
std::vector<std::vector<std::int32_t>> g_looks;
void LookAtTheMachine()
{
    CJaffaVM* vm = GetCurrentVM();
    // ASSERT_NE returns from the function it stands in, so this has to be a void function separate
    // from the entries, which return values.
    ASSERT_NE(vm, nullptr);
    std::vector<std::int32_t>& look = g_looks.emplace_back();
    for (const CIntStack* stack : {&vm->GetLocalPageStack(), &vm->GetFrameKindStack(), &vm->GetReturnStack(),
                                   &vm->GetStructPageStack()}) {
        // The count goes in front of the contents; otherwise stacks holding 1, 2 and 3 would look
        // the same as stacks holding 1 and 2, 3.
        look.push_back(stack->Count());
        for (int i = 0; i < stack->Count(); ++i)
            look.push_back(stack->At(i));
    }
    look.insert(look.end(), {vm->GetCurrentLocalPage(), static_cast<std::int32_t>(vm->GetOperandStack().Count()),
                             vm->GetCodeOffset(), vm->GetPageTable().CountPages()});
}
// Shows the machine's error box, as a library reports what it refuses.
void ShowErrorBox()
{
    CJaffaVM* vm = GetCurrentVM();
    ASSERT_NE(vm, nullptr);
    vm->GetErrorMsgBox().Show("refused");
}

// Answers from argument records. Functions served by TwoWayWords as well must compute the same
// there, since the tests compare the two results; 5 and 6 are served here only, and number 4,
// Broken, falls to the default.
CHLLValue* TwoWayDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments)
{
    ++g_entryCalls;
    const CHLLArgs a(arguments);
    switch (function) {
    case 0: // int Mix(int, float, bool)
        // The cast drops the fraction: 4, 2.5 and true give 40 + 2 + 1 = 43.
        result->SetInt(a[0].GetInt() * 10 + static_cast<std::int32_t>(a[1].GetFloat()) + (a[2].GetBool() ? 1 : 0));
        break;
    case 1: // float Half(float)
        result->SetFloat(a[0].GetFloat() / 2.0f);
        break;
    case 2: // bool Positive(int)
        result->SetBool(a[0].GetInt() > 0);
        break;
    case 3: // void Store(int)
        g_stored = a[0].GetInt();
        result->SetVoid();
        break;
    case 5: // int Typed(param)
    case 6: // int Referred(ref int)
        result->SetInt(a[0].GetInt() + 1);
        break;
    case 7: // int Look(int)
        LookAtTheMachine();
        result->SetInt(a[0].GetInt() + 1);
        break;
    case 8: // void Refuse(int)
        ShowErrorBox();
        result->SetVoid();
        break;
    default: // int Broken(int)
        result->SetInvalid();
        break;
    }
    return result;
}

// Bound to its function's number.
std::int32_t TwoWayWords(const void* bound, const std::int32_t* words, std::int32_t& result)
{
    ++g_wordCalls;
    // The pointer leads to an element of kTwoWayNumbers, which is how one function can serve the
    // whole library.
    switch (*static_cast<const std::size_t*>(bound)) {
    case 0:
        // Words arrive unconverted: a float is its bits in an integer and has to go through
        // AsFloat, and a bool is true when it is not 0.
        result = words[0] * 10 + static_cast<std::int32_t>(ops::AsFloat(words[1])) + (words[2] != 0 ? 1 : 0);
        return typecode::Int;
    case 1:
        result = ops::FromFloat(ops::AsFloat(words[0]) / 2.0f);
        return typecode::Float;
    case 2:
        result = words[0] > 0 ? 1 : 0;
        return typecode::Bool;
    case 3:
        g_stored = words[0];
        return typecode::Slot;
    case 7:
        LookAtTheMachine();
        result = words[0] + 1;
        return typecode::Int;
    case 8:
        ShowErrorBox();
        return typecode::Slot;
    default:
        return typecode::None;
    }
}

// Serves every function: the machine itself keeps the word entry to plain
// declarations.
constexpr std::size_t kTwoWayNumbers[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
// Gives the address of an array element, which stays valid because the array is static. The number
// is used as an index unchecked, so a tenth function in kTwoWayDeclarations needs another element
// in the array.
SHLLWordCall TwoWayLookup(std::size_t number, const SLibraryFunction&)
{
    return {TwoWayWords, &kTwoWayNumbers[number]};
}

constexpr const char kTwoWay[] = "VSFile";
// The order fixes the numbers that both entries switch on, from Mix as 0 to Refuse as 8.
constexpr const char kTwoWayDeclarations[] = R"("system", "VSFile" { int Mix(int, float, bool), float Half(float),
    bool Positive(int), void Store(int), int Broken(int), int Typed(param), int Referred(ref int), int Look(int),
    void Refuse(int) })";

// Every call gives the same globals, stack and reports through either
// entry, and the word entry answers exactly the calls whose arguments are
// all declared plain words, unless a profile runs.
TEST(JaffaVMWordEntry, CallsThroughEitherEntryAgree)
{
    struct SCase {
        const char* code;
        // Calls the word entry answers.
        int wordCalls;
    };
    // The checks after the loop pick entries 0, 5 and 6 by index, so new cases belong at the end.
    const SCase cases[] = {
        {R"(PUSHGLOBALPAGE PUSH 0 PUSH 4 F_PUSH 2.5 PUSH 1 CALLHLL "VSFile" "Mix" int ASSIGN POP)", 1},
        {R"(PUSHGLOBALPAGE PUSH 1 F_PUSH 5.0 CALLHLL "VSFile" "Half" float F_ASSIGN POP)", 1},
        {R"(PUSHGLOBALPAGE PUSH 0 PUSH -3 CALLHLL "VSFile" "Positive" bool ASSIGN POP)", 1},
        {R"(PUSHGLOBALPAGE PUSH 0 PUSH 8 CALLHLL "VSFile" "Positive" bool ASSIGN POP)", 1},
        {R"(PUSH 77 CALLHLL "VSFile" "Store" void)", 1},
        {R"(PUSH 1 CALLHLL "VSFile" "Broken" int)", 1},
        {R"(PUSH 1 CALLHLL "VSFile" "Mix" int)", 0}, // too few words: refused before either entry
        {R"(PUSHGLOBALPAGE PUSH 0 PUSH 6 CALLHLL "VSFile" "Typed" int ASSIGN POP)", 0},
        {R"(PUSHGLOBALPAGE PUSH 0 PUSHGLOBALPAGE PUSH 0 CALLHLL "VSFile" "Referred" int ASSIGN POP)", 0},
        // Each call leaves a word: the stack outgrows its first cells
        // between calls.
        {R"(again: PUSH 1 CALLHLL "VSFile" "Positive" bool
                   PUSHGLOBALPAGE PUSH 0 INC PUSHGLOBALPAGE PUSH 0 REF PUSH 17000 LT JUMP_IF_NONZERO again)",
         16995},
    };
    // All that a call can leave behind for the script or the player; the two entries must agree on
    // every field.
    struct SOutcome {
        std::vector<std::string> reports;
        unsigned stackWords;
        std::int32_t global;
        std::int32_t floatBits;
        std::int32_t stored;
        bool operator==(const SOutcome&) const = default;
    };
    const auto run = [](const char* code, bool words, bool profiled, int& wordCalls, int& entryCalls) {
        // The entry is registered first, since word entries attach to the entry that is in place
        // and a later registration would drop them.
        EXPECT_TRUE(hllbinder::RegisterHLLLibrary(kTwoWay, TwoWayDispatch));
        if (words) {
            EXPECT_TRUE(hllbinder::RegisterHLLWordEntries(kTwoWay, TwoWayLookup));
        }
        // The global starts at 5, so the looping case makes 17000 - 5 = 16995 calls before its
        // comparison fails. The 99 counts as a word too: the case with too few words has two on
        // the stack where Mix needs three.
        const std::string whole = std::string("main: PUSH 99 PUSHGLOBALPAGE PUSH 0 PUSH 5 ASSIGN POP ") + code +
                                  R"( CALLHLL "system" "Peek" void RETURN)";
        SProgram program;
        program.code = whole;
        program.tables = "globals { int value, float half }";
        program.libraries = kTwoWayDeclarations;
        // Cleared for every run, as the counts handed back are meant to cover one run only.
        g_wordCalls = g_entryCalls = 0;
        g_stored = 0;
        SOutcome outcome;
        {
            // The machine lives in its own block, so it is gone before the library it calls is
            // unregistered.
            CMachine machine(Program(program));
            EXPECT_TRUE(machine.Initialize());
            if (profiled)
                machine.VM().GetProfiler().StartProfile(false);
            machine.VM().RunUntilMessagePump();
            outcome = {machine.Reports(), machine.VM().GetOperandStack().Count(), machine.Global(0),
                       vmtest::Bits(machine.GlobalFloat(1)), g_stored};
        }
        wordCalls = g_wordCalls;
        entryCalls = g_entryCalls;
        hllbinder::RegisterHLLLibrary(kTwoWay, nullptr);
        return outcome;
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.code);
        int wordCalls = 0;
        int entryCalls = 0;
        // The run without word entries gives the reference that the other two are held against.
        const SOutcome throughEntry = run(c.code, false, false, wordCalls, entryCalls);
        EXPECT_EQ(wordCalls, 0);
        const SOutcome throughWords = run(c.code, true, false, wordCalls, entryCalls);
        EXPECT_EQ(throughWords, throughEntry);
        EXPECT_EQ(wordCalls, c.wordCalls);
        const SOutcome profiled = run(c.code, true, true, wordCalls, entryCalls);
        EXPECT_EQ(profiled, throughEntry);
        EXPECT_EQ(wordCalls, 0) << "a profile counts the call through the entry";
    }
    // What the table's calls answered, once.
    int wordCalls = 0;
    int entryCalls = 0;
    EXPECT_EQ(run(cases[0].code, true, false, wordCalls, entryCalls).global, 43);
    EXPECT_EQ(run(cases[5].code, true, false, wordCalls, entryCalls).reports,
              std::vector<std::string>{Cp932("【 CALLHLL 】命令\nHLL関数【 Broken 】呼び出しに失敗しました")});
    EXPECT_EQ(run(cases[6].code, true, false, wordCalls, entryCalls).reports,
              std::vector<std::string>{Cp932("スタックが枯渇：命令コード【 CALLHLL 】")});
}

// Native code inside a call through the word entry sees the machine as
// through the entry: the call stacks (also while the frames of fresh plain
// calls are the dispatch loop's own), the operand stack without the
// arguments, the place of the call, which a skipped report is remembered
// by, and the pages. A report it shows stops the script when the player
// says stop, and lets it go on otherwise.
TEST(JaffaVMWordEntry, NativeCodeInsideTheCallSeesTheMachineAsThroughTheEntry)
{
    SProgram program;
    // The 50 stays below the argument of the first Look, so the depth seen inside has something to
    // count. The call to inner with 2 covers a look from a deeper frame, and its last Look gives 2
    // + 1 = 3 as the value returned to main.
    program.code = R"(main:
            PUSH 50 PUSH 7 CALLHLL "VSFile" "Look" int POP
            PUSHGLOBALPAGE PUSH 0 PUSH 2 CALLFUNC "inner" ASSIGN POP
            PUSH 1 CALLHLL "VSFile" "Refuse" void
            PUSHGLOBALPAGE PUSH 1 PUSH 1 ASSIGN POP
            PUSH 1 CALLHLL "VSFile" "Refuse" void
            PUSHGLOBALPAGE PUSH 1 PUSH 2 ASSIGN POP
            CALLHLL "system" "Peek" void
        inner:
            PUSHLOCALPAGE PUSH 0 REF CALLHLL "VSFile" "Look" int POP
            PUSHLOCALPAGE PUSH 0 REF CALLHLL "VSFile" "Look" int RETURN)";
    program.functions = R"("inner" int (int n) at inner,)";
    program.tables = "globals { int value, int after }";
    program.libraries = kTwoWayDeclarations;
    struct SOutcome {
        std::vector<std::vector<std::int32_t>> looks;
        std::vector<std::string> reports;
        std::int32_t value;
        std::int32_t after;
        bool operator==(const SOutcome&) const = default;
    };
    const auto run = [&](bool words, bool profiled) {
        EXPECT_TRUE(hllbinder::RegisterHLLLibrary(kTwoWay, TwoWayDispatch));
        if (words) {
            EXPECT_TRUE(hllbinder::RegisterHLLWordEntries(kTwoWay, TwoWayLookup));
        }
        // Reset at the start of a run and not at its end, so a check of g_wordCalls speaks of the
        // run just before it.
        g_looks.clear();
        g_wordCalls = 0;
        SOutcome outcome;
        {
            CMachine machine(Program(program));
            EXPECT_TRUE(machine.Initialize());
            if (profiled)
                machine.VM().GetProfiler().StartProfile(false);
            // The first report is continued, the second stopped.
            platform::CHeadlessUi::Instance().QueueDialogActions(
                {{platform::CHeadlessUi::SAction::EKind::Click, usernotice::CVMErrorDialog::kContinueId}});
            machine.VM().RunUntilMessagePump();
            outcome = {g_looks, machine.Reports(), machine.Global(0), machine.Global(1)};
        }
        hllbinder::RegisterHLLLibrary(kTwoWay, nullptr);
        return outcome;
    };
    const SOutcome throughEntry = run(false, false);
    EXPECT_EQ(g_wordCalls, 0);
    EXPECT_EQ(run(true, false), throughEntry);
    // Three calls to Look and two to Refuse.
    EXPECT_EQ(g_wordCalls, 5);
    EXPECT_EQ(run(true, true), throughEntry);
    EXPECT_EQ(throughEntry.looks.size(), 3u);
    EXPECT_EQ(throughEntry.reports, (std::vector<std::string>{"refused", "refused"}));
    EXPECT_EQ(throughEntry.value, 3);
    // The assignment of 1 follows the report that was continued; the assignment of 2 follows the
    // one that was stopped and is not reached.
    EXPECT_EQ(throughEntry.after, 1) << "the script stops after the second report";
}

// Registering another entry takes the word entry away with the old one.
TEST(JaffaVMWordEntry, BelongsToTheEntryItWasRegisteredBeside)
{
    SLibraryFunction declared;
    // A single int is a plain word, so the declaration itself gives no reason to refuse the word
    // entry.
    declared.argumentTypes = {typecode::Int};
    ASSERT_TRUE(hllbinder::RegisterHLLLibrary(kTwoWay, TwoWayDispatch));
    ASSERT_TRUE(hllbinder::RegisterHLLWordEntries(kTwoWay, TwoWayLookup));
    EXPECT_EQ(hllbinder::FindHLLWordEntry(TwoWayDispatch, 3, declared), (SHLLWordCall{TwoWayWords, &kTwoWayNumbers[3]}));
    // The search goes by the entry function, so another entry finds nothing even while the library
    // has word entries.
    EXPECT_FALSE(hllbinder::FindHLLWordEntry(ProbeDispatch, 3, declared));
    ASSERT_TRUE(hllbinder::RegisterHLLLibrary(kTwoWay, ProbeDispatch));
    EXPECT_FALSE(hllbinder::FindHLLWordEntry(ProbeDispatch, 3, declared));
    ASSERT_TRUE(hllbinder::RegisterHLLLibrary(kTwoWay, TwoWayDispatch));
    // Putting the first entry back does not bring its word entry back; that has to be registered
    // again.
    EXPECT_FALSE(hllbinder::FindHLLWordEntry(TwoWayDispatch, 3, declared));
    // Word entries need a library the binder knows; an unknown name is refused.
    EXPECT_FALSE(hllbinder::RegisterHLLWordEntries("NoSuchLibrary", TwoWayLookup));
    hllbinder::RegisterHLLLibrary(kTwoWay, nullptr);
}

} // namespace

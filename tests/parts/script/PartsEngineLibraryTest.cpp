/*
 * Checks that the function table, the script declarations made from it, the binder and the two
 * ways of calling a row agree with each other. Some tests only compare declarations with rows;
 * others call the rows on a live parts frame, through the ordinary entry with typed arguments or
 * through the word entry with bare 32-bit words. The engine and the library registration are
 * shared by the whole process. Tests that bind or run a script therefore register the library
 * first and unregister it at the end, and the checks of calls without an engine need the frames
 * gone.
 */
#include "parts/script/PartsEngineLibrary.h"

#include "foundation/formatter/FormatString.h"
#include "parts/core/GUIEngine.h"
#include "platform/Headless.h"
#include "tests/parts/script/PartsScriptFixture.h"
#include "tests/support/AinFixture.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"
#include "tools/ainasm/Assembler.h"
#include "tools/ainasm/LibraryCatalogue.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/AinLoader.h"
#include "vm/tarnvm/VMMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using partsengine::kPartsFunctions;
using testsupport::CLibraryCaller;

TEST(PartsEngineLibrary, NumbersPastTheTableGiveTheInvalidResultAndTouchNothing)
{
    CLibraryCaller caller(partsengine::PartsEngineDispatch);
    const std::int32_t variable = caller.NewInt(7);
    // 804 is the first number past the last row, and 0xFFFFFFFF would turn into -1 if it were
    // compared as a signed int. The variable is passed by reference so that a stray write would
    // show as something other than 7.
    for (const unsigned function : {804u, 0xFFFFFFFFu, 100000u}) {
        EXPECT_EQ(caller.Call(function, {caller.RefInt(variable), CLibraryCaller::Int(3)}), CLibraryCaller::SResult::Invalid())
            << function;
        EXPECT_EQ(caller.IntOf(variable), 7);
    }
}

// The assembler declares the library from the rows, and every declaration
// it makes is one the binder accepts.
TEST(PartsEngineLibrary, TheCatalogueDeclaresEveryRowAsTheBinderExpectsIt)
{
    const char* catalogue = ainasm::FindLibraryCatalogue("PartsEngine");
    ASSERT_NE(catalogue, nullptr);
    ainasm::SAinImage image;
    ainasm::CAssembler assembler;
    ASSERT_TRUE(assembler.Assemble(R"(libraries { "PartsEngine" })", image)) << assembler.Error();
    const auto& functions = image.program.libraries.at(0).functions;
    // The sizes have to match before the loop, because it uses one index for both the declarations
    // and the rows.
    ASSERT_EQ(functions.size(), std::size_t(partsengine::kPartsFunctionCount));
    for (std::size_t i = 0; i < functions.size(); ++i) {
        EXPECT_EQ(functions[i].name, kPartsFunctions[i].name);
        // A row holds one letter for each argument, so the length of its string is the argument
        // count. Row 76, taking an int and two floats, has three letters.
        EXPECT_EQ(functions[i].argumentTypes.size(), std::string_view(kPartsFunctions[i].arguments).size()) << i;
        EXPECT_TRUE(partsengine::MatchesPartsDeclaration(i, functions[i])) << functions[i].name;
    }
    // A few rows read back as their families state them.
    EXPECT_EQ(functions[12].argumentTypes,
              (std::vector<std::int32_t>{10, 10, 47, 11, 11}));
    EXPECT_EQ(functions[4].argumentTypes, (std::vector<std::int32_t>{tarnvm::typecode::RefArray, 10}));
    EXPECT_EQ(functions[86].argumentTypes.size(), 10u);
    EXPECT_EQ(functions[19].returnType, tarnvm::typecode::String);
    // A number past the table matches nothing, even when the declaration given is a genuine one
    // from row 0.
    EXPECT_FALSE(partsengine::MatchesPartsDeclaration(804, functions[0]));
}

// Turns a row's letters into arguments that can really be passed, and its result kind into the
// type code a call reports, so that one loop can call the whole table. The widget fixture is the
// base because it registers the widget views as well.
class PartsEngineTable : public partsscripttest::WidgetScriptTest {
protected:
    using Result = partsscripttest::Result;
    // The row's arguments: zeros, empty strings, and fresh variables and
    // arrays for its references; the first int is the part number given.
    std::vector<tarnvm::CHLLArg> ArgumentsOf(const partsengine::SPartsFunction& row, int part)
    {
        std::vector<tarnvm::CHLLArg> arguments;
        bool numbered = false;
        for (const char* kind = row.arguments; *kind != '\0'; ++kind) {
            switch (*kind) {
            // The comma makes the flag change only after the argument is pushed, so the first int
            // gets the part number and later ones 0. For part 2076, row 76 gives 2076, 0.0, 0.0.
            case 'i': arguments.push_back(I(numbered ? 0 : part)), numbered = true; break;
            case 'f': arguments.push_back(F(0.0f)); break;
            case 's': arguments.push_back(S("")); break;
            case 'b': arguments.push_back(B(false)); break;
            case 'I': arguments.push_back(m_caller.RefInt(m_caller.NewInt(0))); break;
            case 'F': arguments.push_back(m_caller.RefFloat(m_caller.NewFloat(0.0f))); break;
            case 'S': arguments.push_back(m_caller.RefString(m_caller.NewString(""))); break;
            case 'B': arguments.push_back(m_caller.RefBool(m_caller.NewBool(false))); break;
            case 'a': arguments.push_back(m_caller.RefArray(m_caller.NewArray(tarnvm::typecode::Int))); break;
            default: ADD_FAILURE() << row.name << ": argument kind " << *kind;
            }
        }
        return arguments;
    }
    static std::int32_t TypeOf(partsengine::EPartsResult kind)
    {
        using R = partsengine::EPartsResult;
        // The codes are read from sample results of the caller itself, so the comparison follows
        // whatever codes the caller uses.
        switch (kind) {
        case R::Void: return Result::Void().type;
        case R::Int: return Result::Int(0).type;
        case R::Float: return Result::Float(0.0f).type;
        case R::String: return Result::Text("").type;
        case R::Bool: return Result::Bool(false).type;
        }
        return -1;
    }
};

// Every number below 804 has a handler, and each answers its row's kind on
// part 0 and on a number no part has yet.
TEST_F(PartsEngineTable, EveryRowAnswersItsKindOnPartZeroAndOnAFreshNumber)
{
    for (int number = 0; number < partsengine::kPartsFunctionCount; ++number) {
        const partsengine::SPartsFunction& row = kPartsFunctions[number];
        ASSERT_EQ(row.number, number);
        ASSERT_NE(partsengine::GetPartsHandler(unsigned(number)), nullptr) << row.name;
        // All rows run on one frame, so each gets a number of its own, from 2000 for row 0 to 2803
        // for row 803. With a shared number, only the first row to use it would meet a fresh part.
        for (const int part : {0, 2000 + number}) {
            const partsscripttest::Result result = Call(unsigned(number), ArgumentsOf(row, part));
            EXPECT_EQ(result.type, TypeOf(row.result)) << number << " " << row.name << " on part " << part;
        }
    }
}

// Loads small scripts against the registered library and judges the binding by the message boxes
// that the headless platform records instead of showing.
class PartsEngineBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::CHeadlessUi::Instance().Reset();
        ASSERT_TRUE(partsengine::RegisterHLLLibrary());
    }
    void TearDown() override { hllbinder::RegisterHLLLibrary("PartsEngine", nullptr); }

    // Loads a script declaring the library with the catalogue's text, one
    // declaration replaced; the texts of the boxes shown.
    std::vector<std::string> Bind(const std::string& from, const std::string& to)
    {
        std::string declarations = ainasm::FindLibraryCatalogue("PartsEngine");
        if (!from.empty()) {
            const std::size_t at = declarations.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            declarations.replace(at, from.size(), to);
        }
        tarnvm::CAinFile file;
        // The binder has to be in place before Load, because the declarations are checked while
        // the file is loaded.
        file.SetLibraryBinder(hllbinder::BindHLLLibraries);
        const auto bytes = testsupport::AssembleAin(
            "version 12 code { main: RETURN } functions { \"main\" void () at main } libraries { \"PartsEngine\" " +
            declarations + " }");
        tarnvm::CAinLoader loader(file, "test.ain");
        loader.Load(bytes.data(), bytes.size());
        std::vector<std::string> texts;
        // Boxes pile up until the next Reset, so a caller that expects an exact count has to reset
        // before calling Bind again.
        for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(PartsEngineBinding, ADeclarationThatDisagreesWithItsRowIsABindingFailure)
{
    // The unchanged catalogue binds without a box, so a box in the cases below comes from the one
    // declaration replaced.
    EXPECT_TRUE(Bind("", "").empty());
    const struct {
        const char* to;
    } cases[] = {
        {"void SetPartsPos(int, float)"},
        {"int SetPartsPos(int, float, float)"},
        {"void SetPartsPos(int, float, float, int)"},
        {"void SetPartsPos(int, ref float, float)"},
    };
    // Each case departs from the row in one way: an argument too few, another result type, an
    // argument too many, or a reference where a value belongs.
    for (const auto& c : cases) {
        platform::CHeadlessUi::Instance().Reset();
        const auto boxes = Bind("void SetPartsPos(int, float, float)", c.to);
        ASSERT_EQ(boxes.size(), 1u) << c.to;
        EXPECT_NE(boxes[0].find("PartsEngine.SetPartsPos()\n"), std::string::npos) << c.to;
        EXPECT_EQ(boxes[0].find("PartsEngine.GetPartsX()"), std::string::npos) << "only the disagreeing one";
    }
    // Plain values are converted by the readers, and an enum result is an
    // int.
    platform::CHeadlessUi::Instance().Reset();
    EXPECT_TRUE(Bind("void SetPartsPos(int, float, float)", "void SetPartsPos(bool, int, string)").empty());
    EXPECT_TRUE(Bind("int GetPartsZ(int)", "type(92) GetPartsZ(int)").empty());
}

// The script's declarations of the library, as the assembler makes them.
std::vector<tarnvm::SLibraryFunction> CatalogueDeclarations()
{
    ainasm::SAinImage image;
    ainasm::CAssembler assembler;
    EXPECT_TRUE(assembler.Assemble(R"(libraries { "PartsEngine" })", image)) << assembler.Error();
    return image.program.libraries.at(0).functions;
}

// The word entry serves declarations of exactly the plain types its rows
// name, and nothing that the entry alone can read.
TEST(PartsEngineWordEntry, ServesOnlyDeclarationsOfItsRowsPlainTypes)
{
    const auto declarations = CatalogueDeclarations();
    ASSERT_EQ(declarations.size(), std::size_t(partsengine::kPartsFunctionCount));
    // The name is left empty, since the row is chosen by number and only the types are under test
    // here.
    const auto declared = [](std::int32_t result, std::vector<std::int32_t> arguments) {
        tarnvm::SLibraryFunction function;
        function.returnType = result;
        function.argumentTypes = std::move(arguments);
        return function;
    };
    using namespace tarnvm::typecode;
    const struct {
        std::size_t number;
        tarnvm::SLibraryFunction declaration;
        bool served;
    } cases[] = {
        {76, declared(Slot, {Int, Float, Float}), true},              // SetPartsPos
        {12, declared(Slot, {Int, Int, Bool, Float, Float}), true},   // UpdateParts
        {2, declared(Bool, {Int}), true},                             // ExistsParts
        {76, declared(Slot, {Int, Int, Int}), false},                 // converted by the readers
        {76, declared(Slot, {Enum, Float, Float}), false},
        {76, declared(Slot, {String, Float, Float}), false},
        {76, declared(Slot, {Int, Float}), false},                    // refused by the binder too
        {19, declarations[19], false},                                // a string result
        {4, declarations[4], false},                                  // an array argument
        {804, declared(Slot, {}), false},
    };
    // The word entry is stricter than the binder. Words carry no type, so nothing can convert
    // them: the int 1 and the float 1.0 have different bits, and a declaration of row 76 with
    // three ints has to go through the ordinary entry.
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<bool>(partsengine::FindPartsWordEntry(c.number, c.declaration)), c.served) << c.number;
    }
}

// Every row the word entry serves, called in order on one engine through
// the entry and on a second, like it, through the word entry: the answers
// agree, getters included, which read back what the setters before them
// did.
TEST(PartsEngineWordEntry, EveryServedRowAnswersAsThroughTheEntry)
{
    const auto declarations = CatalogueDeclarations();
    ASSERT_EQ(declarations.size(), std::size_t(partsengine::kPartsFunctionCount));
    int served = 0;
    const auto runAll = [&](bool words) {
        testsupport::CPartsFrameFixture::SOptions options;
        options.width = 640;
        options.height = 480;
        options.widgets = true;
        // Each run builds its own frame and drops it on return, so both start from the same state
        // and what one run's setters did cannot reach the other.
        testsupport::CPartsFrameFixture frame(options);
        EXPECT_TRUE(frame.IsStarted());
        CLibraryCaller caller(partsengine::PartsEngineDispatch);
        // Row number, result type, result word.
        std::vector<std::tuple<std::size_t, std::int32_t, std::int32_t>> answers;
        // The lambda runs twice and shares this counter, so without the reset the count would be
        // doubled.
        served = 0;
        for (std::size_t number = 0; number < declarations.size(); ++number) {
            const tarnvm::SHLLWordCall wordCall = partsengine::FindPartsWordEntry(number, declarations[number]);
            if (!wordCall)
                continue;
            ++served;
            // The part number first, small counts and states after it.
            std::vector<std::int32_t> argumentWords;
            std::vector<tarnvm::CHLLArg> records;
            for (const char* kind = kPartsFunctions[number].arguments; *kind != '\0'; ++kind) {
                // The first argument is still missing when the list is empty, which is how it
                // becomes part 3. Row 12 gets 3, 1, true, 1.5, 1.5.
                const tarnvm::CHLLArg record = *kind == 'f'   ? CLibraryCaller::Float(1.5f)
                                               : *kind == 'b' ? CLibraryCaller::Bool(true)
                                               : CLibraryCaller::Int(records.empty() ? 3 : 1);
                records.push_back(record);
                argumentWords.push_back(record.value);
            }
            if (words) {
                // The odd starting value exposes an entry that reports a result but never writes
                // it. For a void row the value means nothing, so 0 is stored in its place to match
                // the other run.
                std::int32_t value = -77;
                const std::int32_t type = wordCall.entry(wordCall.bound, argumentWords.data(), value);
                answers.emplace_back(number, type, type == tarnvm::typecode::Slot ? 0 : value);
            } else {
                const CLibraryCaller::SResult result = caller.Call(unsigned(number), records);
                answers.emplace_back(number, result.type, result.value);
            }
        }
        return answers;
    };
    const auto throughEntry = runAll(false);
    const auto throughWords = runAll(true);
    // Both runs pick their rows with the same lookup, so equal lengths mean that equal indices
    // hold the same row.
    ASSERT_EQ(throughWords.size(), throughEntry.size());
    for (std::size_t i = 0; i < throughEntry.size(); ++i)
        EXPECT_EQ(throughWords[i], throughEntry[i]) << kPartsFunctions[std::get<0>(throughEntry[i])].name;
    // Guards against an empty success: if the lookup served few or no rows, the comparison above
    // would pass with little compared.
    EXPECT_GT(served, 500);
    // Without an engine the word entry gives the invalid result, as the
    // entry does.
    std::int32_t value = 0;
    const std::int32_t position[] = {3, 0, 0};
    const tarnvm::SHLLWordCall setPosition = partsengine::FindPartsWordEntry(76, declarations[76]);
    ASSERT_TRUE(setPosition);
    // Both frames ended with their runs, so no engine is left. The lookup still finds the entry,
    // and only calling it gives the invalid type.
    EXPECT_EQ(setPosition.entry(setPosition.bound, position, value), tarnvm::typecode::None);
}

TEST(PartsEngineLibrary, ACallWhileNoPartsEngineExistsIsReportedByTheMachineAsAFailedCall)
{
    ASSERT_TRUE(partsengine::RegisterHLLLibrary());
    ASSERT_EQ(partsengine::GetGUIEngine(), nullptr);
    // Having a handler for row 569 while the engine is absent separates the two causes: the
    // failure below comes from the missing engine, not from an empty row.
    ASSERT_NE(partsengine::GetPartsHandler(569), nullptr);
    testsupport::SScriptProgram program;
    program.code = R"(main:
        PUSH 5 PUSH 100 PUSH 40 CALLHLL "PartsEngine" "SetPanelSize" void
        CALLHLL "system" "Peek" void
    )";
    program.libraries = R"("system", "PartsEngine")";
    testsupport::CScriptMachine machine(testsupport::ScriptProgram(program));
    ASSERT_TRUE(machine.Initialize());
    machine.VM().RunUntilMessagePump();
    const auto reports = machine.Reports();
    ASSERT_FALSE(reports.empty());
    // The expected text is built from the machine's own message format and the function name, so
    // rewording the message does not break the test. Only the first report is compared, which is
    // why the list must not be empty.
    EXPECT_NE(reports[0].find(FormatString(tarnvm::msg::kHllCallFailed, "SetPanelSize")), std::string::npos)
        << reports[0];
    hllbinder::RegisterHLLLibrary("PartsEngine", nullptr);
}

} // namespace

/*
 * Checks how a parsed call argument converts to int, float, bool and string, and which type it
 * reports. The fixture puts a call line with eleven arguments through ParseText and BuildLines,
 * and the tests pick arguments by position. Names resolve against the running machine's globals
 * and, when a debug file is passed, against the program's constants as well. Passing nullptr for
 * that file stands for running outside debug mode.
 */
#include "adventure/advengine/FunctionCallSyntax.h"
#include "adventure/advengine/FunctionSyntax.h"
#include "debug/debugfile/DebugFile.h"
#include "foundation/common/InterfaceIds.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"
#include "tools/ainasm/Assembler.h"
#include "tools/ainasm/DebugImageMaker.h"
#include "tools/ainasm/DebugWriter.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <string>

namespace {

using advengine::CFunctionSyntax;
using advengine::CValueSyntax;

constexpr std::string_view kTables = "globals { float rate, string LIMIT, int count }\n"
                                     "constants { int LIMIT = 12 }";

// A running machine with the globals rate = 2.5, LIMIT = "text" and
// count = 7, the debug information the assembler wrote for the same
// program, and the arguments of one call line.
class ScenarioValues : public testing::Test {
protected:
    // BuildLines has to follow ParseText, as it makes the call line that Argument reads. A failed
    // ASSERT in here makes GoogleTest skip the test body, so no test reads a half-built fixture.
    void SetUp() override
    {
        testsupport::SScriptProgram program;
        program.code = "main: RETURN";
        program.tables = kTables;
        const std::string text = testsupport::ScriptProgram(program);
        ainasm::SAinImage image;
        ainasm::CAssembler assembler;
        ASSERT_TRUE(assembler.Assemble(text, image)) << assembler.Error();
        const auto bytes = ainasm::CDebugWriter::WriteFile(ainasm::MakeDebugImage(image, "code.asm", text, 7));
        ASSERT_TRUE(m_debugFile.Read(bytes.data(), bytes.size()));

        m_machine = std::make_unique<testsupport::CScriptMachine>(text);
        ASSERT_TRUE(m_machine->Initialize());
        auto* globals = static_cast<tarnvm::IVMGlobal*>(m_machine->VM().QueryInterface(IID_IVMGlobal));
        // Set takes the address of a 32-bit value, so the float goes in as its bit pattern;
        // converting 2.5f to int would store 2. The indices 0, 1 and 2 below follow the order of
        // declaration in kTables.
        const std::int32_t rate = std::bit_cast<std::int32_t>(2.5f);
        const std::int32_t count = 7;
        globals->Set(0, &rate);
        globals->Set(1, "text");
        globals->Set(2, &count);

        // Argument numbers count from 0 and the empty slot counts too: LIMIT is 4, the gap after
        // it 5, 4294967297 is 6, -count is 8 and nothing is 10. Inserting an argument shifts those
        // behind it, and the tests use the numbers directly.
        ASSERT_TRUE(m_function.ParseText("void f() { f(-2.7, true, -true, rate, LIMIT, , 4294967297, 3000000000.5, -count, "
                                         "\"s\", nothing); }\n",
                                         "f"));
        advengine::CToken errorToken;
        std::string error;
        ASSERT_TRUE(m_function.BuildLines(errorToken, error)) << error;
    }

    const CValueSyntax& Argument(int n) const { return m_function.GetCallLine(0)->GetArguments()[n]; }
    const advengine::CCharMap& Map() const { return m_function.GetCharMap(); }

    debugfile::CDebugFile m_debugFile;
    std::unique_ptr<testsupport::CScriptMachine> m_machine;
    CFunctionSyntax m_function;
};

TEST_F(ScenarioValues, ConvertLiteralsAndVariables)
{
    int number = 99;
    float real = 9.0f;
    bool truth = false;
    std::string text;
    // The fraction is cut towards zero: -2.7 gives -2, where rounding down would give -3.
    EXPECT_TRUE(Argument(0).GetInt(number, Map(), nullptr));
    EXPECT_EQ(number, -2);
    EXPECT_TRUE(Argument(0).GetFloat(real, Map(), nullptr));
    EXPECT_FLOAT_EQ(real, -2.7f);
    EXPECT_TRUE(Argument(1).GetInt(number, Map(), nullptr));
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(Argument(2).GetInt(number, Map(), nullptr));
    EXPECT_EQ(number, -1);
    // Overwrites the -2.7 from above, so that a write by the failing call below would show.
    real = 9.0f;
    EXPECT_FALSE(Argument(1).GetFloat(real, Map(), nullptr));
    EXPECT_EQ(real, 9.0f) << "a failed conversion leaves the output";
    EXPECT_TRUE(Argument(2).GetBool(truth, Map(), nullptr));
    EXPECT_TRUE(truth) << "the sign plays no part in a bool";

    EXPECT_EQ(Argument(3).GetType(Map(), nullptr), CValueSyntax::kReal);
    EXPECT_TRUE(Argument(3).GetBool(truth, Map(), nullptr));
    EXPECT_TRUE(truth);
    EXPECT_FALSE(Argument(3).GetString(text, Map(), nullptr));
    EXPECT_TRUE(Argument(8).GetFloat(real, Map(), nullptr));
    EXPECT_EQ(real, -7.0f) << "an int global as float, with its sign";
    EXPECT_TRUE(Argument(9).GetString(text, Map(), nullptr));
    EXPECT_EQ(text, "s");
    EXPECT_FALSE(Argument(9).GetInt(number, Map(), nullptr));

    // Numbers without undefined results.
    EXPECT_TRUE(Argument(6).GetInt(number, Map(), nullptr));
    // 4294967297 is 2^32 + 1.
    EXPECT_EQ(number, 1) << "the low 32 bits";
    EXPECT_TRUE(Argument(7).GetInt(number, Map(), nullptr));
    EXPECT_EQ(number, INT_MIN) << "a real outside the int range";

    // Nothing to convert: an empty argument and an unknown name.
    number = 99;
    for (const int n : {5, 10}) {
        EXPECT_EQ(Argument(n).GetType(Map(), &m_debugFile), 0) << n;
        EXPECT_FALSE(Argument(n).GetInt(number, Map(), &m_debugFile)) << n;
        EXPECT_FALSE(Argument(n).GetString(text, Map(), &m_debugFile)) << n;
    }
    EXPECT_EQ(number, 99);
    EXPECT_TRUE(m_machine->Boxes().empty()) << "unknown names are no script error";
}

TEST_F(ScenarioValues, DebugConstantsComeBeforeGlobals)
{
    const CValueSyntax& limit = Argument(4);
    EXPECT_EQ(limit.GetType(Map(), &m_debugFile), CValueSyntax::kInteger);
    EXPECT_EQ(limit.GetType(Map(), nullptr), CValueSyntax::kString) << "outside debug mode only the global";
    std::string text;
    // The constant LIMIT is an int, so the string query still reaches the global of that name
    // although the debug file is given; the int query below gets 12 from the constant.
    EXPECT_TRUE(limit.GetString(text, Map(), &m_debugFile));
    EXPECT_EQ(text, "text");
    int number = 0;
    EXPECT_TRUE(limit.GetInt(number, Map(), &m_debugFile));
    EXPECT_EQ(number, 12);
    EXPECT_FALSE(limit.GetInt(number, Map(), nullptr));
}

} // namespace

/*
 * Drives the engine's library functions by number and compares the answers with the scene text
 * that the fixture writes. The one test walks through a session: it lists the function names of a
 * file, loads one function, queries its lines, attributes and call arguments, and drops it again.
 * The queries read the function loaded before them, so the order of the calls matters.
 */
#include "adventure/advengine/ADVEngine.h"
#include "data/obkfactory/OBKFactory.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::CLibraryCaller;
using SResult = CLibraryCaller::SResult;

// The library called as the machine calls it, in debug mode, on a function
// read from a text file of the game folder.
class ADVEngineLibrary : public testing::Test {
protected:
    // The scene file and debug mode are in place before the engine starts. The object factory is
    // created before the engine and destroyed after it.
    ADVEngineLibrary()
    {
        m_system.debugMode = true;
        m_folder.WriteHostFile("scene.txt", "void other() { }\n"
                                            "void scene() [\"bgm\", \"rain\"] {\n"
                                            "  'hello' if (Flag(\"door\") == 2) { Walk(3, on, \"x\"); }\n"
                                            "}\n");
        CreateOBKFactory();
        CreateADVEngine();
        StartADVEngine();
    }
    ~ADVEngineLibrary() override
    {
        DestroyADVEngine();
        DestroyOBKFactory();
    }

    SResult Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments = {})
    {
        return m_caller.Call(function, std::move(arguments));
    }
    static tarnvm::CHLLArg Int(int value) { return CLibraryCaller::Int(value); }
    std::string File() const { return m_folder.EnginePath("scene.txt"); }

    testsupport::CTempFolder m_folder;
    // Built from m_folder, so it has to stay declared after it.
    testsupport::CStartFolder m_start{m_folder.Engine()};
    testsupport::CFakeMainSystem m_system;
    CLibraryCaller m_caller{advengine::ADVEngineDispatch};
};

TEST_F(ADVEngineLibrary, AnswersTheLinesOfTheLoadedFunction)
{
    const std::int32_t names = m_caller.NewStringArray({"stale"});
    Call(0, {m_caller.String(File()), m_caller.RefArray(names)});
    EXPECT_EQ(m_caller.TextsOf(names), (std::vector<std::string>{"other", "scene"}));
    // No file has this name, so the names from the previous call are cleared rather than kept.
    Call(0, {m_caller.String(File() + "x"), m_caller.RefArray(names)});
    EXPECT_TRUE(m_caller.TextsOf(names).empty());

    ASSERT_EQ(Call(2, {m_caller.String(File()), m_caller.String("scene")}), SResult::Bool(true));
    EXPECT_EQ(Call(4), SResult::Bool(true));
    // The lines are the message, the if, the opening brace, the Walk call and the closing brace,
    // at indexes 0 to 4.
    EXPECT_EQ(Call(5), SResult::Int(5));
    EXPECT_EQ(Call(6, {Int(1)}), SResult::Text("if (Flag(door) == 2)"));
    EXPECT_EQ(Call(8, {Int(3)}), SResult::Int(1));
    // Index 5 is one past the last line and gets the neutral 0.
    EXPECT_EQ(Call(8, {Int(5)}), SResult::Int(0));
    EXPECT_EQ(Call(9, {Int(0)}), SResult::Text("hello"));
    EXPECT_EQ(Call(9, {Int(1)}), SResult::Text(""));
    EXPECT_EQ(Call(10, {Int(0)}), SResult::Bool(true));
    EXPECT_EQ(Call(11, {Int(3)}), SResult::Text("Walk"));
    EXPECT_EQ(Call(12, {Int(3)}), SResult::Int(0)) << "no machine, no script function";
    EXPECT_EQ(Call(17, {Int(1)}), SResult::Text("Flag"));
    EXPECT_EQ(Call(18, {Int(1)}), SResult::Text("door"));
    EXPECT_EQ(Call(19, {Int(1)}), SResult::Int(2));
    EXPECT_EQ(Call(20, {Int(1)}), SResult::Bool(true));
    EXPECT_EQ(Call(20, {Int(0)}), SResult::Bool(false));
    EXPECT_EQ(Call(21, {m_caller.String("bgm")}), SResult::Text("rain"));
    EXPECT_EQ(Call(21, {m_caller.String("none")}), SResult::Text(""));
    // 22 is not a number the library answers.
    EXPECT_EQ(Call(22), SResult::Invalid());

    // Outputs are written only when the value is found.
    const std::int32_t number = m_caller.NewInt(-1);
    const std::int32_t truth = m_caller.NewBool(false);
    const std::int32_t text = m_caller.NewString("old");
    EXPECT_EQ(Call(13, {m_caller.RefInt(number), Int(3), Int(0)}), SResult::Bool(true));
    EXPECT_EQ(m_caller.IntOf(number), 3);
    // Argument 1 is the word on, which gives no int, so the call answers false and the 3 from
    // before stays.
    EXPECT_EQ(Call(13, {m_caller.RefInt(number), Int(3), Int(1)}), SResult::Bool(false));
    EXPECT_EQ(m_caller.IntOf(number), 3);
    // The int 3 converts to a bool as true.
    EXPECT_EQ(Call(15, {m_caller.RefBool(truth), Int(3), Int(0)}), SResult::Bool(true));
    EXPECT_EQ(m_caller.IntOf(truth), 1);
    EXPECT_EQ(Call(16, {m_caller.RefString(text), Int(3), Int(2)}), SResult::Bool(true));
    EXPECT_EQ(m_caller.TextOf(text), "x");
    // Argument 0 is a number, and a number is not turned into text here.
    EXPECT_EQ(Call(16, {m_caller.RefString(text), Int(3), Int(0)}), SResult::Bool(false));
    EXPECT_EQ(m_caller.TextOf(text), "x");

    Call(3);
    EXPECT_EQ(Call(5), SResult::Int(0));
    EXPECT_EQ(Call(6, {Int(0)}), SResult::Text(""));
}

} // namespace

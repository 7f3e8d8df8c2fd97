/*
 * Checks where the engine finds a scenario function, how it reports errors and opens an editor,
 * and how it reads call arguments against the functions a script program declares. The fixture
 * tests first write archives, text files and settings into the machine's folder, then call Start,
 * and only then load functions through the engine. Results are read from the loaded function, the
 * fake system's output log, the message boxes and the recorded runs of a fake editor. The last
 * test works without the fixture, because it needs the main system to be absent.
 */
#include "adventure/advengine/ADVEngine.h"
#include "adventure/advengine/ADVEngineTexts.h"
#include "data/exfile/EXReaderCreators.h"
#include "data/mainexfile/MainEXFile.h"
#include "data/obkfactory/OBKFactory.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/formatter/FormatString.h"
#include "platform/TextCodec.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"
#include "tools/scenario/ScenarioWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using advengine::CADVEngine;
namespace texts = advengine::texts;

// The defaults and types matter to the argument tests: in f only a and r have a default, in h no
// parameter has one.
constexpr std::string_view kFunctions = R"("f" void (int a = 5, string s, bool b, float r = 1.5) at body,
    "h" void (int a, string s, bool b) at body,)";

// A running machine whose program declares f(int a = 5, string s, bool b,
// float r = 1.5) and h(int a, string s, bool b), the components the engine takes at start, and the engine.
class ADVEngine : public testing::Test {
protected:
    // The engine is created but not started, so that each test can still write its files and
    // settings before calling Start.
    ADVEngine()
    {
        testsupport::SScriptProgram program;
        program.code = "main: RETURN body: RETURN";
        program.functions = kFunctions;
        m_machine = std::make_unique<testsupport::CScriptMachine>(testsupport::ScriptProgram(program));
        // Logged searches this log, so it has to be on before the engine writes messages.
        System().hasOutputLog = true;
        CreateOBKFactory();
        CreateMainEXFile();
        CreateADVEngine();
    }
    // Takes the components down in reverse order while m_machine is still alive, since members are
    // destroyed after this body. The editor variable is removed as well, because the environment
    // outlives the test and would reach the next one.
    ~ADVEngine() override
    {
        DestroyADVEngine();
        DestroyMainEXFile();
        DestroyOBKFactory();
        ::unsetenv("MEREL_SCENARIO_EDITOR");
    }

    testsupport::CFakeMainSystem& System() { return m_machine->MainSystem(); }
    CADVEngine& Engine() { return *advengine::GetADVEngine(); }

    // The machine itself runs outside debug mode: its checks of the debug
    // information are not what these tests are about.
    void Start(bool debugMode)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. Debug mode is
        // switched on after Initialize and before the engine starts, so that only the engine sees
        // it.
        ASSERT_TRUE(m_machine->Initialize());
        System().debugMode = debugMode;
        ASSERT_TRUE(StartADVEngine());
    }
    // "codeSF.obk" of the functions in the text.
    void WriteArchive(const std::string& text, std::vector<scenariotool::SCompiledFunction> extra = {})
    {
        // The text is compiled first and the extra entries are appended as they are. This lets a
        // test pack image bytes that the compiler would not produce.
        std::vector<scenariotool::SCompiledFunction> functions;
        std::string error;
        ASSERT_TRUE(scenariotool::CompileText(text, functions, error)) << error;
        functions.insert(functions.end(), extra.begin(), extra.end());
        scenariotool::Bytes archive;
        ASSERT_TRUE(scenariotool::PackScenarioArchive(functions, archive, error)) << error;
        m_machine->Folder().WriteHostFile("codeSF.obk", std::string(archive.begin(), archive.end()));
    }
    void WriteText(const std::string& relative, const std::string& text)
    {
        // Only the part before the last slash is made as a folder: "DebugData/02_Last/SF/b.txt"
        // needs "DebugData/02_Last/SF", while "loose.txt" needs none.
        const std::size_t slash = relative.rfind('/');
        if (slash != std::string::npos)
            m_machine->Folder().MakeHostFolder(relative.substr(0, slash));
        m_machine->Folder().WriteHostFile(relative, text);
    }
    // The main EX data, from its text form (UTF-8 here).
    void SetMainEX(const std::string& utf8)
    {
        // The reader is given CP932 bytes, so the UTF-8 literals of this source are converted
        // first.
        const std::string text = platform::Utf8ToCp932(utf8);
        IEXReader* reader =
            CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        ASSERT_NE(reader, nullptr);
        GetMainEXFile()->GetMainList()->AddBack(reader);
    }
    // The first line's text, after loading by name.
    std::string LoadFirstLine(const std::string& name)
    {
        // A failed load answers the word "failed", which differs from a message line because that
        // keeps its quotes, as in "'a'".
        if (!Engine().LoadScenarioFunction(name))
            return "failed";
        return Engine().GetFunction().GetLineText(0);
    }
    const std::vector<std::string>& Log() { return System().outputLog.texts; }
    bool Logged(const std::string& text)
    {
        // Entries are compared whole, and each message is logged with a line break at its end.
        return std::find(Log().begin(), Log().end(), text + "\n") != Log().end();
    }

    std::unique_ptr<testsupport::CScriptMachine> m_machine;
};

TEST_F(ADVEngine, OutsideDebugModeReadsTheArchiveOnly)
{
    // The same function stands in the archive and in a text folder with different messages, so the
    // first line shows which source was read.
    WriteArchive("void scene() { 'from the archive' }\n");
    WriteText("DebugData/01_First/SF/scene.txt", "void scene() { 'from the text' }\n");
    WriteText("loose.txt", "void loose() { 'a' }\n");
    Start(false);
    EXPECT_EQ(LoadFirstLine("scene"), "'from the archive'");
    // Outside debug mode loading from a file answers true but reads nothing, which the line count
    // of 0 shows.
    EXPECT_TRUE(Engine().LoadScenarioFunctionFromFile(m_machine->Folder().EnginePath("loose.txt"), "loose"));
    EXPECT_EQ(Engine().GetFunction().GetLineCount(), 0);
    EXPECT_FALSE(Engine().LoadScenarioFunction("missing"));
    EXPECT_TRUE(Logged(FormatString(texts::kNotFound, "missing")));
}

TEST_F(ADVEngine, DebugModeSearchesTextThenArchiveThenListedAndLastFolders)
{
    // The entry "broken" has only eight bytes, the tag and a version of 1, and ends before the
    // sizes that an image header goes on with.
    WriteArchive("void first() { 'archive' }\nvoid second() { 'archive' }\n",
                 {{"broken", scenariotool::Bytes{'S', 'F', ' ', ' ', 1, 0, 0, 0}}});
    // This file lies in a subfolder of SF, so finding it also shows that folders are searched in
    // depth.
    WriteText("DebugData/01_First/SF/deep/a.txt", "void first() { 'first folder' }\n");
    WriteText("DebugData/02_Last/SF/b.txt",
              "void second() { 'last folder' }\nvoid third() { 'last folder' }\nvoid fourth() { 'last folder' }\n"
              "void broken() { 'last folder' }\n");
    WriteText("Scenes/c.txt", "void third() { 'listed folder' }\n");
    // The first listed folder does not exist and has to be passed over for the second to be
    // reached.
    SetMainEX("Ｅ＿シナリオファイル = [\"Missing\", \"Scenes\"]\n");
    Start(true);
    // Each name exists in its expected source and, except for fourth, also in one searched later.
    // For example, third is in Scenes and in 02_Last, and the listed folder wins.
    EXPECT_EQ(LoadFirstLine("first"), "'first folder'");
    EXPECT_EQ(LoadFirstLine("second"), "'archive'");
    EXPECT_EQ(LoadFirstLine("third"), "'listed folder'");
    EXPECT_EQ(LoadFirstLine("fourth"), "'last folder'");
    // An entry that does not read is logged, and the search goes on.
    EXPECT_EQ(LoadFirstLine("broken"), "'last folder'");
    EXPECT_TRUE(Logged(FormatString(texts::kEntryUnreadable, "broken")));

    const std::string file = m_machine->Folder().EnginePath("Scenes\\c.txt");
    EXPECT_TRUE(Engine().LoadScenarioFunctionFromFile(file, "third"));
    EXPECT_EQ(Engine().GetFunction().GetPath(), file);
    // The file has no function of this name. The failed load also discards the function loaded
    // just before, so no lines are left.
    EXPECT_FALSE(Engine().LoadScenarioFunctionFromFile(file, "first"));
    EXPECT_EQ(Engine().GetFunction().GetLineCount(), 0);
    EXPECT_TRUE(Logged(FormatString(texts::kNotFoundInFile, file.c_str(), "first")));
}

TEST_F(ADVEngine, ASyntaxErrorEndsTheSearchWithTheBoxAndTheEditor)
{
    // Stands in for the editor command and records the arguments of each run.
    testsupport::CFakeDesktopOpener editor("scenario-editor");
    ::setenv("MEREL_SCENARIO_EDITOR", "scenario-editor", 1);
    SetMainEX("Ｅ＿EmEditorPath = \"C:/Windows/Editor.exe\"\n");
    // A sound version of the function waits in the archive. The load still has to fail, because a
    // syntax error stops the search instead of moving on to the next source.
    WriteArchive("void scene() { 'fine' }\n");
    WriteText("DebugData/01_First/SF/scene.txt", "void scene() {\n  '\x82\xa0' f 1;\n}\n");
    Start(true);
    EXPECT_FALSE(Engine().LoadScenarioFunction("scene"));
    EXPECT_EQ(Engine().GetFunction().GetLineCount(), 0);

    const std::string path = m_machine->Folder().EnginePath("DebugData\\01_First\\SF\\scene.txt");
    const std::string box = FormatString(texts::kBoxHeader, path.c_str()) + FormatString(texts::kBoxFunction, "scene") +
                            FormatString(texts::kBoxError, texts::kCallNoOpen) + texts::kBoxFooter;
    EXPECT_EQ(m_machine->Boxes(), std::vector<std::string>{box});
    const auto runs = editor.WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    // The error is reported at the f of the second line. Columns count characters, not bytes: two
    // spaces, a quote, one two-byte character, a quote and a space put f at column 7.
    EXPECT_EQ(runs[0], (std::vector<std::string>{"/l", "2", "/cl", "7",
                                                 m_machine->Folder().HostPath("DebugData/01_First/SF/scene.txt")}));
}

TEST_F(ADVEngine, TheEditorOpensOnlyTextFunctionsAndOnlyWhenTheUserNamedIt)
{
    testsupport::CFakeDesktopOpener editor("scenario-editor");
    SetMainEX("a = 1\n");
    WriteArchive("void packed() { 'a' }\n");
    WriteText("DebugData/01_First/SF/text.txt", "void text() {\n 'a'\n   'b'\n}\n");
    Start(true);
    ASSERT_TRUE(Engine().LoadScenarioFunction("text"));
    Engine().OpenLineInEditor(1);
    // The variable is not set yet, so the call only logs that there is no editor.
    EXPECT_TRUE(Logged(texts::kNoEditor)) << "without the setting";
    ::setenv("MEREL_SCENARIO_EDITOR", (editor.Folder() + "/scenario-editor").c_str(), 1);
    Engine().OpenLineInEditor(1);
    Engine().OpenLineInEditor(7);
    ASSERT_TRUE(Engine().LoadScenarioFunction("packed"));
    // This function came from the archive and has no text file, so no editor may start.
    Engine().OpenLineInEditor(0);
    // Asks for three runs although two are expected, so that a wrong third one gets time to show
    // up.
    auto runs = editor.WaitForRuns(3, 2000);
    // The runs are separate processes and may be recorded in either order.
    std::sort(runs.begin(), runs.end());
    const std::string host = m_machine->Folder().HostPath("DebugData/01_First/SF/text.txt");
    EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{"/l", "1", "/cl", "1", host},
                                                            {"/l", "3", "/cl", "4", host}}));
}

TEST_F(ADVEngine, ArgumentsFallBackToDeclaredDefaults)
{
    WriteArchive("void scene() { f(, \"text\", yes, 2); g(1); 'message' h(1, \"s\", true); f(-3.5); }\n");
    Start(false);
    ASSERT_TRUE(Engine().LoadScenarioFunction("scene"));
    // Each parameter type is one octal digit, the first parameter the highest: int 1, float 2,
    // bool 3, string 4. For f this gives 794.
    EXPECT_EQ(Engine().GetCallSignature(0), 1 * 512 + 4 * 64 + 3 * 8 + 2);
    EXPECT_EQ(Engine().GetCallSignature(1), 0) << "no script function g";
    EXPECT_EQ(Engine().GetCallSignature(2), 0) << "no call line";
    // The same rule for the three parameters of h: 1 * 64 + 4 * 8 + 3 = 99.
    EXPECT_EQ(Engine().GetCallSignature(3), 99);

    int number = -1;
    float real = 0.0f;
    bool truth = true;
    std::string text;
    EXPECT_TRUE(Engine().GetCallArgInt(number, 0, 0));
    EXPECT_EQ(number, 5) << "an empty argument takes the default";
    EXPECT_FALSE(Engine().GetCallArgFloat(real, 0, 0)) << "the default is an int";
    EXPECT_TRUE(Engine().GetCallArgString(text, 0, 1));
    EXPECT_EQ(text, "text");
    EXPECT_FALSE(Engine().GetCallArgBool(truth, 0, 2)) << "an unknown name, no default";
    // The int 2 written in the call is accepted for a float.
    EXPECT_TRUE(Engine().GetCallArgFloat(real, 0, 3));
    EXPECT_EQ(real, 2.0f);
    EXPECT_TRUE(Engine().GetCallArgFloat(real, 4, 3)) << "beyond the written arguments";
    EXPECT_EQ(real, 1.5f);
    // The written -3.5 is cut toward zero to -3.
    EXPECT_TRUE(Engine().GetCallArgInt(number, 4, 0));
    EXPECT_EQ(number, -3) << "a written argument answers, not the default";
    EXPECT_FALSE(Engine().GetCallArgString(text, 4, 0)) << "and a failed conversion has no fallback";
    EXPECT_FALSE(Engine().GetCallArgInt(number, 2, 0));
    EXPECT_FALSE(Engine().GetCallArgInt(number, 9, 0));
}

TEST(ADVEngineStart, WithoutAMainSystemLogsAndFails)
{
    // No machine and no fake system are built here, so the start finds no main system.
    CreateOBKFactory();
    CreateADVEngine();
    // With no system log to write to, the message goes to the error stream, as UTF-8 instead of
    // the CP932 of the texts.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(StartADVEngine());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(platform::Cp932ToUtf8(texts::kNoMainSystem) + "\n"), std::string::npos) << log;
    DestroyADVEngine();
    DestroyOBKFactory();
}

} // namespace

// The script debugger against merel in debug mode, with the test process as
// the debugger program (and as the editor and the variable viewer) over
// the link: the machine held by "Break.Inf" until the program lets it run,
// breakpoints from the link and from the file, conditions, steps, the call
// stack, variables and page listings.
#include "tests/host/GameProcess.h"
#include "tests/host/VirtualScreen.h"

#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using hosttest::CGameProcess;
using testsupport::CDebugLinkClient;

// "ｸﾞﾛｰﾊﾞﾙ"
constexpr const char* kGlobal = "\xb8\xde\xdb\xb0\xca\xde\xd9";

// Globals g (5 from the start), i (the loop's passes), s ("x" from the
// third pass, "y" from the sixth), bars (the calls of "Foo@Bar"). Each pass
// calls Foo@0 -> Foo@1 -> Foo@Bar and rec(2), then pumps. The file
// "reload" in the game folder makes it reset the system. Lines are found
// by their ";@" markers.
std::string DebuggerProgram()
{
    testsupport::SScriptProgram program;
    program.libraries = R"("system",
        "FileOperation" { bool ExistFile(string name), bool DeleteFile(string name) })";
    program.tables = R"(
        globals { int g, int i, string s, int bars }
    )";
    program.functions = R"(
        "Foo@0" void () at foo0,
        "Foo@1" void () at foo1,
        "Foo@Bar" void () at fooBar,
        "rec" void (int n) at rec,
    )";
    program.code = R"(
        main:
            PUSHGLOBALPAGE PUSH 0 PUSH 5 ASSIGN POP ;@init
        loop:
            PUSHGLOBALPAGE PUSH 1 INC ;@count
            ;@nocode
            PUSHGLOBALPAGE PUSH 1 REF PUSH 3 EQUALE JUMP_IF_ZERO notThree ;@three
            PUSHGLOBALPAGE PUSH 2 REF S_PUSH "x" S_ASSIGN POP
        notThree:
            PUSHGLOBALPAGE PUSH 1 REF PUSH 6 EQUALE JUMP_IF_ZERO notSix
            PUSHGLOBALPAGE PUSH 2 REF S_PUSH "y" S_ASSIGN POP
        notSix:
            CALLFUNC "Foo@0" ;@call
            PUSH 2 CALLFUNC "rec" ;@rec
            CALLHLL "system" "Peek" void ;@peek
            S_PUSH "reload" CALLHLL "FileOperation" "ExistFile" void JUMP_IF_ZERO loop
            S_PUSH "reload" CALLHLL "FileOperation" "DeleteFile" void POP
            CALLHLL "system" "Reset" void
            JUMP loop
        foo0:
            CALLFUNC "Foo@1" ;@ctor
            RETURN ;@ctorEnd
        foo1:
            CALLFUNC "Foo@Bar" ;@dtor
            RETURN ;@dtorEnd
        fooBar:
            PUSHGLOBALPAGE PUSH 3 INC ;@bar
            RETURN
        rec:
            PUSHLOCALPAGE PUSH 0 REF JUMP_IF_ZERO recDone ;@recTest
            PUSHLOCALPAGE PUSH 0 REF PUSH 1 MINUS CALLFUNC "rec" ;@recCall
        recDone:
            RETURN ;@recEnd
    )";
    return testsupport::ScriptProgram(program);
}

int Line(const std::string& text, const std::string& marker)
{
    const std::size_t at = text.find(";@" + marker + "\n");
    if (at == std::string::npos) {
        ADD_FAILURE() << marker;
        return -1;
    }
    int line = 0;
    for (std::size_t i = 0; i < at; ++i)
        line += text[i] == '\n' ? 1 : 0;
    return line;
}

struct SPosition {
    std::int32_t file = -1;
    std::int32_t line = -1;
    std::vector<testsupport::SDebugFrame> frames;
};

class ScriptDebuggerGame : public ::testing::Test {
protected:
    // Starts merel held before its first instruction, with the breakpoint
    // file's text, and connects as the debugger program.
    // launched runs once merel is started, before anything waits for it.
    void Start(const std::string& breakPoints = "", std::vector<std::string> arguments = {},
               const std::function<void()>& launched = {})
    {
        game.WriteStartIni("Game");
        game.WriteScriptWithDebug(program);
        game.WriteGameFile("Break.Inf", "");
        game.Folder().MakeHostFolder("game/DP");
        testsupport::WriteRecordingStub(game.GameHostPath("DP/DPAnalysis"));
        testsupport::WriteRecordingStub(game.GameHostPath("DP/DPVariable"));
        if (!breakPoints.empty())
            game.WriteGameFile("DP/BreakPointFile.txt", breakPoints);
        arguments.insert(arguments.begin(), {"-C=1", "-A=1"});
        ASSERT_TRUE(game.Start(arguments, environment));
        merel = static_cast<std::uint32_t>(game.GetProcessId());
        if (launched)
            launched();
        // "A" starts the program at once.
        ASSERT_EQ(testsupport::WaitForStubRuns(game.GameHostPath("DP"), 1, 60000).size(), 1u) << game.Output();
        ASSERT_TRUE(client.Connect(merel, 0x900));
        ASSERT_EQ(State(), 0) << "held before the first instruction";
        const auto info = client.Request(merel, 0x902);
        ASSERT_TRUE(info.has_value());
        const auto decoded = testsupport::DecodeDebugInfo(*info);
        ASSERT_TRUE(decoded.has_value());
        debugInfo = *decoded;
    }
    void TearDown() override
    {
        if (merel == 0)
            return;
        client.ClearReceived();
        game.Signal(SIGTERM);
        // The program is told at the end and serves its link meanwhile.
        EXPECT_TRUE(client.WaitForRecord(0x901));
        EXPECT_EQ(game.Wait(), 0);
    }

    int L(const std::string& marker) const { return Line(program, marker); }
    std::string Record(const std::string& marker, int enabled, const std::string& condition, int kind) const
    {
        return "code.asm\r\n" + std::to_string(L(marker) + 1) + "\r\n" + std::to_string(enabled) + "\r\n" +
               condition + "\r\n" + std::to_string(kind) + "\r\n";
    }

    // 0x904's answer, -1 for none.
    std::int32_t State()
    {
        client.ClearReceived();
        if (!client.Send(merel, 0x904) || client.Records().empty() || client.Records().back().message != 0x904)
            return -1;
        return static_cast<std::int32_t>(client.Records().back().wParam);
    }
    // Waits until the machine is held.
    bool WaitHeld()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            if (State() == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::optional<SPosition> Position()
    {
        client.ClearReceived();
        const auto payload = client.Request(merel, 0x906);
        if (!payload || client.Records().empty())
            return std::nullopt;
        const auto frames = testsupport::DecodeDebugFrames(*payload);
        if (!frames)
            return std::nullopt;
        return SPosition{static_cast<std::int32_t>(client.Records().back().wParam),
                         static_cast<std::int32_t>(client.Records().back().lParam), *frames};
    }
    // A run command; the messages of its answer.
    std::vector<std::uint32_t> Command(int command)
    {
        client.ClearReceived();
        EXPECT_TRUE(client.Send(merel, 0x905, static_cast<std::uint32_t>(command)));
        return client.Received();
    }
    // Runs the command and waits for the stop; the line stopped at.
    int RunTo(int command)
    {
        Command(command);
        if (!WaitHeld())
            return -2;
        const auto position = Position();
        return position ? position->line : -1;
    }
    int VariableIndex(const std::string& name) const
    {
        const auto& variables = debugInfo.files.at(0).variables;
        for (std::size_t index = 0; index < variables.size(); ++index) {
            if (variables[index].name == name && variables[index].scope == 0)
                return static_cast<int>(index);
        }
        ADD_FAILURE() << name;
        return -1;
    }
    std::optional<std::string> Describe(const std::string& name)
    {
        const auto payload = client.Request(merel, 0x909, 0, static_cast<std::uint32_t>(VariableIndex(name)));
        return payload ? testsupport::DecodeText(*payload) : std::nullopt;
    }
    std::string Int(const std::string& name, int value) const
    {
        return std::string(kGlobal) + " int " + name + " = " + std::to_string(value);
    }
    std::optional<std::vector<testsupport::SBreakPointRecord>> BreakPoints()
    {
        const auto payload = client.Request(merel, 0x903);
        return payload ? testsupport::DecodeBreakPoints(*payload) : std::nullopt;
    }
    void Toggle(const std::string& marker, std::uint32_t message = 0x907)
    {
        ASSERT_TRUE(client.Send(merel, message, 0, static_cast<std::uint32_t>(L(marker))));
    }

    std::string program = DebuggerProgram();
    // merel's environment beside the test's.
    std::vector<std::string> environment;
    CGameProcess game;
    CDebugLinkClient client;
    std::uint32_t merel = 0;
    testsupport::SDebugInfo debugInfo;
};

TEST_F(ScriptDebuggerGame, DebugInformationStateAndASecondConnect)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(debugInfo.files.size(), 1u);
    EXPECT_EQ(debugInfo.files[0].name, "code.asm");
    EXPECT_EQ(debugInfo.files[0].text, program);
    std::vector<std::string> names;
    for (const auto& function : debugInfo.functions)
        names.push_back(function.name);
    for (const char* name : {"main", "Foo@0", "Foo@1", "Foo@Bar", "rec"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_GE(VariableIndex("bars"), 0);

    // A second program's connect changes nothing: answers still come here,
    // and the live breakpoints are not read again from the file.
    Toggle("call");
    game.WriteGameFile("DP/BreakPointFile.txt", "");
    CDebugLinkClient second(merel + 100000);
    ASSERT_TRUE(second.Connect(merel, 0x900));
    EXPECT_EQ(RunTo(1), L("call"));

    // Toggled off, then left by a continue, which answers with the position
    // and the running state; a continue while running only answers.
    ASSERT_NO_FATAL_FAILURE(Toggle("call"));
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(Command(1), (std::vector<std::uint32_t>{0x906, 0x904})) << pass;
        EXPECT_EQ(client.Records().back().wParam, 1u) << pass;
    }
    // A stop by command 0; a command above 6 still answers.
    Command(0);
    ASSERT_TRUE(WaitHeld());
    EXPECT_EQ(Command(7), (std::vector<std::uint32_t>{0x906, 0x904}));
    EXPECT_EQ(client.Records().back().wParam, 0u);
}

TEST_F(ScriptDebuggerGame, BreakpointsFromTheLinkStopInTheLoop)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Command 2 without a stop by the debugger only answers.
    const auto before = Position();
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(Command(2), (std::vector<std::uint32_t>{0x906, 0x904}));
    EXPECT_EQ(client.Records().back().wParam, 0u);
    EXPECT_EQ(Position()->line, before->line);

    // Twice toggled: nothing left, in the list or the file.
    Toggle("call");
    Toggle("call");
    EXPECT_EQ(BreakPoints()->size(), 0u);
    EXPECT_EQ(game.Folder().ReadHostFile("game/DP/BreakPointFile.txt"), "");

    // A line without code stops at the line above; the list and the file
    // keep the line as given.
    Toggle("nocode");
    const auto points = BreakPoints();
    ASSERT_TRUE(points.has_value());
    ASSERT_EQ(points->size(), 1u);
    EXPECT_EQ((*points)[0].line, L("nocode"));
    EXPECT_TRUE((*points)[0].enabled);
    EXPECT_EQ(game.Folder().ReadHostFile("game/DP/BreakPointFile.txt"), Record("nocode", 1, "", 0));
    EXPECT_EQ(RunTo(1), L("count"));
    EXPECT_EQ(Describe("i"), Int("i", 0));
    // Not hit again before the machine moved on: the next stop is a pass
    // later.
    EXPECT_EQ(RunTo(1), L("count"));
    EXPECT_EQ(Describe("i"), Int("i", 1));
    EXPECT_EQ(Describe("g"), Int("g", 5));

    // Disabled, it does not stop; a breakpoint further on does.
    Toggle("nocode", 0x908);
    EXPECT_FALSE(BreakPoints()->at(0).enabled);
    Toggle("rec");
    EXPECT_EQ(RunTo(1), L("rec"));
    EXPECT_EQ(Describe("i"), Int("i", 2));
    EXPECT_EQ(RunTo(1), L("rec"));
    EXPECT_EQ(Describe("i"), Int("i", 3));
}

TEST_F(ScriptDebuggerGame, StepsAndTheCallStack)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Toggle("call");
    ASSERT_EQ(RunTo(1), L("call"));
    EXPECT_EQ(Position()->frames.size(), 1u);
    Toggle("call");

    // Into the callees, line by line (commands 4 and 3).
    EXPECT_EQ(RunTo(4), L("ctor"));
    EXPECT_EQ(RunTo(3), L("dtor"));
    EXPECT_EQ(RunTo(4), L("bar"));
    const auto deep = Position();
    ASSERT_TRUE(deep.has_value());
    std::vector<std::string> displays;
    for (const auto& frame : deep->frames)
        displays.push_back(frame.display);
    EXPECT_EQ(displays, (std::vector<std::string>{"main", "Foo::Foo", "Foo::~Foo", "Foo::Bar"}));
    EXPECT_EQ(deep->frames[1].function, "Foo@0");
    // Where each frame returns to: "main" to no line, the others after the
    // call that made them.
    EXPECT_EQ(deep->frames[0].returnLine, -1);
    EXPECT_EQ(deep->frames[1].returnLine, L("rec"));
    EXPECT_EQ(deep->frames[3].returnLine, L("dtorEnd"));

    // A frame without locals lists none.
    const auto locals = client.Request(merel, 0x90C, 0xFFFFFFFFu);
    ASSERT_TRUE(locals.has_value());
    EXPECT_EQ(client.Records().back().wParam, 0xFFFFFFFFu);
    const auto listing = testsupport::DecodeEntryListing(*locals);
    ASSERT_TRUE(listing.has_value());
    EXPECT_EQ(listing->count, 0);
    EXPECT_TRUE(listing->entries.empty());

    // Out: stops once the depth fell, after the call.
    EXPECT_EQ(RunTo(5), L("dtorEnd"));
    EXPECT_EQ(Position()->frames.size(), 3u);
    // Over a return: in the caller.
    EXPECT_EQ(RunTo(6), L("ctorEnd"));
    EXPECT_EQ(Position()->frames.size(), 2u);

    // Over a recursive call: the next line of the same frame.
    Toggle("rec");
    ASSERT_EQ(RunTo(1), L("rec"));
    Toggle("rec");
    EXPECT_EQ(RunTo(4), L("recTest"));
    EXPECT_EQ(RunTo(4), L("recCall"));
    EXPECT_EQ(Position()->frames.size(), 2u);
    EXPECT_EQ(RunTo(6), L("recEnd"));
    EXPECT_EQ(Position()->frames.size(), 2u);

    // One instruction after a stop by the debugger.
    const auto before = Position();
    Command(2);
    ASSERT_TRUE(WaitHeld());
    EXPECT_NE(Position()->frames.size(), before->frames.size()) << "the return ran";
}

TEST_F(ScriptDebuggerGame, ConditionsFromTheFile)
{
    // Kind 1 stops at the fifth pass only; the next stop is the one at
    // "peek" in the ninth. Kind 2 on s stops when its text is first not
    // empty (the fourth pass) and when it changes (the seventh).
    // Unparsable and invalid conditions never stop and hide the plain
    // breakpoints after them at their offsets.
    ASSERT_NO_FATAL_FAILURE(Start(Record("three", 1, "i == 5", 1) + Record("peek", 1, "i == 9", 1) +
                                  Record("count", 1, "s", 2) + Record("recCall", 1, "i ==", 1) +
                                  Record("recCall", 1, "", 0) + Record("ctor", 1, "nothing == 1", 1) +
                                  Record("ctor", 1, "", 0)));
    EXPECT_EQ(BreakPoints()->size(), 7u);
    const std::vector<std::pair<int, int>> stops = {
        {L("count"), 3}, {L("three"), 5}, {L("count"), 6}, {L("peek"), 9}};
    for (const auto& [line, i] : stops) {
        EXPECT_EQ(RunTo(1), line) << i;
        EXPECT_EQ(Describe("i"), Int("i", i));
    }
}

// The editor of "-H" as a program that keeps serving its link: every log
// text of merel reaches it too and merel waits until it has read it. What
// it received is looked at while it pauses.
class CServedEditor {
public:
    explicit CServedEditor(CDebugLinkClient& editor) : m_editor(editor) {}
    ~CServedEditor() { Pause(); }
    void Resume()
    {
        m_stop = false;
        m_serving = std::thread([this] {
            while (!m_stop)
                m_editor.WaitForRecord(0xFFFF, 20);
        });
    }
    CDebugLinkClient& Pause()
    {
        m_stop = true;
        if (m_serving.joinable())
            m_serving.join();
        return m_editor;
    }

private:
    CDebugLinkClient& m_editor;
    std::thread m_serving;
    std::atomic<bool> m_stop{false};
};

TEST_F(ScriptDebuggerGame, VariablesListingsAndTheEditor)
{
    CDebugLinkClient editor(static_cast<std::uint32_t>(::getpid()) + 200000);
    CDebugLinkClient viewer(static_cast<std::uint32_t>(::getpid()) + 300000);
    // Served from merel's start on, not before: no thread of ours may run
    // while the game is started.
    CServedEditor served(editor);
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%x", editor.GetNumber());
    ASSERT_NO_FATAL_FAILURE(Start("", {std::string("-H=") + hex}, [&] { served.Resume(); }));
    Toggle("bar");
    ASSERT_EQ(RunTo(1), L("bar"));

    // The log's copy: each text whole in its mapping, NUL included.
    const std::vector<std::string>& texts = served.Pause().LogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("mainsystem: machine created\n", 29)),
              texts.end());
    editor.ClearReceived();
    served.Resume();

    // 0x90A: the editor gets the line and the file's name in a mapping,
    // read while merel's send waits for it.
    EXPECT_TRUE(client.Send(merel, 0x90A, 0, 42));
    std::vector<CDebugLinkClient::SRecord> records = served.Pause().Records();
    const auto asked = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.message == 0x401; });
    ASSERT_NE(asked, records.end());
    EXPECT_EQ(asked->wParam, 42u);
    const auto name = editor.TakeAnswer();
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(std::string(name->begin(), name->end()), std::string("code.asm", 9));
    // A file that is not there asks nothing.
    editor.ClearReceived();
    served.Resume();
    ASSERT_TRUE(client.Send(merel, 0x90A, 1, 42));
    records = served.Pause().Records();
    EXPECT_TRUE(std::none_of(records.begin(), records.end(), [](const auto& r) { return r.message == 0x401; }));
    served.Resume();

    // 0x90D on the global page, global g.
    const auto global = client.Request(merel, 0x90D, 0, static_cast<std::uint32_t>(VariableIndex("g")));
    ASSERT_TRUE(global.has_value());
    const auto entry = testsupport::DecodeEntryListing(*global);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->count, 0);
    ASSERT_EQ(entry->entries.size(), 1u);
    EXPECT_EQ(entry->entries[0].name, "g");
    EXPECT_EQ(entry->entries[0].typeText, "int");
    EXPECT_EQ(entry->entries[0].value, 5);
    EXPECT_EQ(entry->entries[0].valueText, "5");
    // No variable, no answer.
    EXPECT_FALSE(client.Request(merel, 0x909, 0, 100000).has_value());

    // 0x90B opens the variable viewer, which is shown the variable's page
    // once its program connects.
    ASSERT_TRUE(client.Send(merel, 0x90B, 0, static_cast<std::uint32_t>(VariableIndex("g"))));
    ASSERT_TRUE(viewer.Connect(merel, 0x800));
    EXPECT_TRUE(viewer.WaitForRecord(0x808));
}

TEST_F(ScriptDebuggerGame, AfterAReloadOnlyANewConnectReadsTheMachine)
{
    CDebugLinkClient viewer(static_cast<std::uint32_t>(::getpid()) + 300000);
    ASSERT_NO_FATAL_FAILURE(Start(Record("count", 1, "i == 0", 1)));
    ASSERT_EQ(RunTo(1), L("count"));
    EXPECT_EQ(Describe("g"), Int("g", 5));

    // The reload ends the run: the program is let go of.
    client.ClearReceived();
    game.WriteGameFile("reload", "");
    Command(1);
    ASSERT_TRUE(client.WaitForRecord(0x901));
    ASSERT_GE(testsupport::WaitForStubRuns(game.GameHostPath("DP"), 2, 60000).size(), 2u);
    // The new machine holds before its first instruction; nothing reads it
    // before a connect.
    viewer.ClearReceived();
    EXPECT_FALSE(client.Request(merel, 0x909, 0, static_cast<std::uint32_t>(VariableIndex("g"))).has_value());
    ASSERT_TRUE(client.Send(merel, 0x90B, 0, static_cast<std::uint32_t>(VariableIndex("g"))));
    ASSERT_TRUE(viewer.Connect(merel, 0x800));
    EXPECT_FALSE(viewer.WaitForRecord(0x808, 500));

    ASSERT_TRUE(client.Connect(merel, 0x900));
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Describe("g"), Int("g", 0)) << "the new machine, before its first instruction";
    // The condition reads the new machine too.
    EXPECT_EQ(RunTo(1), L("count"));
    EXPECT_EQ(Describe("g"), Int("g", 5));
    EXPECT_EQ(Describe("i"), Int("i", 0));
    ASSERT_TRUE(client.Send(merel, 0x90B, 0, static_cast<std::uint32_t>(VariableIndex("g"))));
    ASSERT_TRUE(viewer.Connect(merel, 0x800));
    EXPECT_TRUE(viewer.WaitForRecord(0x808));
}

// The debugger asks to show a variable while it handles the game's answer
// to its own request, over which it takes 200 ms; the variable viewer, which
// has stopped reading, is sent the page meanwhile, and the game's wait for
// it lasts as long as its wait for the debugger. Only the viewer is let go
// of: the debugger answered in time.
TEST_F(ScriptDebuggerGame, AnAnswerThatCameWhileAnotherProgramWasWaitedForKeepsItsProgram)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const auto g = static_cast<std::uint32_t>(VariableIndex("g"));
    // The viewer is opened, shown the variable as it connects, and then
    // reads no more.
    ASSERT_TRUE(client.Send(merel, 0x90B, 0, g));
    CDebugLinkClient viewer(static_cast<std::uint32_t>(::getpid()) + 300000);
    ASSERT_TRUE(viewer.Connect(merel, 0x800));
    ASSERT_TRUE(viewer.WaitForRecord(0x808));

    client.SetOnRecord([&](const CDebugLinkClient::SRecord& record) {
        if (record.message != 0x904)
            return;
        EXPECT_TRUE(client.Post(merel, 0x90B, 0, g));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    EXPECT_EQ(State(), 0);
    client.SetOnRecord(nullptr);
    EXPECT_TRUE(game.WaitForOutput(hosttest::DroppedProgramLine(viewer.GetNumber()))) << game.Output();
    EXPECT_EQ(game.Output().find(hosttest::DroppedProgramLine(client.GetNumber())), std::string::npos)
        << game.Output();
}

// How a debugged game is ended, and whether its debugger program is still
// connected then.
struct SEnding {
    const char* name;
    bool detached;
    bool byWindow;
};

void PrintTo(const SEnding& ending, std::ostream* out)
{
    *out << ending.name;
}

// A game paced by its frames, 50 ms asleep in each, held by the debugger
// at its start and let run: a shutdown request ends it as promptly as any
// other game, whether the debugger program is connected or has left, and
// its settings are saved.
class DebuggedGameEnd : public ScriptDebuggerGame, public ::testing::WithParamInterface<SEnding> {
protected:
    DebuggedGameEnd() { program = hosttest::FrameCountingScript(50); }

    const std::string xdotool = hosttest::FindProgram("xdotool");
    const std::string env = hosttest::FindProgram("env");
};

TEST_P(DebuggedGameEnd, EndsAtOnceWithItsSettingsSaved)
{
    const SEnding& ending = GetParam();
    std::unique_ptr<hosttest::CVirtualScreen> screen;
    if (ending.byWindow) {
        if (hosttest::FindProgram("Xvfb").empty() || xdotool.empty() || env.empty())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps.sh installs them)";
        screen = std::make_unique<hosttest::CVirtualScreen>();
        ASSERT_TRUE(screen->IsRunning());
        environment = {"DISPLAY=" + screen->Display(), "SDL_VIDEODRIVER=x11"};
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    Command(1);
    ASSERT_TRUE(hosttest::FramesPass(game, 0)) << game.Output();
    if (ending.detached) {
        ASSERT_TRUE(client.Send(merel, 0x901));
    }
    ASSERT_TRUE(hosttest::FramesPass(game, hosttest::LastFrame(game))) << game.Output();

    // The program serves its link meanwhile, as merel tells a connected one
    // goodbye.
    bool ended = false;
    {
        CServedEditor served(client);
        served.Resume();
        if (ending.byWindow) {
            const std::string display = environment[0];
            const std::string window = hosttest::FindWindow(xdotool, env, display, "Game");
            ASSERT_FALSE(window.empty());
            ended = hosttest::PressKeysUntil(xdotool, env, display, window, "alt+F4", [&] { return game.Ended(3000); });
        } else {
            game.Signal(SIGTERM);
            ended = game.Ended(3000);
        }
    }
    merel = 0;
    EXPECT_TRUE(ended) << game.Output();
    EXPECT_EQ(game.Wait(ended ? 120000 : 1), 0) << game.Output();
    EXPECT_TRUE(std::filesystem::is_regular_file(
        game.Folder().HostPath("home/Documents/MerelSoft/Game/SaveData/WindowSetting.sav")));
}

INSTANTIATE_TEST_SUITE_P(Endings, DebuggedGameEnd,
                         ::testing::Values(SEnding{"DetachedThenSigterm", true, false},
                                           SEnding{"AttachedAtSigterm", false, false},
                                           SEnding{"DetachedThenWindowClosed", true, true}),
                         [](const ::testing::TestParamInfo<SEnding>& info) { return std::string(info.param.name); });

} // namespace

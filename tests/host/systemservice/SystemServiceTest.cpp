/*
 * Drives the system service's app in two ways: directly through its methods, as the window side
 * does when it pushes events, and by function number through CallTested, as a script does. The
 * fake main system supplies the services and can hide them, and small fakes store what reaches
 * them. Captured pictures come from a painted pattern, so that each pixel tells where it came
 * from. Pushed events wait in a bounded queue as cells until the script takes them, and refusals
 * are told through the output log. g_tested must point at the fixture's app before the first call
 * by number.
 */
#include "host/systemservice/SystemService.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/graphics/Surface.h"
#include "foundation/host/InputServices.h"
#include "foundation/host/WindowServices.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "host/mainsystem/SystemVariable.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/LibraryCaller.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testsupport::CLibraryCaller;
using Result = CLibraryCaller::SResult;

// Holds two settings, keys 0 and 1. Other keys read as 0 and are refused on writing.
class COptions final : public IDXOption {
public:
    int GetOption(int key) override { return key == 0 || key == 1 ? values[key] : 0; }
    // The range check comes first, so a bad key never touches the array; the comma then stores the
    // value and yields true.
    bool Set(int key, int value) override { return (key == 0 || key == 1) && (values[key] = value, true); }
    int values[2] = {0, 0};
};

// Takes types 0 to 6 and refuses the rest without writing to the array or to the caller's value.
class CFakeWindowSetting final : public IWindowSetting {
public:
    bool Set(int type, int value) override { return type >= 0 && type <= 6 && (values[type] = value, true); }
    bool Get(int type, int& value) override { return type >= 0 && type <= 6 && (value = values[type], true); }
    int values[7] = {};
};

class CCursorConfig final : public IMouseCursorConfig {
public:
    bool Set(int, int) override { return true; }
    bool Get(int, int& value) override { return value = 1, true; }
};

// Counts the calls that switch it on. A call with false adds 0, so it does not undo an earlier
// one.
class CScreensaver final : public IDisableScreensaver {
public:
    void SetEnabled(bool enabled) override { enabledCount += enabled; }
    bool IsSuppressing() override { return enabledCount > 0; }
    int enabledCount = 0;
};

// The library over the fake main system with every service it asks for;
// its scene is a picture whose pixel (x, y) holds x + 16 y in its red byte.
class SystemServiceTest : public ::testing::Test {
protected:
    // The surface factory and the graph code must exist before a test captures a frame. The casts
    // hand over the interface part of each fake under the id it is asked for by.
    void SetUp() override
    {
        CreateSurfaceFactory();
        CreateGraphImplement();
        m_main.provided = {{IID_IDXOption, static_cast<IDXOption*>(&m_options)},
                           {IID_IWindowSetting, static_cast<IWindowSetting*>(&m_setting)},
                           {IID_IMouseCursorConfig, static_cast<IMouseCursorConfig*>(&m_cursor)},
                           {IID_IDisableScreensaver, static_cast<IDisableScreensaver*>(&m_screensaver)},
                           {IID_ISystemVariable, static_cast<ISystemVariable*>(&m_variables)}};
    }
    // Takes things down in the reverse order of SetUp, the service first, while the graph code and
    // the surfaces are still there.
    void TearDown() override
    {
        systemservice::DestroySystemService();
        DestroyGraphImplement();
        DestroySurfaceFactory();
    }

    // Stands in for drawing the scene. It is static and so has no fixture to write to, which is
    // why its count is static as well.
    static bool PaintScene(ISurface* surface)
    {
        ++s_captures;
        for (int y = 0; y < surface->GetHeight(); ++y) {
            for (int x = 0; x < surface->GetWidth(); ++x) {
                std::uint8_t* p = surface->GetPixelAddress(x, y);
                // The cast keeps the low eight bits, so the pattern repeats once x + 16 y passes
                // 255; the small views used here stay well below that.
                p[0] = static_cast<std::uint8_t>(x + 16 * y);
                p[1] = 0x20;
                p[2] = 0x30;
                p[3] = 0xFF;
            }
        }
        return true;
    }
    // The value a script's array holds for a painted pixel, first byte lowest: Pixel(17) is
    // 0xFF302011, which is negative as a signed number.
    static std::int32_t Pixel(int red) { return red | 0x20 << 8 | 0x30 << 16 | static_cast<std::int32_t>(0xFF000000u); }

    testsupport::CFakeMainSystem m_main;
    COptions m_options;
    CFakeWindowSetting m_setting;
    CCursorConfig m_cursor;
    CScreensaver m_screensaver;
    mainsystem::CSystemVariable m_variables;
    systemservice::CApp m_app{PaintScene};
    // Runs on from test to test, so a test compares it with a value it read earlier and not with a
    // fixed number.
    static int s_captures;
};

int SystemServiceTest::s_captures = 0;

// The app under test reached the way the machine reaches the library.
systemservice::CApp* g_tested = nullptr;
// CLibraryCaller is given a plain function here, which cannot carry the app along, so the app is
// found through g_tested. Each test sets it again, because the app of the test before is gone.
tarnvm::CHLLValue* CallTested(tarnvm::CHLLValue* result, unsigned function, std::vector<tarnvm::CHLLArg>* arguments)
{
    g_tested->Call(*result, function, *arguments);
    return result;
}

TEST_F(SystemServiceTest, WhileServicesAreMissingFunctionsGiveTheirDefaults)
{
    // One missing service is enough to keep the whole app from being ready, even for functions
    // that have nothing to do with it.
    m_main.hidden.push_back(IID_IOpenWeb);
    g_tested = &m_app;
    CLibraryCaller caller(CallTested);
    EXPECT_EQ(caller.Call(12, {}), Result::Float(1.0f));
    // These answer true while the app is not ready. Function 33 answers false further down once it
    // is, so the default can be told from a real answer.
    for (unsigned function : {26u, 27u, 28u, 29u, 33u})
        EXPECT_EQ(caller.Call(function, {CLibraryCaller::Int(0), CLibraryCaller::Int(0)}), Result::Bool(true)) << function;
    EXPECT_EQ(caller.Call(0, {}), Result::Int(0));
    EXPECT_EQ(caller.Call(1, {}), Result::Text(""));
    EXPECT_EQ(caller.Call(6, {}), Result::Bool(false));
    EXPECT_EQ(m_main.framesDrawn, 0);
    EXPECT_FALSE(m_app.PushEvent(7));
    EXPECT_EQ(m_app.WindowToViewInt(10), 10);
    EXPECT_EQ(m_app.GetWindowWidth(), 0);
    // Beyond the table, ready or not.
    EXPECT_EQ(caller.Call(67, {}), Result::Invalid());
    // As an unsigned number, -1 is the largest there is, so it lies beyond the table like 67.
    EXPECT_EQ(caller.Call(static_cast<unsigned>(-1), {}), Result::Invalid());

    // The same app becomes ready at a later call, with no new object: it must look for its
    // services again and not remember that one was missing.
    m_main.hidden.clear();
    EXPECT_EQ(caller.Call(33, {}), Result::Bool(false));
    EXPECT_EQ(caller.Call(0, {}), Result::Int(100));
    EXPECT_EQ(caller.Call(6, {}), Result::Bool(true));
    EXPECT_EQ(m_main.framesDrawn, 1);
    EXPECT_EQ(caller.Call(67, {}), Result::Invalid());
    EXPECT_EQ(caller.Call(static_cast<unsigned>(-1), {}), Result::Invalid());
}

TEST_F(SystemServiceTest, CaptureFillsTheArrayTopRowFirstAndRefusesOtherDivisors)
{
    m_main.viewWidth = 3;
    m_main.viewHeight = 2;
    g_tested = &m_app;
    CLibraryCaller caller(CallTested);
    const std::int32_t array = caller.NewArray(tarnvm::typecode::Int);
    EXPECT_EQ(caller.Call(17, {caller.RefArray(array)}), Result::Bool(true));
    // Row by row from the top: 0, 1, 2 are y = 0, and 16, 17, 18 are y = 1.
    EXPECT_EQ(caller.IntsOf(array), (std::vector<std::int32_t>{Pixel(0), Pixel(1), Pixel(2), Pixel(16), Pixel(17),
                                                               Pixel(18)}));

    // Read after the first capture, so that any drawing by the refused calls would show as a
    // difference.
    const int captures = s_captures;
    // A refused divisor leaves the six pixels of the capture before in the array.
    for (int divisor : {3, 0, -2}) {
        EXPECT_EQ(caller.Call(18, {caller.RefArray(array), CLibraryCaller::Int(divisor)}), Result::Bool(false))
            << divisor;
        EXPECT_EQ(caller.IntsOf(array).size(), 6u) << divisor;
    }
    EXPECT_EQ(s_captures, captures) << "refused before drawing";

    // Half size: 4 x 2 averaged into 2 x 1.
    m_main.viewWidth = 4;
    EXPECT_EQ(caller.Call(18, {caller.RefArray(array), CLibraryCaller::Int(2)}), Result::Bool(true));
    const std::vector<std::int32_t> half = caller.IntsOf(array);
    // The left block averages the reds 0, 1, 16 and 17 to 8.5, the right one 2, 3, 18 and 19 to
    // 10.5. The checks ask only that the right one is larger, which leaves the rounding open; the
    // other three bytes are the same everywhere and must come out unchanged.
    ASSERT_EQ(half.size(), 2u);
    EXPECT_EQ(half[1] & 0xFFFFFF00, Pixel(0) & 0xFFFFFF00);
    EXPECT_GT(half[1] & 0xFF, half[0] & 0xFF);
    // Too small for the divisor.
    EXPECT_EQ(caller.Call(18, {caller.RefArray(array), CLibraryCaller::Int(4)}), Result::Bool(false));
    // Two rows divided by 4 leave none, so the call fails and the half-size picture stays in the
    // array.
    EXPECT_EQ(caller.IntsOf(array).size(), 2u);
}

TEST_F(SystemServiceTest, EventCellsAreTakenOneAtATime)
{
    g_tested = &m_app;
    CLibraryCaller caller(CallTested);
    EXPECT_EQ(caller.Call(53, {}), Result::Bool(false));
    EXPECT_TRUE(m_app.PushEvent(5));
    EXPECT_TRUE(m_app.PushEventText("save01.asd"));
    EXPECT_EQ(caller.Call(53, {}), Result::Bool(true));

    // Both variables start with values that no event carries, so a take that wrote nothing would
    // be noticed.
    const std::int32_t code = caller.NewInt(-1);
    const std::int32_t name = caller.NewString("untouched");
    // A value that is no reference takes no cell.
    EXPECT_EQ(caller.Call(54, {CLibraryCaller::Int(0)}), Result::Bool(false));
    EXPECT_EQ(caller.Call(54, {caller.RefInt(code)}), Result::Bool(true));
    EXPECT_EQ(caller.IntOf(code), 5);
    EXPECT_EQ(caller.Call(55, {caller.RefString(name)}), Result::Bool(true));
    EXPECT_EQ(caller.TextOf(name), "save01.asd");

    caller.Call(56, {CLibraryCaller::Bool(true)});
    EXPECT_TRUE(m_app.IsScriptHandlingClose());
    // Both cells have been taken by now. Taking from an empty queue answers false and leaves the
    // variables with the values of the last take.
    EXPECT_EQ(caller.Call(53, {}), Result::Bool(false));
    EXPECT_EQ(caller.Call(54, {caller.RefInt(code)}), Result::Bool(false));
    EXPECT_EQ(caller.Call(55, {caller.RefString(name)}), Result::Bool(false));
    EXPECT_EQ(caller.IntOf(code), 5);
    EXPECT_EQ(caller.TextOf(name), "save01.asd");
}

// The line that tells that the queue fills.
const std::string kQueueFull = "systemservice: the window events the script has not taken fill their queue; events "
                               "that do not fit are dropped\n";

// A refused event's flood ends a while after its last refusal, and the main
// window's pump then tells its count: the tests look that far ahead.
void EndFloods()
{
    debuglog::CFloodTeller::TellEndedFloods(debuglog::CFloodTeller::Clock::now() + debuglog::CFloodTeller::kQuiet);
}

// A script that takes no events: the queue keeps what its bounds allow,
// whole events only, and says that it refuses the rest once for the
// flood; the player's close is kept beyond the bounds. Once the refusals
// stop, the count of the refused events is told.
TEST_F(SystemServiceTest, EventsBeyondTheQueuesBoundsAreRefusedWholeAndToldOnceAFlood)
{
    m_main.hasOutputLog = true;
    g_tested = &m_app;
    CLibraryCaller caller(CallTested);
    // Three such texts come to 16777215 bytes, one short of the bound, so a fourth event fails on
    // its text while events without text still fit.
    const std::string third(systemservice::CApp::kMaxEventTextBytes / 3, 'a');
    const auto toolEvent = [&](int number) {
        return std::vector<mainwindow::EventCell>{8, 0x8A01, number, 0, third};
    };
    EXPECT_TRUE(m_app.PushEventCells(toolEvent(1)));
    EXPECT_TRUE(m_app.PushEventCells(toolEvent(2)));
    EXPECT_TRUE(m_app.PushEventCells(toolEvent(3)));
    for (int refused = 0; refused < 3; ++refused)
        EXPECT_FALSE(m_app.PushEventCells(toolEvent(4)));
    // Events without text still fit, up to the count of cells.
    EXPECT_TRUE(m_app.PushEvent(7));
    // The three events hold five cells each and the single 7 one more, 16 in all. 65536 - 15
    // numbers are therefore one too many and are refused as a whole; with one fewer they fill the
    // queue exactly.
    std::vector<mainwindow::EventCell> numbers(systemservice::CApp::kMaxEventCells - 15, 9);
    EXPECT_FALSE(m_app.PushEventCells(numbers));
    numbers.resize(numbers.size() - 1);
    EXPECT_TRUE(m_app.PushEventCells(std::move(numbers)));
    EXPECT_FALSE(m_app.PushEvent(9));
    // The player's close goes all the same, once for the two made while
    // the script took nothing; nothing else follows it.
    EXPECT_TRUE(m_app.PushCloseRequested());
    EXPECT_TRUE(m_app.PushCloseRequested());
    EXPECT_FALSE(m_app.PushEvent(9));
    EXPECT_EQ(m_main.outputLog.texts, std::vector<std::string>{kQueueFull}) << "one filling";

    const std::int32_t value = caller.NewInt(-1);
    const std::int32_t text = caller.NewString("");
    // The events come out in the order they went in, with their cells in order: four numbers
    // through function 54, then the text through function 55. The refused number 4 must not turn
    // up.
    for (int event = 1; event <= 3; ++event) {
        for (const int expected : {8, 0x8A01, event, 0}) {
            ASSERT_EQ(caller.Call(54, {caller.RefInt(value)}), Result::Bool(true));
            EXPECT_EQ(caller.IntOf(value), expected);
        }
        ASSERT_EQ(caller.Call(55, {caller.RefString(text)}), Result::Bool(true));
        EXPECT_EQ(caller.TextOf(text).size(), third.size());
    }
    ASSERT_EQ(caller.Call(54, {caller.RefInt(value)}), Result::Bool(true));
    EXPECT_EQ(caller.IntOf(value), 7);
    // Taken texts make room again.
    EXPECT_TRUE(m_app.PushEventCells({third + third}));
    // Function 54 also takes a text cell and gives 0 for it, so this loop empties the queue
    // whatever the cells hold.
    std::vector<int> rest;
    while (caller.Call(54, {caller.RefInt(value)}) == Result::Bool(true))
        rest.push_back(caller.IntOf(value));
    // The 65520 nines, one close and one text. The second close was accepted but added no cell of
    // its own.
    ASSERT_EQ(rest.size(), systemservice::CApp::kMaxEventCells - 16 + 2);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), 9), static_cast<std::ptrdiff_t>(rest.size() - 2));
    EXPECT_EQ(rest[rest.size() - 2], 7) << "the close";
    EXPECT_EQ(rest.back(), 0) << "the text";
    EXPECT_EQ(m_main.outputLog.texts, std::vector<std::string>{kQueueFull}) << "told once the refusals stop";
    // Six refusals are counted: three events with text, the list that was one cell too long, and a
    // single 9 before and after the closes.
    EndFloods();
    EXPECT_EQ(m_main.outputLog.texts,
              (std::vector<std::string>{kQueueFull,
                                        "systemservice: 6 window events were dropped while their queue was full\n"}));
    // The log belongs to m_main, which goes with this test, so debuglog has to let go of it first.
    debuglog::ReleaseOutputLog();
}

// Programs that post faster than the script takes an event a frame: the
// queue is full for as long as they do, which is one flood, told once and
// counted once it stops. An event larger than the whole queue is told as
// such, however empty the queue.
TEST_F(SystemServiceTest, AFloodIsToldOnceWithItsCount)
{
    m_main.hasOutputLog = true;
    g_tested = &m_app;
    CLibraryCaller caller(CallTested);
    // Sixteen of these texts fill the bound. Each frame posts three events and takes one, so 14
    // wait after seven frames. The eighth frame refuses one event and each later frame two: 5
    // refusals in 10 frames, 385 in 200.
    const std::string text(systemservice::CApp::kMaxEventTextBytes / 16, 't');
    const std::int32_t cell = caller.NewInt(-1);
    // Five cells make one whole event; the text at its end is taken as a number too, which frees
    // its bytes.
    const auto takeEvent = [&] {
        for (int i = 0; i < 5; ++i)
            caller.Call(54, {caller.RefInt(cell)});
    };
    std::vector<std::string> expected;
    for (const int frames : {200, 10}) {
        int refused = 0;
        for (int frame = 0; frame < frames; ++frame) {
            for (int post = 0; post < 3; ++post)
                refused += m_app.PushEventCells({8, 0x8A01, post, 0, text}) ? 0 : 1;
            takeEvent();
        }
        ASSERT_GT(refused, 0) << frames << " " << m_app.IsReady();
        // Empties the queue, so that the next round starts from nothing and its filling is a flood
        // of its own.
        while (caller.Call(54, {caller.RefInt(cell)}) == Result::Bool(true)) {
        }
        EndFloods();
        // Each round adds exactly one line for the filling and one for the count, however many
        // events it refused. The second round shows that a flood that has ended does not silence
        // the next.
        expected.push_back(kQueueFull);
        expected.push_back("systemservice: " + std::to_string(refused) +
                           " window events were dropped while their queue was full\n");
        EXPECT_EQ(m_main.outputLog.texts, expected);
    }
    // Each event is one over a bound, the first in bytes of text and the second in cells. Waiting
    // could never make room for them, so they get their own lines and are not counted as part of a
    // flood.
    EXPECT_FALSE(m_app.PushEventCells({std::string(systemservice::CApp::kMaxEventTextBytes + 1, 'x')}));
    EXPECT_FALSE(m_app.PushEventCells(std::vector<mainwindow::EventCell>(systemservice::CApp::kMaxEventCells + 1, 1)));
    expected.push_back("systemservice: a window event with 16777217 bytes of text is dropped: their queue holds at "
                       "most 16777216\n");
    expected.push_back("systemservice: a window event of 65537 cells is dropped: their queue holds at most 65536\n");
    EXPECT_EQ(m_main.outputLog.texts, expected);
    EXPECT_TRUE(m_app.PushEvent(1)) << "the queue is empty";
    debuglog::ReleaseOutputLog();
}

TEST_F(SystemServiceTest, WindowCoordinatesAreDividedByTheScale)
{
    // The whole numbers are cut towards zero on both sides: 7 / 0.75 is 9.33 and gives 9, and -7
    // gives -9, not -10.
    const struct {
        float scale;
        int in;
        int out;
        float inFloat;
        float outFloat;
    } kCases[] = {{1.0f, 7, 7, 7.5f, 7.5f}, {0.5f, 7, 14, 7.5f, 15.0f}, {0.75f, 7, 9, 3.0f, 4.0f},
                  {0.75f, -7, -9, -3.0f, -4.0f}};
    for (const auto& c : kCases) {
        m_main.windowScale = c.scale;
        EXPECT_EQ(m_app.WindowToViewInt(c.in), c.out) << c.scale;
        EXPECT_FLOAT_EQ(m_app.WindowToViewFloat(c.inFloat), c.outFloat) << c.scale;
    }
    // The scale is still 0.75 from the last case, yet the sizes come back as 640 and 360: they are
    // the view's own and are not scaled.
    m_main.viewWidth = 640;
    m_main.viewHeight = 360;
    EXPECT_EQ(m_app.GetWindowWidth(), 640);
    EXPECT_EQ(m_app.GetWindowHeight(), 360);
}

TEST_F(SystemServiceTest, SettingsAndTablesReachTheirServices)
{
    g_tested = &m_app;
    CLibraryCaller caller(CallTested);
    // Functions 24 and 22 write a setting, and 25 and 23 read it back. The two values differ, so a
    // mix-up of the settings would show.
    EXPECT_EQ(caller.Call(24, {CLibraryCaller::Int(1)}), Result::Bool(true));
    EXPECT_EQ(caller.Call(25, {}), Result::Int(1));
    EXPECT_EQ(caller.Call(22, {CLibraryCaller::Int(2)}), Result::Bool(true));
    EXPECT_EQ(caller.Call(23, {}), Result::Int(2));

    const std::int32_t value = caller.NewInt(-1);
    EXPECT_EQ(caller.Call(26, {CLibraryCaller::Int(4), CLibraryCaller::Int(1)}), Result::Bool(true));
    EXPECT_EQ(caller.Call(27, {CLibraryCaller::Int(4), caller.RefInt(value)}), Result::Bool(true));
    EXPECT_EQ(caller.IntOf(value), 1);
    // Type 7 is one past the last type the fake takes, and its refusal must reach the script.
    EXPECT_EQ(caller.Call(27, {CLibraryCaller::Int(7), caller.RefInt(value)}), Result::Bool(false));

    // Added as b, then a, yet index 0 gives "one" below: the table is ordered by key and not by
    // the time of adding.
    caller.Call(36, {caller.String("b"), caller.String("two")});
    caller.Call(36, {caller.String("a"), caller.String("one")});
    EXPECT_EQ(caller.Call(35, {caller.String("a")}), Result::Bool(true));
    EXPECT_EQ(caller.Call(41, {caller.String("a")}), Result::Bool(false)) << "the second table is apart";
    EXPECT_EQ(caller.Call(38, {}), Result::Int(2));
    EXPECT_EQ(caller.Call(39, {CLibraryCaller::Int(0)}), Result::Text("one"));
    // An index just past the end gives an empty text, as does a key that is not in the table, so
    // the text alone does not tell a missing entry from an empty one.
    EXPECT_EQ(caller.Call(39, {CLibraryCaller::Int(2)}), Result::Text(""));
    EXPECT_EQ(caller.Call(37, {caller.String("never")}), Result::Text(""));
    caller.Call(40, {caller.String("a")});
    // Removing "a" leaves only "b", which the count confirms.
    EXPECT_EQ(caller.Call(38, {}), Result::Int(1));

    caller.Call(62, {});
    // A count of 1 means that function 62 switched the service on exactly once.
    EXPECT_EQ(m_screensaver.enabledCount, 1);
    EXPECT_EQ(caller.Call(47, {CLibraryCaller::Int(3)}), Result::Int(0));
}

} // namespace

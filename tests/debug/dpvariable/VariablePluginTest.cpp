// The variable viewer's plug-in in the test's own process: one controller
// for the process, the program's handshake, shown pages that wait for a
// program, and the reference answers.
#include "debug/dpvariable/Controller.h"
#include "debug/dpvariable/DotNetView.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/InterfacePtr.h"
#include "tests/debug/dpvariable/FakeHeap.h"
#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeDebugLink.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dpvariable::CController;
using dpvariabletest::CFakeHeap;
using testsupport::CFakeDebugLink;

// "main" (no locals) inside the outermost frame; the globals "a" (struct
// page 1, "S" { int x = 7 }) and "n".
void Lay(CFakeHeap& heap)
{
    // Page 0 holds the globals, so "a" leads to page 1 and "n" is 5. That makes one reference to
    // page 1, the default count.
    heap.globals = {{13, "a"}, {10, "n"}};
    heap.structs = {{"S", {{10, "x"}}}};
    heap.functions = {{"main", {}}};
    heap.Add({.kind = 0, .slots = {1, 5}});
    heap.Add({.kind = 4, .slots = {7}, .structType = 0});
    heap.Add({.kind = 1, .function = 0});
    heap.localStack = {2, -1};
}

// The plug-in reaches the link and the heap through the main system, so both are put there before
// a test makes one. A test's own pointers go out of scope before TearDown, and the fixture's
// members are destroyed after it.
class VariablePlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        Lay(heap);
        mainSystem.provided.push_back({IID_IDebugLink, static_cast<IDebugLink*>(&link)});
        // Has to stay the last entry, because the first test takes it away with pop_back.
        mainSystem.provided.push_back({IID_IVM, static_cast<IVM*>(&heap)});
    }
    // The controller lasts for the process. Without this the next test would be given the same
    // one, still connected and still tied to a heap that has been destroyed.
    void TearDown() override { CController::ReleaseInstance(); }

    common::CInterfacePtr<IJaffaDebugPlugin> Make()
    {
        return common::CInterfacePtr<IJaffaDebugPlugin>::Attach(dpvariable::CreateDPVariable(nullptr, nullptr));
    }
    static void Message(IJaffaDebugPlugin& plugin, std::uint32_t message, std::uint32_t wParam = 0,
                        std::uint32_t lParam = 0)
    {
        plugin.OnWindowMessage(nullptr, message, wParam, static_cast<platform::LParam>(lParam));
    }
    std::vector<std::uint32_t> Sent() const
    {
        std::vector<std::uint32_t> messages;
        for (const auto& record : link.sent)
            messages.push_back(record.message);
        return messages;
    }

    // Declared ahead of the start folder, which is built from it and has to be destroyed before
    // it.
    testsupport::CTempFolder temp;
    testsupport::CStartFolder start{temp.Engine()};
    testsupport::CFakeMainSystem mainSystem;
    CFakeDebugLink link;
    CFakeHeap heap;
};

TEST_F(VariablePlugin, OneControllerForTheProcess)
{
    temp.MakeHostFolder("DP");
    // The stub takes the place of the viewer program and records each run, so the test can count
    // how often it was started.
    testsupport::WriteRecordingStub(temp.HostPath("DP/DPVariable"));
    auto first = Make();
    IJaffaDebugPlugin& plugin = *first.Get();
    EXPECT_TRUE(plugin.Initialize());
    // "変数(&V)"
    EXPECT_STREQ(plugin.GetMenuText(), "\x95\xcf\x90\x94(&V)");
    EXPECT_EQ(plugin.QueryInterface(IID_IOutputLog), nullptr);

    // Nothing is served before the first Open.
    Message(plugin, 0x800, 0, 9001);
    Message(plugin, 0x802);
    EXPECT_FALSE(plugin.IsOpen());
    EXPECT_TRUE(link.sent.empty());

    // Without the machine's debug views Open fails and starts nothing.
    mainSystem.provided.pop_back();
    // The machine was the last entry and has just been removed; it is put back right after, and
    // the same plug-in then opens, so a failed Open can be tried again.
    EXPECT_FALSE(plugin.Open());
    mainSystem.provided.push_back({IID_IVM, static_cast<IVM*>(&heap)});
    EXPECT_TRUE(plugin.Open());
    EXPECT_EQ(testsupport::WaitForStubRuns(temp.HostPath("DP"), 1, 60000).size(), 1u);
    Message(plugin, 0x800, 0, 9001);
    // It takes both steps: the same connect message sent before Open left the plug-in closed.
    EXPECT_TRUE(plugin.IsOpen());
    EXPECT_TRUE(plugin.Open()) << "connected: nothing started";

    // The host's next start of its plug-ins gets the same one, connected.
    auto second = Make();
    // Creating the plug-in again returns the existing object, so its connection carries over.
    EXPECT_EQ(second.Get(), first.Get());
    EXPECT_TRUE(second.Get()->IsOpen());
    EXPECT_TRUE(plugin.Close());
    // Closed as soon as Close has sent its 0x801, without waiting for the program to reply.
    EXPECT_FALSE(plugin.IsOpen());
    EXPECT_EQ(Sent(), std::vector<std::uint32_t>{0x801});
    EXPECT_EQ(link.sent[0].program, 9001u);
    // Still a single run: neither the second Open nor the second plug-in started the program
    // again.
    EXPECT_EQ(testsupport::WaitForStubRuns(temp.HostPath("DP"), 1, 0).size(), 1u);

    // Another block's messages and the engine's own 0x808 change nothing.
    link.sent.clear();
    // A program may connect again after a Close without another Open.
    Message(plugin, 0x800, 0, 9002);
    for (const std::uint32_t message : {0x500u, 0x702u, 0x808u, 0x80Bu, 0x900u})
        Message(plugin, message);
    EXPECT_TRUE(link.sent.empty());
    // Here 0x801 comes from the program and ends the connection; in the other direction it is what
    // Close sends.
    Message(plugin, 0x801);
    EXPECT_FALSE(plugin.IsOpen());
}

TEST_F(VariablePlugin, AShownPageWaitsForTheProgram)
{
    auto made = Make();
    IJaffaDebugPlugin& plugin = *made.Get();
    // No stub is laid out in this test; the connect message further down plays the program.
    ASSERT_TRUE(plugin.Open());
    // The cast holds because CreateDPVariable hands out the process's one controller.
    dpvariable::CDotNetView* view = static_cast<CController&>(plugin).GetView();
    ASSERT_NE(view, nullptr);
    // Only the last of the two requests is kept. This one names page 5, which the heap does not
    // have, so sending it by mistake would show.
    view->ShowPage(5, 3);
    view->ShowPage(1, 0);
    EXPECT_TRUE(link.sent.empty());

    // The latest request is sent right after the connect, once.
    Message(plugin, 0x800, 0, 9001);
    ASSERT_EQ(Sent(), std::vector<std::uint32_t>{0x808});
    // The page and the second number of ShowPage(1, 0) travel in wParam and lParam, and the
    // payload carries the contents.
    EXPECT_EQ(link.sent[0].wParam, 1u);
    EXPECT_EQ(link.sent[0].lParam, 0u);
    ASSERT_TRUE(link.sent[0].payload.has_value());
    const auto shown = testsupport::DecodeShownPage(*link.sent[0].payload);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->globals.kind, 0);
    ASSERT_EQ(shown->globals.entries.size(), 2u);
    EXPECT_EQ(shown->globals.entries[0].type, "S");
    // The local stack has two entries, but the -1 of the outermost frame is not listed.
    ASSERT_EQ(shown->stack.frames.size(), 1u);
    EXPECT_EQ(shown->stack.frames[0].function, "main");
    EXPECT_EQ(shown->page.kind, 4);
    EXPECT_EQ(shown->page.title, "S");
    EXPECT_EQ(shown->page.entries[0].valueText, "7");
    EXPECT_EQ(shown->page.total, 12u);
    // The waiting request was used up by the first connect, so connecting again sends nothing
    // more.
    Message(plugin, 0x800, 0, 9001);
    EXPECT_EQ(link.sent.size(), 1u);

    // A page that cannot be listed sends nothing.
    link.sent.clear();
    // The heap has only pages 0 to 2.
    view->ShowPage(7, -1);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(VariablePlugin, ReferenceAnswers)
{
    auto made = Make();
    IJaffaDebugPlugin& plugin = *made.Get();
    ASSERT_TRUE(plugin.Open());
    Message(plugin, 0x800, 0, 9001);

    // Every count matches; then page 1 has one more than it is given.
    Message(plugin, 0x809);
    ASSERT_EQ(Sent(), std::vector<std::uint32_t>{0x809});
    // A wParam of 1 means that every count matched; the payload is then a valid but empty list.
    EXPECT_EQ(link.sent[0].wParam, 1u);
    EXPECT_EQ(testsupport::DecodeCountMismatches(*link.sent[0].payload)->size(), 0u);
    // Only the global "a" refers to page 1, so the walk counts 1 against the stored 2.
    heap.SetRefCount(1, 2);
    link.sent.clear();
    Message(plugin, 0x809);
    EXPECT_EQ(link.sent[0].wParam, 0u);
    const auto mismatches = testsupport::DecodeCountMismatches(*link.sent[0].payload);
    ASSERT_TRUE(mismatches.has_value());
    ASSERT_EQ(mismatches->size(), 1u);
    EXPECT_EQ((*mismatches)[0].page, 1);
    EXPECT_EQ((*mismatches)[0].refCount, 2);
    EXPECT_EQ((*mismatches)[0].counted, 1);
    EXPECT_EQ((*mismatches)[0].name, "S");

    link.sent.clear();
    // The wParam of the request is the page to search for.
    Message(plugin, 0x80A, 1);
    ASSERT_EQ(Sent(), std::vector<std::uint32_t>{0x80A});
    EXPECT_EQ(link.sent[0].wParam, 1u);
    const auto references = testsupport::DecodePageReferences(*link.sent[0].payload);
    ASSERT_TRUE(references.has_value());
    ASSERT_EQ(references->size(), 1u);
    EXPECT_EQ((*references)[0].entry, "a");

    // A search that fails is not answered; a check that fails is, empty.
    heap.globals.push_back({-1, "untyped"});
    link.sent.clear();
    Message(plugin, 0x80A, 1);
    Message(plugin, 0x809);
    // Two requests, one answer: the failed search leaves no message behind.
    ASSERT_EQ(Sent(), std::vector<std::uint32_t>{0x809});
    EXPECT_EQ(link.sent[0].wParam, 0u);
    // An empty list together with wParam 0 tells a check that could not be completed from one that
    // found differing counts.
    EXPECT_EQ(testsupport::DecodeCountMismatches(*link.sent[0].payload)->size(), 0u);
}

} // namespace

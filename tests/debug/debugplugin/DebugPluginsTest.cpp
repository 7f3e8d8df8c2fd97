// What the parts, log-viewer and sound-viewer plug-ins share: the handshake
// of their block, the start of their program and the answer's framing.
#include "debug/dplogviewer/DPLogViewer.h"
#include "debug/dpparts/DPParts.h"
#include "debug/dpsound/DPSound.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/win32only/FileMapping.h"
#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeDebugLink.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::CFakeDebugLink;

// Runs shared checks over three debugger plug-ins whose program names, creators, message numbers
// and menu texts stand in one table. A test makes a plug-in, sends it window messages as its
// separate program would, and reads from the fake debug link what the plug-in sent back. The link
// is registered with the fake main system before a plug-in is made. A connect message brings the
// program's number in lParam, and later answers and the closing disconnect go to that number.
// Programs that get started are recording stubs in a temporary DP folder.
struct SPluginCase {
    const char* program;
    IJaffaDebugPlugin* (*create)(platform::WindowHandle, void*);
    std::uint32_t connect;
    std::uint32_t disconnect;
    const char* menuText;
};

// Tests pick entries by position: 0 is parts, 1 the log viewer, 2 the sound viewer. Disconnect is
// not at a fixed distance from connect: parts has it at connect + 3, the others at connect + 1.
const SPluginCase kPlugins[] = {
    {"DPParts", dpparts::CreateDPParts, 0x500, 0x503, "\x83\x70\x81\x5b\x83\x63(&P)"},
    {"DPLogViewer", dplogviewer::CreateDPLogViewer, 0x600, 0x601,
     "\x83\x8d\x83\x4f\x83\x72\x83\x85\x81\x5b\x83\x41(&L)"},
    {"DPSound", dpsound::CreateDPSound, 0x700, 0x701, "\x83\x54\x83\x45\x83\x93\x83\x68(&S)"},
};

class DebugPlugins : public ::testing::Test {
protected:
    void SetUp() override { mainSystem.provided.push_back({IID_IDebugLink, static_cast<IDebugLink*>(&link)}); }

    static common::CInterfacePtr<IJaffaDebugPlugin> Make(const SPluginCase& c)
    {
        return common::CInterfacePtr<IJaffaDebugPlugin>::Attach(c.create(nullptr, nullptr));
    }
    static void Message(IJaffaDebugPlugin& plugin, std::uint32_t message, std::int64_t lParam = 0)
    {
        // lParam holds the program's number for a connect and the channel for 0x603; the window
        // and wParam stay empty.
        plugin.OnWindowMessage(nullptr, message, 0, static_cast<platform::LParam>(lParam));
    }
    std::vector<std::uint32_t> SentMessages(std::uint32_t program) const
    {
        std::vector<std::uint32_t> messages;
        for (const CFakeDebugLink::SSent& record : link.sent) {
            if (record.program == program)
                messages.push_back(record.message);
        }
        return messages;
    }

    testsupport::CTempFolder temp;
    // Built from temp's path, so temp must be declared first: members are initialised in the order
    // of their declaration.
    testsupport::CStartFolder start{temp.Engine()};
    testsupport::CFakeMainSystem mainSystem;
    CFakeDebugLink link;
};

TEST_F(DebugPlugins, TheBlocksHandshake)
{
    for (const SPluginCase& c : kPlugins) {
        SCOPED_TRACE(c.program);
        // The link outlives the plug-in of each pass, so the old records are dropped to keep the
        // counts below right.
        link.sent.clear();
        auto plugin = Make(c);
        IJaffaDebugPlugin& p = *plugin.Get();
        EXPECT_TRUE(p.Initialize());
        EXPECT_STREQ(p.GetMenuText(), c.menuText);
        EXPECT_EQ(p.QueryInterface(IID_IDebugMode), nullptr);
        EXPECT_FALSE(p.IsOpen());
        EXPECT_TRUE(p.Close()) << "nothing to tell";

        Message(p, c.connect, 7001);
        EXPECT_TRUE(p.IsOpen());
        // Another block's numbers, and this block's beyond its end, change
        // nothing.
        for (const SPluginCase& other : kPlugins) {
            if (other.connect != c.connect) {
                Message(p, other.connect, 9999);
                Message(p, other.connect + 2, 9999);
                Message(p, other.disconnect);
            }
        }
        Message(p, c.connect + 0x100, 9999);
        Message(p, c.connect - 1, 9999);
        EXPECT_TRUE(p.IsOpen());
        Message(p, c.connect, 7002);
        EXPECT_TRUE(p.Close());
        EXPECT_FALSE(p.IsOpen());
        EXPECT_EQ(SentMessages(7001), std::vector<std::uint32_t>{}) << "replaced by the second connect";
        // Close sends the block's own disconnect number, 0x503, 0x601 or 0x701, to the program
        // that connected last.
        EXPECT_EQ(SentMessages(7002), std::vector<std::uint32_t>{c.disconnect});
        EXPECT_TRUE(p.Close());
        // The first Close forgot the program, so the second succeeds without sending anything.
        EXPECT_EQ(link.sent.size(), 1u) << "closed once";

        // The program's own disconnect: nothing is sent back.
        Message(p, c.connect, 7003);
        Message(p, c.disconnect);
        EXPECT_FALSE(p.IsOpen());
        p.Close();
        EXPECT_EQ(link.sent.size(), 1u);
        // A connect without a number is no program.
        Message(p, c.connect, 0);
        EXPECT_FALSE(p.IsOpen());
    }
}

TEST_F(DebugPlugins, OpenStartsTheProgramUntilItConnects)
{
    temp.MakeHostFolder("DP");
    for (const SPluginCase& c : kPlugins)
        testsupport::WriteRecordingStub(temp.HostPath(std::string("DP/") + c.program));
    auto parts = Make(kPlugins[0]);
    // Nothing has connected yet, so the second Open starts the program again, which makes two
    // runs.
    EXPECT_TRUE(parts.Get()->Open());
    EXPECT_TRUE(parts.Get()->Open());
    const auto runs = testsupport::WaitForStubRuns(temp.HostPath("DP"), 2, 10000);
    ASSERT_EQ(runs.size(), 2u);
    for (const auto& arguments : runs)
        EXPECT_EQ(arguments, std::vector<std::string>{"4242"});

    // Connected: no further start. The number is written signed, as the
    // programs read a window handle.
    Message(*parts.Get(), 0x500, 7001);
    EXPECT_TRUE(parts.Get()->Open());
    // Read as a signed 32-bit number, 0xFFFFFFFE is -2, the argument looked for below.
    link.number = 0xFFFFFFFE;
    auto sound = Make(kPlugins[2]);
    EXPECT_TRUE(sound.Get()->Open());
    // The two earlier runs are counted in: 3 means that the connected Open added none and the
    // sound viewer one.
    const auto after = testsupport::WaitForStubRuns(temp.HostPath("DP"), 3, 10000);
    ASSERT_EQ(after.size(), 3u);
    // Counted rather than taken by position, so the order in which the runs are listed does not
    // matter.
    EXPECT_EQ(std::count(after.begin(), after.end(), std::vector<std::string>{"-2"}), 1);

    // Without a program file nothing starts and Open still succeeds.
    auto log = Make(kPlugins[1]);
    std::filesystem::remove(temp.HostPath("DP/DPLogViewer"));
    EXPECT_TRUE(log.Get()->Open());
    EXPECT_FALSE(log.Get()->IsOpen());
}

TEST_F(DebugPlugins, AnAnswerIsItsLengthAndPayloadInTheBlocksMapping)
{
    auto plugin = Make(kPlugins[1]);
    // The cast to the concrete class gives access to GetLog; it holds because entry 1 is made by
    // CreateDPLogViewer.
    auto& viewer = static_cast<dplogviewer::CDPLogViewer&>(*plugin.Get());
    viewer.GetLog().Write(0, "line\n");

    // Nobody connected: not sent.
    Message(viewer, 0x602);
    EXPECT_TRUE(link.sent.empty());

    Message(viewer, 0x600, 7001);
    Message(viewer, 0x602);
    ASSERT_EQ(link.sent.size(), 1u);
    const CFakeDebugLink::SSent& answer = link.sent[0];
    EXPECT_EQ(answer.program, 7001u);
    EXPECT_EQ(answer.message, 0x602u);
    EXPECT_EQ(answer.wParam, 0u);
    EXPECT_EQ(answer.lParam, 0u);
    // The fake link records the payload during the send. Afterwards the mapping is gone and could
    // not be read from here.
    ASSERT_TRUE(answer.payload.has_value()) << "the mapping is there while the send lasts";
    EXPECT_EQ(*answer.payload, viewer.GetLog().MakeChannelPayload());
    win32only::CFileMapping after;
    EXPECT_FALSE(after.Open("QuillVMLogViewer")) << "and gone once it returned";

    // A name held by someone else: the answer is dropped.
    win32only::CFileMapping held;
    ASSERT_TRUE(held.Create("QuillVMLogViewer", 8));
    Message(viewer, 0x602);
    // Still the one answer from before: without its mapping the plug-in sends no message at all.
    EXPECT_EQ(link.sent.size(), 1u);
    held.Close();

    // 0x603 clears the channel lParam names; out of range nothing changes.
    const int channel = viewer.GetLog().AddChannel("other");
    viewer.GetLog().Write(channel, "x");
    for (const std::int64_t bad : {-1LL, 2LL, 0x7FFFFFFFLL})
        Message(viewer, 0x603, bad);
    const auto before = testsupport::DecodeLogChannels(viewer.GetLog().MakeChannelPayload());
    ASSERT_TRUE(before.has_value());
    // The payload carries the line feed as CR LF; the text "x", written without one, comes back
    // unchanged.
    EXPECT_EQ((*before)[0].text, "line\r\n");
    EXPECT_EQ((*before)[1].text, "x");
    Message(viewer, 0x603, 1);
    Message(viewer, 0x603, 0);
    const auto cleared = testsupport::DecodeLogChannels(viewer.GetLog().MakeChannelPayload());
    EXPECT_EQ((*cleared)[0].text, "");
    EXPECT_EQ((*cleared)[1].text, "");
}

TEST_F(DebugPlugins, TheLogIsHandedOutOnlyWhileTheProgramIsInstalled)
{
    // One plug-in serves the whole test, so its answer has to follow the program file as it is at
    // each query, not as it was at creation.
    auto plugin = Make(kPlugins[1]);
    IJaffaDebugPlugin& viewer = *plugin.Get();
    EXPECT_EQ(viewer.QueryInterface(IID_IOutputLog), nullptr);
    temp.MakeHostFolder("DP/DPLogViewer");
    EXPECT_EQ(viewer.QueryInterface(IID_IOutputLog), nullptr) << "a folder is no program";
    // The folder must go first, since a file cannot be written under a name that a folder holds.
    std::filesystem::remove(temp.HostPath("DP/DPLogViewer"));
    temp.WriteHostFile("DP/DPLogViewer", "program");
    void* log = viewer.QueryInterface(IID_IOutputLog);
    // QueryInterface returns an untyped pointer, so the log is cast to IOutputLog before
    // comparing: an object and its base need not share an address.
    EXPECT_EQ(log, static_cast<IOutputLog*>(&static_cast<dplogviewer::CDPLogViewer&>(viewer).GetLog()));
    EXPECT_EQ(viewer.QueryInterface(IID_IDebugFile), nullptr);
}

} // namespace

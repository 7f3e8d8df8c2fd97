/*
 * Checks a log of numbered channels: how written text is stored, how channels are added and
 * cleared, and when their text ends up in files. Most tests read the contents back by decoding the
 * payload the log makes of its channels. The file tests use a fixture with a temporary folder and
 * a fake main system that supplies the save root; the others run without one. One test lets
 * several threads write while the payload is being made.
 */
#include "debug/dplogviewer/DPLog.h"

#include "foundation/common/InterfacePtr.h"
#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

namespace {

using dplogviewer::CDPLog;
using testsupport::SLogChannel;

// The pointer takes over the only reference to the new log, so releasing it ends the log. The save
// name test depends on that.
common::CInterfacePtr<CDPLog> NewLog()
{
    return common::CInterfacePtr<CDPLog>::Attach(new CDPLog);
}

std::vector<SLogChannel> Channels(CDPLog& log)
{
    const auto channels = testsupport::DecodeLogChannels(log.MakeChannelPayload());
    EXPECT_TRUE(channels.has_value());
    return channels.value_or(std::vector<SLogChannel>{});
}

TEST(DPLog, AFreshLogHoldsOnlyUmbo)
{
    auto log = NewLog();
    // The payload is a four-byte count with the low byte first, here 1, then for each channel its
    // name and its text, both ended by a zero byte. The final zero is the empty text.
    EXPECT_EQ(log.Get()->MakeChannelPayload(), (std::vector<std::uint8_t>{1, 0, 0, 0, 'U', 'm', 'b', 'o', 0, 0}));
}

TEST(DPLog, WritesEndLinesWithCrLf)
{
    struct SCase {
        std::vector<std::string> writes;
        std::string text;
    };
    // A bare line feed becomes CR LF, but one that already follows a carriage return is not
    // doubled, and a lone carriage return stays as it is. Separate writes are joined with nothing
    // between them: the b of the first write meets the c of the second.
    const SCase cases[] = {
        {{"a\nb", "c\r\n"}, "a\r\nb" "c\r\n"},
        {{"lone\rcr"}, "lone\rcr"},
        {{"\n\n"}, "\r\n\r\n"},
    };
    for (const SCase& c : cases) {
        auto log = NewLog();
        for (const std::string& text : c.writes)
            log.Get()->WriteDefault(text.c_str());
        EXPECT_EQ(Channels(*log.Get())[0].text, c.text);
    }
}

TEST(DPLog, ChannelsAreNumberedInOrderAndBadNumbersDoNothing)
{
    auto log = NewLog();
    CDPLog& l = *log.Get();
    // Channel 0 is there from the start, so the first one added is number 1.
    EXPECT_EQ(l.AddChannel("Umbo"), 1) << "a name in use makes a new channel";
    EXPECT_EQ(l.AddChannel("x"), 2);
    l.Write(1, "one");
    l.Write(2, "two");
    l.ClearText(2);
    // Channels 0 to 2 exist, which makes 3 the first number past the end.
    for (const int bad : {-1, 3, 1000}) {
        l.Write(bad, "lost");
        l.ClearText(bad);
        EXPECT_FALSE(l.AppendSaveName(bad, "x"));
        EXPECT_FALSE(l.ClearSaveName(bad));
        EXPECT_FALSE(l.SaveToFile(bad, "x.txt"));
    }
    const std::vector<SLogChannel> channels = Channels(l);
    // Still three: a write to an unknown number must not create a channel.
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[0].name, "Umbo");
    EXPECT_EQ(channels[1].name, "Umbo");
    EXPECT_EQ(channels[1].text, "one");
    EXPECT_EQ(channels[2].text, "");
}

class DPLogFiles : public ::testing::Test {
protected:
    // The root ends in a backslash, and the log's files are expected in the LOG folder below it.
    void SetUp() override { mainSystem.saveRoot = temp.Engine() + "\\"; }
    std::string Saved(const std::string& name) const { return temp.ReadHostFile("LOG/" + name); }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(temp.HostPath(relative)); }

    testsupport::CTempFolder temp;
    testsupport::CFakeMainSystem mainSystem;
};

TEST_F(DPLogFiles, SaveToFileWritesTheTextIntoTheLogFolder)
{
    auto log = NewLog();
    CDPLog& l = *log.Get();
    const int channel = l.AddChannel("script");
    l.Write(channel, "a\nb");
    EXPECT_TRUE(l.SaveToFile(channel, "game.txt"));
    EXPECT_EQ(Saved("game.txt"), "a\r\nb");
    l.Write(channel, "c");
    EXPECT_TRUE(l.SaveToFile(channel, "game.txt"));
    // Appending to the file instead would have left the first save's text in front of the second.
    EXPECT_EQ(Saved("game.txt"), "a\r\nbc") << "replaced whole";

    // Names stay inside the log folder.
    for (const char* name : {"..\\out.txt", "sub\\..\\..\\out.txt", "\\out.txt", "/out.txt", "C:out.txt", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(l.SaveToFile(channel, name));
    }
    EXPECT_FALSE(Exists("out.txt"));
    // The second place to look: a name with its leading slash or folders merely stripped would
    // have landed inside the log folder.
    EXPECT_FALSE(Exists("LOG/out.txt"));
}

TEST_F(DPLogFiles, SaveNamesAreWrittenWhenTheLogGoes)
{
    auto log = NewLog();
    CDPLog& l = *log.Get();
    const int kept = l.AddChannel("kept");
    const int cleared = l.AddChannel("cleared");
    const int escaping = l.AddChannel("escaping");
    l.Write(kept, "kept text\n");
    l.Write(cleared, "cleared text");
    l.Write(escaping, "escaping text");
    EXPECT_TRUE(l.AppendSaveName(kept, "x"));
    // Each call adds to the name collected so far, so two times "x" makes the file name "xx".
    EXPECT_TRUE(l.AppendSaveName(kept, "x"));
    EXPECT_TRUE(l.AppendSaveName(cleared, "cleared.txt"));
    EXPECT_TRUE(l.ClearSaveName(cleared));
    // The name is accepted here although it leads out of the folder; it is refused only when the
    // file would be written.
    EXPECT_TRUE(l.AppendSaveName(escaping, "..\\escaped.txt"));
    // Collecting a name writes nothing yet; the file appears when the log is released below.
    EXPECT_FALSE(Exists("LOG/xx"));
    log.Release();
    EXPECT_EQ(Saved("xx"), "kept text\r\n");
    EXPECT_FALSE(Exists("LOG/cleared.txt"));
    EXPECT_FALSE(Exists("escaped.txt"));
}

TEST(DPLog, ThreadsWriteWholeLines)
{
    // The program-wide log writes from workers as well as the main thread.
    auto log = NewLog();
    std::vector<std::thread> writers;
    for (const char* line : {"a\n", "b\n", "c\n"}) {
        // The line pointer is copied because the loop variable changes with each round. The log is
        // captured by reference, which holds because every thread is joined before log goes out of
        // scope.
        writers.emplace_back([&log, line] {
            for (int i = 0; i < 2000; ++i)
                log.Get()->WriteDefault(line);
        });
    }
    // Makes payloads while the writers are busy, so that reading and writing overlap.
    for (int i = 0; i < 200; ++i)
        log.Get()->MakeChannelPayload();
    for (std::thread& writer : writers)
        writer.join();
    const std::string text = Channels(*log.Get())[0].text;
    // Three writers with 2000 lines each, and 3 bytes a line once the line feed has become CR LF:
    // 18000 bytes. A lost write would make the text shorter.
    ASSERT_EQ(text.size(), 3u * 2000 * 3);
    // Steps from line to line. If two writes had been mixed, a letter would stand where CR LF
    // belongs.
    for (std::size_t at = 0; at < text.size(); at += 3)
        EXPECT_EQ(text.substr(at + 1, 2), "\r\n");
}

TEST(DPLog, WithoutThePathServiceNothingIsSaved)
{
    // A plain test without the fixture: no main system exists to name a save root, so saving must
    // fail even for a valid channel and name.
    auto log = NewLog();
    log.Get()->Write(0, "text");
    EXPECT_FALSE(log.Get()->SaveToFile(0, "game.txt"));
}

} // namespace

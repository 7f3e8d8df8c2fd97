/*
 * Checks how a sound group's chain of parents is walked, first on small trees given as maps and
 * then through the sound plug-in on a running engine. The second test loads channels into several
 * groups, requests the channel list by window message and decodes what the fake link recorded. The
 * result is held against the engine's own records and against chains worked out from the group
 * table. The engine has to be started and the plug-in connected before the first request.
 */
#include "debug/dpsound/DPSound.h"
#include "debug/dpsound/GroupChain.h"
#include "foundation/common/InterfacePtr.h"
#include "sound/ChannelDebugInfo.h"
#include "sound/GroupTree.h"
#include "tests/sound/engine/SoundEngineFixture.h"
#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeDebugLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using dpsound::SGroupChain;
using Chain = std::vector<std::int32_t>;

// Parents from a map; -1 for the rest.
class CTreeDouble : public zure::IGroupTree {
public:
    explicit CTreeDouble(std::map<int, int> parents) : m_parents(std::move(parents)) {}
    // Zero even when the map holds groups: the expected chains below follow from the parent links
    // alone.
    int GetGroupCount() override { return 0; }
    int GetParentGroup(int group) override
    {
        const auto found = m_parents.find(group);
        return found == m_parents.end() ? -1 : found->second;
    }
    float GetInternalVolume(int) override { return 1.0f; }
    float GetDefaultVolume(int) override { return 1.0f; }
    float GetMovieInternalVolume() override { return 1.0f; }

private:
    std::map<int, int> m_parents;
};

TEST(GroupChain, WalksUpToTheRootAndStopsAtACycle)
{
    struct SCase {
        std::map<int, int> parents;
        int group;
        int top;
        Chain chain;
    };
    // A chain begins with the group itself and ends with a single 0. Group 0 as its own parent
    // gives {0}, but with an empty map its parent is unknown, so the closing 0 is added and the
    // chain is {0, 0}. The cycles show that top is not simply the last group before the 0: 12 and
    // 7 give 12, while 8 and 3 give 3.
    const SCase cases[] = {
        {{{12, 7}, {7, 2}, {2, 0}, {0, 0}}, 12, 2, {12, 7, 2, 0}},
        {{{12, 7}, {7, 12}}, 12, 12, {12, 7, 0}},
        {{{8, 3}, {3, 8}}, 8, 3, {8, 3, 0}},
        {{{0, 0}}, 0, 0, {0}},
        {{{3, 0}, {0, 0}}, 3, 3, {3, 0}},
        // A parent missing from the tables ends the chain with 0.
        {{{12, 40}}, 12, 12, {12, 40, 0}},
        {{}, 0, 0, {0, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.group);
        CTreeDouble tree(c.parents);
        const SGroupChain chain = dpsound::WalkGroupChain(&tree, c.group);
        EXPECT_EQ(chain.top, c.top);
        EXPECT_EQ(chain.groups, c.chain);
    }
    // No tree at all acts like an empty one: the group, then 0, and the group is its own top. The
    // end of the channel test relies on the same result.
    const SGroupChain noTree = dpsound::WalkGroupChain(nullptr, 12);
    EXPECT_EQ(noTree.groups, (Chain{12, 0}));
    EXPECT_EQ(noTree.top, 12);
}

// Groups 0 to 5 and 12 with a voice group, 13 without.
const char kGroups[] = "Ｅ＿サウンドグループ設定 (key int 番号, float デフォルトボリューム, int 対応音声グループ番号)\n"
                       "{\n0, 1.0, -1;\n1, 1.0, -1;\n2, 1.0, -1;\n3, 1.0, -1;\n4, 1.0, -1;\n5, 1.0, -1;\n"
                       "12, 1.0, 0;\n13, 1.0, -1;\n}\n";

class DPSoundChannels : public soundtest::SoundEngine {
protected:
    // Clears the link first, so that sent[0] is the answer to this request. It uses EXPECT because
    // an ASSERT cannot return from a function with a result; on failure the list comes back empty
    // and the caller's size check stops the test.
    std::vector<testsupport::SSoundChannel> Request()
    {
        link.sent.clear();
        plugin.Get()->OnWindowMessage(nullptr, dpsound::CDPSound::kChannels, 0, 0);
        EXPECT_EQ(link.sent.size(), 1u);
        if (link.sent.empty() || !link.sent[0].payload)
            return {};
        const auto channels = testsupport::DecodeSoundChannels(*link.sent[0].payload);
        EXPECT_TRUE(channels.has_value());
        return channels.value_or(std::vector<testsupport::SSoundChannel>{});
    }

    // Declared before the plug-in, so it is destroyed after it.
    testsupport::CFakeDebugLink link;
    // Created with the fixture, before the test has put the link into m_system, so the plug-in can
    // only find the link later.
    common::CInterfacePtr<IJaffaDebugPlugin> plugin =
        common::CInterfacePtr<IJaffaDebugPlugin>::Attach(dpsound::CreateDPSound(nullptr, nullptr));
};

TEST_F(DPSoundChannels, RecordsComeInTheEnginesOrderWithTheirChains)
{
    m_system.provided.push_back({IID_IDebugLink, static_cast<IDebugLink*>(&link)});
    SetEX(kGroups);
    ASSERT_TRUE(Start());
    plugin.Get()->OnWindowMessage(nullptr, dpsound::CDPSound::kConnect, 0, 7001);
    const std::vector<std::uint8_t> wav = soundtest::LevelWav(1000, 44100);
    const int size = static_cast<int>(wav.size());
    struct SCase {
        int channel;
        int group;
        int top;
        Chain chain;
    };
    // Taken from kGroups: group 12 has voice group 0 and is expected under 5, group 13 has -1
    // there and is expected under 3. Group 3 leads straight to 0, and group 0 is its own whole
    // chain.
    const SCase cases[] = {
        {1, 3, 3, {3, 0}}, {2, 12, 5, {12, 5, 0}}, {3, 13, 3, {13, 3, 0}}, {4, 0, 0, {0}}};
    for (const SCase& c : cases)
        ASSERT_TRUE(System().LoadChannelFromMemory(c.channel, wav.data(), size, c.group));
    // Just one of the loaded channels is started, so the playing flag has a record to stand out
    // in.
    ASSERT_TRUE(System().PlayChannel(2));
    ASSERT_TRUE(System().PlayFromMemory(40, wav.data(), size, 0));

    const std::vector<testsupport::SSoundChannel> channels = Request();
    // Fetched after the request so that both sides describe the same collection. Positions are
    // compared for equality, and a playing channel's position would not hold still between two
    // readings.
    const std::vector<zure::SChannelDebugInfo>& records = zure::GetChannelDebugInfoList();
    ASSERT_EQ(channels.size(), records.size());
    // Four loaded channels and the sound played as number 40.
    ASSERT_EQ(channels.size(), 5u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        // Kind 1 marks a low-level channel; number 40 is expected as a record of the other kind.
        EXPECT_EQ(channels[i].lowLevel, records[i].kind == 1);
        EXPECT_EQ(channels[i].number, records[i].number);
        EXPECT_EQ(channels[i].name, records[i].name);
        EXPECT_EQ(channels[i].playing, records[i].playing);
        EXPECT_EQ(channels[i].volume, records[i].volume);
        EXPECT_EQ(channels[i].position, records[i].position);
        EXPECT_EQ(channels[i].length, records[i].length);
    }
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.channel);
        // Looks for the kind as well as the number, since the number alone does not say which kind
        // of record it is.
        const auto found = std::find_if(channels.begin(), channels.end(),
                                        [&](const auto& r) { return r.lowLevel && r.number == c.channel; });
        ASSERT_NE(found, channels.end());
        EXPECT_EQ(found->top, c.top);
        EXPECT_EQ(found->chain, c.chain);
    }
    EXPECT_TRUE(std::any_of(channels.begin(), channels.end(),
                            [](const auto& r) { return r.lowLevel && r.number == 2 && r.playing; }));
    EXPECT_TRUE(std::any_of(channels.begin(), channels.end(), [](const auto& r) { return !r.lowLevel && r.number == 40; }));

    // Without a started engine the list stays as collected and every chain
    // is the group and 0.
    DestroyZureSoundEngine();
    // The groups are still known but the tree is gone. Channel 2 in group 12 had the chain {12, 5,
    // 0} with top 5; now it is {12, 0} with top 12, so each chain can be checked from its own top.
    const std::vector<testsupport::SSoundChannel> stopped = Request();
    ASSERT_EQ(stopped.size(), 5u);
    for (const testsupport::SSoundChannel& channel : stopped) {
        EXPECT_EQ(channel.chain, (Chain{channel.top, 0}));
    }
}

} // namespace

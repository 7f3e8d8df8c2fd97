/*
 * Asks the parts debug plug-in for its answers by window message and compares them with the
 * engine's own dumps. A frame fixture runs the engine, and a fake link handed out by the main
 * system records whatever the plug-in sends. The picture has to be in place before the requests,
 * and the engine must not change before the dumps are taken again for comparison, because the
 * payloads are compared as a whole.
 */
#include "debug/dpparts/DPParts.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/PartsStateImage.h"
#include "parts/sprites/CGSprite.h"
#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeDebugLink.h"
#include "tests/support/PartsFrameFixture.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CPartsFrameFixture;

TEST(DPParts, AnswersWithTheEnginesDumps)
{
    CPartsFrameFixture frame{CPartsFrameFixture::WithPatterns({{"a", 8, 8}})};
    ASSERT_TRUE(frame.IsStarted());
    testsupport::CFakeDebugLink link;
    // The cast picks the IDebugLink base before the pointer is stored beside its id.
    frame.MainSystem().provided.push_back({IID_IDebugLink, static_cast<IDebugLink*>(&link)});
    partsengine::CGUIEngine& engine = frame.Engine();
    // Part 4 shows a 3 x 2 picture in state 1.
    auto* cg = static_cast<partsengine::CCGSprite*>(engine.GetMainScenePart(4)->EnsurePartsView()->EnsureSprite(17, 1));
    ASSERT_TRUE(cg->GetSpriteSurface().CreateFilled(3, 2, 10, 20, 30, 40));
    engine.GetMainScenePart(5);

    auto plugin = common::CInterfacePtr<IJaffaDebugPlugin>::Attach(dpparts::CreateDPParts(nullptr, nullptr));
    IJaffaDebugPlugin& parts = *plugin.Get();
    parts.OnWindowMessage(nullptr, dpparts::CDPParts::kState, 0, 0);
    EXPECT_TRUE(link.sent.empty()) << "nobody to answer";
    // The same kState request that was dropped above is answered once this message has come in.
    parts.OnWindowMessage(nullptr, dpparts::CDPParts::kConnect, 0, 7001);
    parts.OnWindowMessage(nullptr, dpparts::CDPParts::kState, 0, 0);
    parts.OnWindowMessage(nullptr, dpparts::CDPParts::kPart, 0, 4);
    // Parts that do not exist get no answer.
    for (const platform::LParam missing : {0, 6, -1})
        parts.OnWindowMessage(nullptr, dpparts::CDPParts::kPart, 0, missing);
    // One answer for kState and one for part 4. It has to stop here on failure because both
    // entries are indexed below.
    ASSERT_EQ(link.sent.size(), 2u);

    fileimage::CFileImageMaker state;
    // The expected bytes come from the engine's dump functions, so these comparisons cover the
    // message numbers and the transport; the layout is checked by decoding further down.
    ASSERT_TRUE(partsengine::DumpPartsStateForDebugger(engine, state));
    fileimage::CFileImageMaker part;
    ASSERT_TRUE(partsengine::DumpPartForDebugger(engine.GetMainScene().GetStackConst().GetListConst(), 4, part));
    EXPECT_EQ(link.sent[0].message, 0x501u);
    EXPECT_EQ(link.sent[0].payload, state.GetImage());
    EXPECT_EQ(link.sent[1].message, 0x502u);
    EXPECT_EQ(link.sent[1].lParam, 0u);
    ASSERT_EQ(link.sent[1].payload, part.GetImage());

    // What the program reads of it: the picture in red, green, blue,
    // alpha, and the two other states of a plain part with their sprites.
    const auto image = testsupport::DecodePartImage(*link.sent[1].payload);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->version, 40);
    // The picture put into state 1 comes back at index 0.
    ASSERT_EQ(image->states[0].size(), 1u);
    const testsupport::SPartPicture& picture = image->states[0][0];
    EXPECT_TRUE(picture.present);
    EXPECT_EQ(picture.width, 3u);
    EXPECT_EQ(picture.height, 2u);
    // 3 x 2 pixels of 4 bytes make 24, which also keeps begin() + 4 in range.
    ASSERT_EQ(picture.pixels.size(), 24u);
    EXPECT_EQ(std::vector<std::uint8_t>(picture.pixels.begin(), picture.pixels.begin() + 4),
              (std::vector<std::uint8_t>{10, 20, 30, 40}));
}

} // namespace

#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/PartsStateImage.h"
#include "parts/sprites/CGSprite.h"
#include "platform/TextCodec.h"
#include "tests/parts/core/PartsStackFixture.h"

#include <cstdint>
#include <vector>

namespace {

using PartsStateImage = partstest::PartsStackTest;

TEST_F(PartsStateImage, OnlyVersionsFromTwelveAreRead)
{
    const std::string refused = Logged([] { EXPECT_FALSE(partsengine::CheckPartsVersion(11)); });
    // "バージョン１２未満のパーツデータはロードすることが出来ません"
    EXPECT_EQ(refused, platform::Cp932ToUtf8("\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x82\x50\x82\x51\x96\xa2\x96"
                                             "\x9e\x82\xcc\x83\x70\x81\x5b\x83\x63\x83\x66\x81\x5b\x83\x5e\x82\xcd"
                                             "\x83\x8d\x81\x5b\x83\x68\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x8f"
                                             "\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1"));
    EXPECT_EQ(Logged([] { EXPECT_TRUE(partsengine::CheckPartsVersion(12)); }), "");
}

TEST_F(PartsStateImage, ThePartDumpHoldsThePicturesOfEachState)
{
    // A plain part whose state 1 is a 3 x 2 CG picture; states 2 and 3 are
    // empty CG sprites.
    auto* cg = static_cast<partsengine::CCGSprite*>(Part(4)->EnsurePartsView()->EnsureSprite(17, 1));
    ASSERT_TRUE(cg->GetSpriteSurface().CreateFilled(3, 2, 10, 20, 30, 40));
    ISurface* picture = cg->GetSpriteSurface().GetSurface();
    picture->GetPixelAddress(2, 1)[0] = 99;

    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(partsengine::DumpPartForDebugger(List(), 4, maker));
    fileimage::CFileImageMaker expected;
    expected.WriteInt32(40);
    expected.WriteInt32(1);
    expected.WriteBool(true);
    expected.WriteInt32(3);
    expected.WriteInt32(2);
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 6; ++i)
        pixels.insert(pixels.end(), {10, 20, 30, 40});
    pixels[(1 * 3 + 2) * 4] = 99;
    expected.WriteBytes(pixels.data(), int(pixels.size()));
    for (int state = 2; state <= 3; ++state) {
        expected.WriteInt32(1);
        expected.WriteBool(false);
    }
    EXPECT_EQ(maker.GetImage(), expected.GetImage());

    fileimage::CFileImageMaker missing;
    EXPECT_FALSE(partsengine::DumpPartForDebugger(List(), 5, missing));
    EXPECT_EQ(missing.GetSize(), 4);
}

} // namespace

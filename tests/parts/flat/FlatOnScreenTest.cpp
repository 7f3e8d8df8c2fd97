/*
 * Draws one frame of a small Flat on the GL device and checks single pixels of it. The helpers
 * encode an atlas PNG, make graphic layers one frame long and read a pixel back as a number. The
 * test loads a Flat of three such layers, hands it to a layer view together with a proxy that
 * replaces one picture, then advances the view, puts it into the draw list and updates the sprite
 * engine before the frame is drawn and read.
 */
#include "graphics/ririduri/SpriteEngine.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/flat/FlatLayerView.h"
#include "parts/flat/FlatProxyData.h"
#include "tests/parts/flat/FlatPlaybackSupport.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/SurfacePng.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"

#include <cstdint>
#include <string>

namespace {

using namespace flattest;
using partsengine::CFlatKeyDataGraphic;

constexpr int kScreenWidth = 96;
constexpr int kScreenHeight = 48;

// A 32 x 16 atlas: "red" is its left half; "blue" its right half, green in
// its middle 8 x 8.
Bytes AtlasPicture()
{
    auto* picture = new testsupport::CTestSurface(32, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            // In the atlas piece "blue", which starts at x = 16, this square begins at (4, 4), so
            // a key area of {4, 4, 8, 8} picks out exactly the green.
            const bool green = x >= 20 && x < 28 && y >= 4 && y < 12;
            std::uint8_t* p = picture->GetPixelAddress(x, y);
            p[0] = x < 16 ? 255 : 0;
            p[1] = green ? 255 : 0;
            p[2] = x >= 16 && !green ? 255 : 0;
            p[3] = 255;
        }
    }
    Bytes png = cgtool::WritePNG(picture, 6, 8);
    picture->Release();
    return png;
}

// The item's name doubles as the layer's name. With the area left out the whole piece is drawn, as
// "red" shows.
SLayer At(const std::string& item, float x, float y, partsengine::SPartsRect area = {})
{
    CFlatKeyDataGraphic key;
    key.positionX = x;
    key.positionY = y;
    key.areaX = area.x;
    key.areaY = area.y;
    key.areaWidth = area.width;
    key.areaHeight = area.height;
    return {item, item, partsengine::flatformat::kLayerGraphic, 0, 1, {{key}}, {}, {}};
}

// Packs the colour as 0xRRGGBB and drops alpha, so bare background and drawn black read the same.
std::uint32_t Pixel(testsupport::CTestSurface& frame, int x, int y)
{
    const std::uint8_t* p = frame.GetPixelAddress(x, y);
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

TEST(FlatOnScreen, AtlasPiecesAKeyAreaAndAReplacementDrawWhereTheKeysPutThem)
{
    testsupport::CPartsFrameFixture::SOptions options =
        testsupport::CPartsFrameFixture::WithPatterns({{"rep", 12, 12}});
    options.width = kScreenWidth;
    options.height = kScreenHeight;
    options.gl = true;
    testsupport::CPartsFrameFixture frame(options);
    if (!frame.IsStarted())
        GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
    // "swap" has the same atlas place as "red", so without its replacement it would show as a red
    // 16 x 16 square.
    const FlatRef flat = LoadFlat(WriteFlat({{At("red", 4, 4), At("blue", 30, 4, {4, 4, 8, 8}), At("swap", 50, 4)}},
                                            {}, {{AtlasPicture(), {{"red", 0, 0, 16, 16}, {"blue", 16, 0, 16, 16},
                                                                   {"swap", 0, 0, 16, 16}}}}));
    ASSERT_TRUE(flat);
    partsengine::CFlatProxyData proxy;
    proxy.SetCGProxy("swap", "rep");
    partsengine::CFlatLayerView view(nullptr, nullptr, nullptr, &proxy);
    view.SetData(flat.Get(), flat->GetMainTimeLine());

    frame.Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
    view.Advance(false, partsengine::CPartsModelBlender(), true);
    view.PutIntoDrawList();
    ririduri::GetSpriteEngine()->FrameUpdate();
    testsupport::CTestSurface shot(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(frame.Draw(shot, 0xFF000000));
    testsupport::SaveSurfacePng(&shot, "FlatOnScreen_atlas");

    EXPECT_EQ(Pixel(shot, 4, 4), 0xFF0000u);
    // The last pixel of the piece: 4 + 16 - 1 = 19 both ways.
    EXPECT_EQ(Pixel(shot, 19, 19), 0xFF0000u);
    EXPECT_EQ(Pixel(shot, 20, 20), 0x000000u) << "the red piece ends at 16 x 16";
    // Only the green middle of "blue": 8 x 8 at (30, 4).
    EXPECT_EQ(Pixel(shot, 30, 4), 0x00FF00u);
    EXPECT_EQ(Pixel(shot, 37, 11), 0x00FF00u);
    EXPECT_EQ(Pixel(shot, 38, 4), 0x000000u);
    EXPECT_EQ(Pixel(shot, 30, 12), 0x000000u);
    // The replacement is drawn whole (12 x 12), not cut to the atlas place.
    EXPECT_NE(Pixel(shot, 61, 15), 0x000000u);
    // The replacement covers x 50 to 61 and y 4 to 15; a 16 x 16 picture would reach this pixel
    // and the next one tested.
    EXPECT_EQ(Pixel(shot, 62, 4), 0x000000u);
    EXPECT_EQ(Pixel(shot, 50, 16), 0x000000u);
}

} // namespace

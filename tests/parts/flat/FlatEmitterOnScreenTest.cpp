// Particles on the GL device (Mesa's llvmpipe without a GPU): a row of
// twenty sparks, each showing the picture of a stop motion its age
// chooses, compared with a reference worked out here. The frame is kept as
// a PNG in the frame folder.
#include "graphics/ririduri/SpriteEngine.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/PartsModelBlender.h"
#include "tests/graphics/FrameCompare.h"
#include "tests/parts/flat/FlatEmitterSupport.h"
#include "tests/support/PartsFrameFixture.h"

#include <algorithm>

namespace {

using namespace flattest;
using graphtest::SExpectedPixel;

constexpr int kWidth = 176;
constexpr int kHeight = 40;

struct SColour {
    int r, g, b;
};
constexpr SColour kSpark[3] = {{230, 40, 30}, {250, 200, 40}, {60, 120, 240}};

Bytes SolidPng(const SColour& colour)
{
    ISurface* surface = surfacefactory::CreateSurface(6, 6, true, true);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            std::uint8_t* p = surface->GetPixelAddress(x, y);
            p[0] = std::uint8_t(colour.r);
            p[1] = std::uint8_t(colour.g);
            p[2] = std::uint8_t(colour.b);
            p[3] = 255;
        }
    }
    Bytes png = cgtool::WritePNG(surface, 6, 8);
    surface->Release();
    return png;
}

TEST(FlatEmitterOnScreen, ARowOfSparksShowsTheStopMotionPictureOfEachAge)
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.gl = true;
    testsupport::CPartsFrameFixture frame(options);
    if (!frame.IsStarted())
        GTEST_SKIP() << "no OpenGL context can be made on this machine";

    // One spark a frame, living 20 frames, flying right at 6 m/s: 8 pixels a
    // frame at 80 pixels a metre and 60 frames a second. Its stop motion
    // turns red, yellow, blue, 7 frames a picture, and holds the last.
    SEmitterFlat spec;
    spec.frames = 60;
    spec.emitter = PlainEmitter(41, 20);
    spec.emitter.particleItem = "spark";
    spec.emitter.directionType = 1;
    spec.emitter.directionX = 1;
    spec.emitter.speed = 6;
    spec.key = [](int) {
        CFlatKeyDataGraphic key;
        key.positionX = 4;
        key.positionY = 17;
        return key;
    };
    spec.library = {flattool::TextureEntry("s.png", SolidPng(kSpark[0])),
                    flattool::TextureEntry("s_01.png", SolidPng(kSpark[1])),
                    flattool::TextureEntry("s_02.png", SolidPng(kSpark[2])),
                    flattool::StopMotionEntry("spark", "s.png", 7, partsengine::CFlatSpriteView::kHoldLast)};
    const FlatRef flat = LoadFlat(WriteEmitterFlat(spec));
    ASSERT_TRUE(flat);
    partsengine::CFlatLayerView view(nullptr, nullptr, nullptr, nullptr);
    view.SetData(flat.Get(), flat->GetMainTimeLine());

    frame.Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
    for (int step = 0; step <= 25; ++step)
        view.Advance(false, partsengine::CPartsModelBlender(), true);
    ASSERT_EQ(ShownParticles(view).size(), 20u);
    view.PutIntoDrawList();
    ririduri::GetSpriteEngine()->FrameUpdate();
    testsupport::CTestSurface shot(kWidth, kHeight);
    ASSERT_TRUE(frame.Draw(shot, 0x00000000));

    graphtest::CompareFrame("flat_emitter_sparks", shot, [](int px, int py) -> SExpectedPixel {
        const double x = px + 0.5;
        const double y = py + 0.5;
        for (int age = 0; age < 20; ++age) {
            const double left = 4 + 8 * age;
            const double inside = std::min(std::min(x - left, left + 6 - x), std::min(y - 17, 23 - y));
            if (inside > 1.0) {
                const SColour& c = kSpark[std::min(age / 7, 2)];
                return {c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0};
            }
            if (inside > -1.0)
                return {0, 0, 0, -1};
        }
        return {0, 0, 0, 0};
    });
}

} // namespace

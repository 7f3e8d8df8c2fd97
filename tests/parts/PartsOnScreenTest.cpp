// The whole road of a picture: CGs packed into the game's archive, shown by
// parts in a tree, updated by the parts engine, drawn by the sprite engine
// on the GL device (Mesa's llvmpipe without a GPU) and compared with a
// reference computed here. The frame is kept as a PNG in the frame folder.
#include "foundation/filesystem/WholeFile.h"
#include "graphics/surfacefactory/Surface.h"
#include "images/decodecg/DecodeCG.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "tests/graphics/FrameCompare.h"
#include "tests/support/PartsFrameFixture.h"
#include "tools/cg/CGWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using graphtest::SExpectedPixel;
using partsengine::CGUIComponent;
using testsupport::CPartsFrameFixture;

constexpr int kWidth = 128;
constexpr int kHeight = 96;

struct SColour {
    int r, g, b;
};
constexpr SColour kRed{200, 40, 40};
constexpr SColour kGreen{30, 180, 60};
constexpr SColour kBlue{20, 20, 200};
constexpr SColour kWhite{250, 250, 250};

// A picture of one colour, or of four quadrants.
ISurface* Solid(int width, int height, const std::function<SColour(int, int)>& colour)
{
    ISurface* surface = surfacefactory::CreateSurface(width, height, true, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = surface->GetPixelAddress(x, y);
            const SColour c = colour(x, y);
            p[0] = std::uint8_t(c.r), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.b), p[3] = 255;
        }
    return surface;
}

CPartsFrameFixture::SOptions Options()
{
    CPartsFrameFixture::SOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.gl = true;
    // One motion: x from 40 to 60 between frames 1 and 2, y 70 throughout.
    options.mainEX = "Ｅ＿パーツモーション\n* slide (int Frame, float PosX, float PosY)\n{\n"
                     "0, 0, 70;\n1, 40, 70;\n2, 60, 70;\n}\n";
    ISurface* red = Solid(20, 20, [](int, int) { return kRed; });
    ISurface* quadrants = Solid(32, 32, [](int x, int y) {
        return y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite);
    });
    ISurface* blue = Solid(12, 12, [](int, int) { return kBlue; });
    // Opaque on its left half only.
    ISurface* mask = Solid(20, 20, [](int, int) { return kWhite; });
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            mask->GetPixelAddress(x, y)[3] = 0;
    options.cgs = {{"red", cgtool::WriteQNT(red)},
                   {"quadrants", cgtool::WritePNG(quadrants, 6, 8)},
                   {"blue", cgtool::WriteQNT(blue)},
                   {"mask", cgtool::WriteQNT(mask)}};
    mask->Release();
    red->Release();
    quadrants->Release();
    blue->Release();
    return options;
}

// The colour at alpha a over transparent black, as the sprite draw blends.
SExpectedPixel Over(const SColour& c, double a)
{
    return {c.r / 255.0 * a, c.g / 255.0 * a, c.b / 255.0 * a, a};
}

// How far the point lies inside the rectangle [0, w) x [0, h) (negative
// outside).
double Inside(double x, double y, double w, double h)
{
    return std::min(std::min(x, w - x), std::min(y, h - y));
}

class PartsOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!frame.IsStarted())
            GTEST_SKIP() << "no OpenGL context can be made on this machine";
    }
    CGUIComponent* Part(int number) { return frame.Engine().GetMainScenePart(number); }

    CPartsFrameFixture frame{Options()};
};

TEST_F(PartsOnScreen, CGPartsInATreeDrawAsTheReferenceSays)
{
    // The parent at (8, 8), half transparent; its child 60 to the right and
    // 10 down, turned 30 degrees, showing the green quarter of its picture.
    CGUIComponent* parent = Part(1);
    ASSERT_TRUE(parent->EnsurePartsView()->SetCG("red", 0, 1));
    parent->SetPos(8, 8);
    parent->EditModel().alpha = 128;
    CGUIComponent* child = Part(2);
    ASSERT_TRUE(child->EnsurePartsView()->SetCG("quadrants", 0, 1));
    ASSERT_TRUE(parent->GetTreeUnit().InsertChild(0, 2));
    child->SetPos(60, 10);
    child->EditModel().rotationZ = 30;
    ASSERT_TRUE(child->GetPartsView()->SetCGSurfaceArea(16, 0, 16, 16, 1));
    // A part clipped to its local (4, 4, 10, 8).
    CGUIComponent* clipped = Part(3);
    ASSERT_TRUE(clipped->EnsurePartsView()->SetCG("red", 0, 1));
    clipped->SetPos(8, 50);
    clipped->SetClipArea(4, 4, 10, 8);
    // A part placed by the motion at 1550 ms, one frame a second: frame
    // 1.55, x = 40 + 0.55 x 20 = 51.
    CGUIComponent* moved = Part(4);
    ASSERT_TRUE(moved->EnsurePartsView()->SetCG("blue", 0, 1));
    ASSERT_EQ(frame.Engine().GetPartsMotionEndFrame("slide"), 3);
    frame.Engine().ApplyPartsMotion(4, "slide", 1550, 1.0f);
    EXPECT_FLOAT_EQ(moved->GetModel().x, 51.0f);

    frame.Update(16);
    testsupport::CTestSurface drawn(kWidth, kHeight);
    ASSERT_TRUE(frame.Draw(drawn, 0x00000000));

    const double half = 128 / 255.0;
    const double cosine = std::cos(30 * M_PI / 180);
    const double sine = std::sin(30 * M_PI / 180);
    graphtest::CompareFrame("parts_on_screen", drawn, [&](int px, int py) -> SExpectedPixel {
        const double x = px + 0.5;
        const double y = py + 0.5;
        // The turned child: back into its own square (clockwise on screen).
        const double dx = x - 68;
        const double dy = y - 18;
        const double lx = dx * cosine + dy * sine;
        const double ly = -dx * sine + dy * cosine;
        const double child = Inside(lx, ly, 16, 16);
        if (child > 1.5)
            return Over(kGreen, half);
        if (child > -1.5)
            return {0, 0, 0, -1};
        if (Inside(x - 8, y - 8, 20, 20) > 0)
            return Over(kRed, half);
        if (Inside(x - 12, y - 54, 10, 8) > 0)
            return Over(kRed, 1);
        if (Inside(x - 51, y - 70, 12, 12) > 0)
            return Over(kBlue, 1);
        return {0, 0, 0, 0};
    });

    // The drawn corners of the turned child: (68, 18), (81.9, 26), (60,
    // 31.9), (73.9, 39.9), each truncated.
    int minY = 0, maxY = 0, minX = 0, maxX = 0;
    frame.Engine().GetPartBoundingRect(2, minY, maxY, minX, maxX, 1);
    EXPECT_EQ(minX, 60);
    EXPECT_EQ(maxX, 81);
    EXPECT_EQ(minY, 18);
    EXPECT_EQ(maxY, 39);
}

TEST_F(PartsOnScreen, AnAlphaClipperShowsThePartOnlyWhereItsPictureIsOpaque)
{
    // The clipper is not drawn itself (alpha 0): its picture only masks.
    CGUIComponent* clipped = Part(5);
    ASSERT_TRUE(clipped->EnsurePartsView()->SetCG("red", 0, 1));
    clipped->SetPos(40, 30);
    clipped->EditModel().alphaClipperPart = 6;
    CGUIComponent* clipper = Part(6);
    ASSERT_TRUE(clipper->EnsurePartsView()->SetCG("mask", 0, 1));
    clipper->SetPos(40, 30);
    clipper->EditModel().alpha = 0;

    frame.Update(16);
    testsupport::CTestSurface drawn(kWidth, kHeight);
    ASSERT_TRUE(frame.Draw(drawn, 0x00000000));
    graphtest::CompareFrame("parts_alpha_clipper", drawn, [&](int px, int py) -> SExpectedPixel {
        const double x = px + 0.5 - 40;
        const double y = py + 0.5 - 30;
        const double left = Inside(x, y, 10, 20);
        const double right = Inside(x - 10, y, 10, 20);
        if (left > 1.0)
            return Over(kRed, 1);
        if (left > -1.0 || right > -1.0)
            return right > 1.0 ? SExpectedPixel{} : SExpectedPixel{0, 0, 0, -1};
        return {};
    });
}

TEST_F(PartsOnScreen, AThumbnailOfWidthZeroIsOnePixelWide)
{
    ASSERT_TRUE(Part(1)->EnsurePartsView()->SetCG("red", 0, 1));
    frame.Update(16);
    const std::string name = frame.Folder().Engine() + "\\thumb.qnt";
    ASSERT_TRUE(frame.Engine().GetMainScene().CaptureThumbnail(name, 0));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(name, 64u << 20, bytes) == EBoundedRead::Read);
    IDecodeCG2* decoder = GetDecodeCG();
    ASSERT_NE(decoder, nullptr);
    ICGSurface* picture = decoder->Decode(bytes.data(), int(bytes.size()));
    ASSERT_NE(picture, nullptr);
    // 1 x (1 x 96 / 128 = 0, raised to 1).
    EXPECT_EQ(picture->GetWidth(), 1);
    EXPECT_EQ(picture->GetHeight(), 1);
    picture->Release();
    decoder->Release();
}

} // namespace

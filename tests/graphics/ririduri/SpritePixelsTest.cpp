// The sprite engine drawing on the GL device (Mesa's llvmpipe where there is
// no GPU), read back and compared with a reference computed here. The
// frames are kept as PNG files in the build's frame folder.

#include "graphics/viewtrans/DXTransitionZoomStar.h"
#include "tests/graphics/FrameCompare.h"
#include "tests/graphics/ririduri/SpriteFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using spritetest::MakeSprite;
using testsupport::CTestSurface;

constexpr int kViewSize = 128;

using SPixel = graphtest::SExpectedPixel;

class SpritePixelsTest : public ::testing::Test, public spritetest::GlSpriteEngineFixture {
protected:
    SpritePixelsTest() : GlSpriteEngineFixture(kViewSize, kViewSize) {}
    void SetUp() override
    {
        if (!StartGl())
            GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
        ASSERT_NE(ririduri::GetCurrentDrawList(), nullptr);
    }
    void TearDown() override
    {
        ReleaseOwned();
        StopGl();
    }

    // The old frame plain red, the new plain blue, and the transition begun.
    bool BeginRedToBlue(int type)
    {
        const auto plain = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
            CTestSurface* surface = new CTestSurface(kViewSize, kViewSize, true, false);
            for (int y = 0; y < kViewSize; ++y)
                for (int x = 0; x < kViewSize; ++x) {
                    std::uint8_t* p = surface->Pixel(x, y);
                    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
                }
            return surface;
        };
        CTestSurface* red = plain(255, 0, 0);
        CTestSurface* blue = plain(0, 0, 255);
        ririduri::GetCurrentDrawList()->Clear();
        Add(MakeSprite(red, 0, 0, kViewSize, kViewSize, kViewSize, kViewSize));
        const bool kept = m_sprites->FrameUpdate() == 1; // keeps the red frame
        ririduri::GetCurrentDrawList()->Clear();
        Add(MakeSprite(blue, 0, 0, kViewSize, kViewSize, kViewSize, kViewSize));
        red->Release();
        blue->Release();
        return kept && m_sprites->BeginTransition(type);
    }

    // Draws the transition at the progress and compares the frame.
    void ExpectTransitionFrame(const std::string& name, float progress,
                               const std::function<SPixel(int, int)>& reference)
    {
        ASSERT_TRUE(m_sprites->BuildTransitionFrame(progress));
        CTestSurface frame(kViewSize, kViewSize);
        DrawInto(frame);
        graphtest::CompareFrame(name, frame, reference);
    }
};

TEST_F(SpritePixelsTest, EmptyListClearsToTransparentBlack)
{
    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    CTestSurface frame(kViewSize, kViewSize);
    DrawInto(frame);
    graphtest::CompareFrame("sprites_empty_list", frame, [](int, int) { return SPixel{}; });
}

TEST_F(SpritePixelsTest, MaskedAndClippedSpriteMatchesTheReference)
{
    CTestSurface* picture = new CTestSurface(96, 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            std::uint8_t* p = picture->Pixel(x, y);
            p[0] = std::uint8_t(x * 2);
            p[1] = std::uint8_t(y * 2);
            p[2] = std::uint8_t((x * 3 + y * 5) & 0xFF);
            p[3] = std::uint8_t(85 + (x / 32) * 85); // 85, 170, 255
        }
    CTestSurface* maskPicture = new CTestSurface(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            maskPicture->Pixel(x, y)[3] = std::uint8_t((y * 5 + x) & 0xFF);

    // The sprite over (16, 8)-(112, 104) texel for pixel, clipped to
    // (24, 16, 64, 80), its alpha clipper over (20, 12)-(120, 112).
    ririduri::CSprite* sprite = Add(MakeSprite(picture, 16, 8, 112, 104, kViewSize, kViewSize));
    ririduri::CSprite* mask = MakeSprite(maskPicture, 20, 12, 120, 112, kViewSize, kViewSize);
    sprite->SetMask(mask);
    sprite->filter = 0;
    sprite->clip = 1;
    sprite->clipRect = {24, 16, 64, 80};
    mask->Release();
    picture->Release();
    maskPicture->Release();

    ASSERT_EQ(m_sprites->FrameUpdate(), 1);
    CTestSurface frame(kViewSize, kViewSize);
    DrawInto(frame);
    CTestSurface& texels = *static_cast<CTestSurface*>(sprite->GetSurface());
    CTestSurface& maskTexels = *static_cast<CTestSurface*>(mask->GetSurface());
    graphtest::CompareFrame("sprites_mask_and_clip", frame, [&](int x, int y) {
        const bool inside = x >= 24 && x < 88 && y >= 16 && y < 96 && x >= 20 && y >= 12;
        if (!inside)
            return SPixel{};
        const std::uint8_t* t = texels.Pixel(x - 16, y - 8);
        const double alpha = t[3] / 255.0 * (maskTexels.Pixel(x - 20, y - 12)[3] / 255.0);
        return SPixel{t[0] / 255.0 * alpha, t[1] / 255.0 * alpha, t[2] / 255.0 * alpha, alpha};
    });
}

TEST_F(SpritePixelsTest, CrossFadeAtHalfBlendsTheSavedFrameIntoTheNewOne)
{
    ASSERT_TRUE(BeginRedToBlue(1));
    const double a = 127 / 255.0;
    ExpectTransitionFrame("sprites_cross_fade_half", 0.5f, [&](int, int) { return SPixel{1 - a, 0, a, a}; });
    EXPECT_TRUE(m_sprites->EndTransition());
}

constexpr SPixel kRed{1, 0, 0, 1};
constexpr SPixel kBlue{0, 0, 1, 1};

TEST_F(SpritePixelsTest, StretchSplitsAtTheMiddleInTheOrderOfItsSide)
{
    // From the left the new picture (blue) fills the left half.
    for (int type : {43, 44}) {
        ASSERT_TRUE(BeginRedToBlue(type));
        ExpectTransitionFrame("transition_stretch_" + std::to_string(type), 0.5f,
                              [&](int x, int) { return (x < kViewSize / 2) == (type == 43) ? kBlue : kRed; });
        EXPECT_TRUE(m_sprites->EndTransition());
    }
}

TEST_F(SpritePixelsTest, SoftWipesFadeTheNewPictureInAlongTheirBand)
{
    // At 0.5 over 128 the band reaches 191 pixels: it starts at the edge with
    // alpha 191 and runs off the far edge at alpha 255 - 128 = 127; from the
    // right the same mirrored.
    for (int type : {45, 46}) {
        ASSERT_TRUE(BeginRedToBlue(type));
        ExpectTransitionFrame("transition_soft_wipe_" + std::to_string(type), 0.5f, [&](int x, int) {
            const double along = (type == 45 ? x + 0.5 : kViewSize - x - 0.5) / kViewSize;
            const double a = (191 + (127 - 191) * along) / 255;
            return SPixel{1 - a, 0, a, a};
        });
        EXPECT_TRUE(m_sprites->EndTransition());
    }
}

TEST_F(SpritePixelsTest, BlindsShowTheNewPictureThroughTheirSlats)
{
    // At 0.5 over 128 the front starts at -48: blind k covers 15 - k pixels
    // from -48 + 16k, blinds 3 to 10 are in view.
    const auto inBlind = [](int along) {
        const int from = along + 48;
        return from / 16 < 15 && from % 16 < 15 - from / 16;
    };
    ASSERT_TRUE(BeginRedToBlue(8));
    ExpectTransitionFrame("transition_blinds_across", 0.5f,
                          [&](int x, int) { return inBlind(x) ? kBlue : kRed; });
    EXPECT_TRUE(m_sprites->EndTransition());
    ASSERT_TRUE(BeginRedToBlue(7));
    ExpectTransitionFrame("transition_blinds_down", 0.5f, [&](int, int y) { return inBlind(y) ? kBlue : kRed; });
    EXPECT_TRUE(m_sprites->EndTransition());
}

TEST_F(SpritePixelsTest, StarsShowTheirPictureInsideTheirTriangles)
{
    // Type 14 opens a five-point star onto the new picture, 17 closes a
    // six-point star onto the centre over it. Pixels within one pixel of an
    // edge are left to the rasteriser.
    const struct {
        int type;
        bool grow, six;
    } stars[] = {{14, true, false}, {17, false, true}};
    for (const auto& star : stars) {
        std::vector<viewtrans::SFlatVertex> triangles(star.six ? 6 : 12), behind(4);
        viewtrans::CDXTransitionZoomStar::Write(triangles.data(), behind.data(), kViewSize, kViewSize, 0.5f, star.grow,
                                                star.six);
        const auto inside = [&](double x, double y, double margin) {
            for (std::size_t t = 0; t < triangles.size(); t += 3) {
                bool in = true, out = true;
                for (int e = 0; e < 3; ++e) {
                    const viewtrans::SFlatVertex& a = triangles[t + e];
                    const viewtrans::SFlatVertex& b = triangles[t + (e + 1) % 3];
                    const double length = std::hypot(b.x - a.x, b.y - a.y);
                    const double side = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / length;
                    in = in && side > margin;
                    out = out && side < -margin;
                }
                if (in || out)
                    return true;
            }
            return false;
        };
        const SPixel starColour = star.grow ? kBlue : kRed;
        const SPixel behindColour = star.grow ? kRed : kBlue;
        ASSERT_TRUE(BeginRedToBlue(star.type));
        ExpectTransitionFrame("transition_star_" + std::to_string(star.type), 0.5f, [&](int x, int y) {
            if (inside(x + 0.5, y + 0.5, 1.0))
                return starColour;
            if (!inside(x + 0.5, y + 0.5, -1.0))
                return behindColour;
            return SPixel{0, 0, 0, -1};
        });
        EXPECT_TRUE(m_sprites->EndTransition());
    }
}

TEST_F(SpritePixelsTest, SpinningZoomDrawsTheMovingPictureOverTheStillOne)
{
    // At 0.5 the moving picture is half size about the centre: the old one
    // shrinking (22), or the new one growing (23).
    for (int type : {22, 23}) {
        ASSERT_TRUE(BeginRedToBlue(type));
        ExpectTransitionFrame("transition_spin_" + std::to_string(type), 0.5f, [&](int x, int y) {
            const auto near = [](int v) { return v == 31 || v == 32 || v == 95 || v == 96; };
            if (near(x) || near(y))
                return SPixel{0, 0, 0, -1};
            const bool moving = x > 32 && x < 96 && y > 32 && y < 96;
            return moving == (type == 22) ? kRed : kBlue;
        });
        EXPECT_TRUE(m_sprites->EndTransition());
    }
}

TEST_F(SpritePixelsTest, FadesBlendByTheirVertexAlpha)
{
    // The zoom-out fade at 0.5: the old picture, grown past the view, over
    // the new one with alpha 128.
    const double old = 128 / 255.0;
    ASSERT_TRUE(BeginRedToBlue(48));
    ExpectTransitionFrame("transition_zoom_out_fade", 0.5f, [&](int, int) { return SPixel{old, 0, 1 - old, old}; });
    EXPECT_TRUE(m_sprites->EndTransition());

    // The wavy fade at 0.5: both pictures fade over the cleared opaque
    // black, the old with 128, then the new with 127, so black shows
    // through; the waves shift plain rows without a visible seam.
    const double fresh = 127 / 255.0;
    ASSERT_TRUE(BeginRedToBlue(57));
    ExpectTransitionFrame("transition_wavy_fade", 0.5f,
                          [&](int, int) { return SPixel{old * (1 - fresh), 0, fresh, fresh}; });
    EXPECT_TRUE(m_sprites->EndTransition());
}

} // namespace

// The card flip and the explosion on the GL device (Mesa's llvmpipe where
// there is no GPU): the pictures drawn through the model pipeline, read back
// and compared with the pictures themselves.

#include "graphics/viewtrans/DXTransition.h"
#include "graphics/viewtrans/DXTransitionPolyExplosion.h"
#include "graphics/viewtrans/DXTransitionRotate.h"
#include "tests/graphics/EngineFixture.h"
#include "tests/support/PngWriter.h"
#include "tests/support/TestSurface.h"

#include <cmath>
#include <cstring>

namespace {

using testsupport::CTestSurface;

constexpr int kWidth = 80;
constexpr int kHeight = 60;

class ModelTransitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_window.Get(), nullptr);
        m_engine = new graphengined3d11::CGraphEngine({kWidth, kHeight}, {kWidth, kHeight}, m_window.Get(), nullptr,
                                                      &m_settings, false, platform::CreateGlDevice());
        if (!m_engine->CreateIfNeeded())
            GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
        // Old: a ramp in red and green; new: a ramp in blue with a bar.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* o = m_old.Pixel(x, y);
                o[0] = std::uint8_t(x * 3);
                o[1] = std::uint8_t(y * 4);
                o[2] = 40;
                o[3] = 255;
                std::uint8_t* n = m_new.Pixel(x, y);
                n[0] = std::uint8_t(y > 20 && y < 30 ? 255 : 0);
                n[1] = 30;
                n[2] = std::uint8_t(x * 3);
                n[3] = 255;
            }
        m_frame = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_frame->Create(kWidth, kHeight, 0, 1, 0, false));
        m_transition = static_cast<viewtrans::CDXTransition*>(viewtrans::CreateViewTransition());
        ASSERT_TRUE(m_transition->Prepare(m_engine, kWidth, kHeight, 0));
    }
    void TearDown() override
    {
        if (m_transition)
            m_transition->Release();
        if (m_frame)
            m_frame->Release();
        if (m_engine)
            m_engine->Release();
    }

    // Draws a picture over the whole of the current target.
    void DrawPicture(CTestSurface& picture)
    {
        ITexture* texture = m_engine->CreateTexture();
        ASSERT_TRUE(texture->Create(&picture, false));
        ASSERT_TRUE(texture->Bind(0, 0, 0, true));
        ASSERT_TRUE(m_engine->SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFF));
        graphtest::DrawFlatQuad(*m_engine, float(kWidth), float(kHeight), 0.5f);
        texture->Release();
    }

    // Both targets filled with their pictures.
    void FillTargets()
    {
        ASSERT_TRUE(m_engine->SetBackBufferTarget());
        ASSERT_TRUE(m_transition->BeginSecondTarget(m_engine));
        DrawPicture(m_old);
        ASSERT_TRUE(m_transition->EndSecondTarget());
        ASSERT_TRUE(m_transition->BeginFirstTarget(m_engine));
        DrawPicture(m_new);
        ASSERT_TRUE(m_transition->EndFirstTarget());
    }

    // The transition's frame at progress p, kept as a PNG.
    void DrawFrame(float progress, const std::string& name, CTestSurface& frame)
    {
        m_transition->SetProgress(progress);
        ASSERT_TRUE(m_frame->Begin());
        ASSERT_TRUE(m_transition->Draw(m_engine));
        ASSERT_TRUE(m_frame->End());
        ASSERT_TRUE(m_frame->CopyToSurface(&frame));
        testsupport::WritePng(testsupport::FrameFolder() + "/" + name + ".png", frame.Pixel(0, 0), kWidth, kHeight,
                              frame.GetPitch());
    }

    // Pixels of the frame that differ from the picture by more than 2,
    // the first few of them reported when report is on.
    static int Differences(CTestSurface& frame, CTestSurface& picture, bool report = true)
    {
        int bad = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    if (std::abs(frame.Pixel(x, y)[c] - picture.Pixel(x, y)[c]) > 2) {
                        if (report && bad < 3)
                            ADD_FAILURE() << "at " << x << "," << y << " channel " << c << ": "
                                          << int(frame.Pixel(x, y)[c]) << " against " << int(picture.Pixel(x, y)[c]);
                        ++bad;
                        break;
                    }
                }
        return bad;
    }

    viewtrans::CDXTransitionRotate& Flip()
    {
        return *dynamic_cast<viewtrans::CDXTransitionRotate*>(m_transition->GetEffect());
    }

    graphtest::CTestWindow m_window{kWidth, kHeight};
    graphtest::CSettings m_settings;
    graphengined3d11::CGraphEngine* m_engine = nullptr;
    IRenderTexture* m_frame = nullptr;
    viewtrans::CDXTransition* m_transition = nullptr;
    CTestSurface m_old{kWidth, kHeight};
    CTestSurface m_new{kWidth, kHeight};
};

TEST_F(ModelTransitionTest, CardFlipShowsOldFlatEdgeOnAtHalfAndNewFlat)
{
    ASSERT_TRUE(m_transition->Begin(25));
    ASSERT_NE(dynamic_cast<viewtrans::CDXTransitionRotate*>(m_transition->GetEffect()), nullptr);
    FillTargets();
    const float k = 1.0f / std::tan(22.5f * 0.017453292f);
    const float top = 55.0f / k;

    CTestSurface start(kWidth, kHeight);
    DrawFrame(0.0f, "card-flip-0", start);
    EXPECT_EQ(Differences(start, m_old), 0);
    const math3d::S3D* corners = Flip().GetCorners();
    const float flat[4][3] = {{-55, top, 55}, {55, top, 55}, {-55, -top, 55}, {55, -top, 55}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, flat[i][0], 1e-3) << i;
        EXPECT_NEAR(corners[i].y, flat[i][1], 1e-3) << i;
        EXPECT_NEAR(corners[i].z, flat[i][2], 1e-3) << i;
    }

    // Half-way the card stands edge-on (-90 degrees about Y): every corner
    // on the middle line, the left edge 55 behind, the right 55 in front.
    CTestSurface half(kWidth, kHeight);
    DrawFrame(0.5f, "card-flip-half", half);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(corners[i].x, 0.0f, 1e-3) << i;
    EXPECT_NEAR(corners[0].z - 55.0f, -(corners[1].z - 55.0f), 1e-3);
    EXPECT_NEAR(std::abs(corners[0].z - 55.0f), 55.0f, 1e-3);
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = half.Pixel(x, y);
            if ((p[0] | p[1] | p[2]) != 0 && std::abs(x - kWidth / 2) > 1)
                ++lit;
        }
    EXPECT_EQ(lit, 0);

    CTestSurface end(kWidth, kHeight);
    DrawFrame(1.0f, "card-flip-1", end);
    EXPECT_EQ(Differences(end, m_new), 0);
}

TEST_F(ModelTransitionTest, ReversedCardFlipTurnsTheOtherWay)
{
    const auto leftDepthAt = [&](int type, float progress, CTestSurface& frame) {
        m_transition->End();
        EXPECT_TRUE(m_transition->Begin(type));
        FillTargets();
        DrawFrame(progress, "card-flip-type" + std::to_string(type), frame);
        return Flip().GetCorners()[0].z - 55.0f;
    };
    CTestSurface forward(kWidth, kHeight);
    CTestSurface backward(kWidth, kHeight);
    const float plain = leftDepthAt(25, 0.25f, forward);
    const float reversed = leftDepthAt(26, 0.25f, backward);
    EXPECT_GT(std::abs(plain), 1.0f);
    EXPECT_NEAR(plain, -reversed, 1e-3);
    // The nearer edge is drawn taller: the left column in one, the right in
    // the other. Both frames still carry the old picture.
    const auto columnHeight = [](CTestSurface& frame, int x) {
        int rows = 0;
        for (int y = 0; y < kHeight; ++y)
            rows += (frame.Pixel(x, y)[2] != 0) ? 1 : 0;
        return rows;
    };
    const int margin = 12;
    EXPECT_EQ(columnHeight(forward, kWidth / 2 - margin) > columnHeight(forward, kWidth / 2 + margin),
              columnHeight(backward, kWidth / 2 + margin) > columnHeight(backward, kWidth / 2 - margin));
    EXPECT_NE(columnHeight(forward, kWidth / 2 - margin), columnHeight(forward, kWidth / 2 + margin));
    // About X (type 28): the corners move in y and z, never in x.
    m_transition->End();
    ASSERT_TRUE(m_transition->Begin(28));
    FillTargets();
    CTestSurface aboutX(kWidth, kHeight);
    DrawFrame(0.25f, "card-flip-about-x", aboutX);
    EXPECT_NEAR(Flip().GetCorners()[0].x, -55.0f, 1e-3);
    EXPECT_GT(std::abs(Flip().GetCorners()[0].z - 55.0f), 1.0f);
}

TEST_F(ModelTransitionTest, ExplosionStartsWithTheOldPictureWhole)
{
    ASSERT_TRUE(m_transition->Begin(34));
    ASSERT_NE(dynamic_cast<viewtrans::CDXTransitionPolyExplosion*>(m_transition->GetEffect()), nullptr);
    ASSERT_TRUE(m_transition->End());

    viewtrans::CDXTransitionPolyExplosion explosion;
    explosion.SetSeed(12345);
    ASSERT_TRUE(explosion.Init(m_engine, kWidth, kHeight));
    // n = 1, f = 1000: normalised depth 0.999 lies at f n / (f - 0.999 (f - n)).
    const float q = 1000.0f / 999.0f;
    EXPECT_NEAR(explosion.GetStartDepth(), q / (q - 0.999f), 1e-2);
    ASSERT_EQ(explosion.GetShards().size(), 128u);

    ASSERT_TRUE(m_transition->Begin(1)); // targets to draw from
    FillTargets();
    m_transition->SetProgress(0.0f);
    CTestSurface frame(kWidth, kHeight);
    ASSERT_TRUE(m_frame->Begin());
    ASSERT_TRUE(m_engine->ClearWithDepth(0xFF000000, 1.0f));
    ASSERT_TRUE(explosion.Draw(m_engine, m_transition->GetFirstTarget(), m_transition->GetSecondTarget(), 0.0f));
    ASSERT_TRUE(m_frame->End());
    ASSERT_TRUE(m_frame->CopyToSurface(&frame));
    testsupport::WritePng(testsupport::FrameFolder() + "/explosion-0.png", frame.Pixel(0, 0), kWidth, kHeight,
                          frame.GetPitch());
    // Each shard's corners are its centre plus an offset, and the cut splits
    // shared edges differently on either side: a pixel centre on a seam may
    // fall between two shards, a handful at most.
    EXPECT_LE(Differences(frame, m_old, false), 4);
    for (const auto& shard : explosion.GetShards())
        for (const auto& corner : shard.corners)
            EXPECT_EQ(corner.position.z, explosion.GetStartDepth());

    // Later the shards tumble toward the viewer and the new picture shows
    // between them; at 0.8 they have all passed the near plane.
    for (const float progress : {0.2f, 0.8f}) {
        ASSERT_TRUE(m_frame->Begin());
        ASSERT_TRUE(m_engine->ClearWithDepth(0xFF000000, 1.0f));
        ASSERT_TRUE(
            explosion.Draw(m_engine, m_transition->GetFirstTarget(), m_transition->GetSecondTarget(), progress));
        ASSERT_TRUE(m_frame->End());
        ASSERT_TRUE(m_frame->CopyToSurface(&frame));
        testsupport::WritePng(testsupport::FrameFolder() + "/explosion-" + std::to_string(int(progress * 10)) +
                                  ".png",
                              frame.Pixel(0, 0), kWidth, kHeight, frame.GetPitch());
        EXPECT_GT(Differences(frame, m_old, false), 100) << progress;
        EXPECT_GT(Differences(frame, m_new, false), progress < 0.5f ? 100 : -1) << progress;
    }
    EXPECT_EQ(Differences(frame, m_new), 0);

    // The same seed cuts the same shards; another seed others.
    viewtrans::CDXTransitionPolyExplosion again;
    again.SetSeed(12345);
    ASSERT_TRUE(again.Init(m_engine, kWidth, kHeight));
    EXPECT_EQ(again.GetShards()[5].spinY, explosion.GetShards()[5].spinY);
    EXPECT_EQ(again.GetShards()[77].corners[1].u, explosion.GetShards()[77].corners[1].u);
    again.SetSeed(54321);
    ASSERT_TRUE(again.Init(m_engine, kWidth, kHeight));
    bool differs = false;
    for (std::size_t i = 0; i < 128; ++i)
        differs |= again.GetShards()[i].depthSpeed != explosion.GetShards()[i].depthSpeed;
    EXPECT_TRUE(differs);
    for (const auto& shard : again.GetShards()) {
        EXPECT_GE(shard.depthSpeed, -2999);
        EXPECT_LE(shard.depthSpeed, -1000);
        EXPECT_EQ(shard.spinY % 4, 0);
        EXPECT_GE(shard.spinX, -716);
        EXPECT_LE(shard.spinX, 720);
    }
}

} // namespace

#pragma once

// The fixture of the lit shaders' pixel tests: quads of a small scene drawn
// one by one through the renderer's shader handle into a 64 x 48 target on
// the GL device, compared with a CPU model and kept as PNG files.

#include "engine3d/scene/Shader.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "tests/engine3d/scene/LitScene.h"
#include "tests/engine3d/scene/SceneEngineFixture.h"
#include "tests/graphics/FrameCompare.h"

#include <SDL_video.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scenetest {

using graphtest::SExpectedPixel;
using sealengine::CDrawParam;
using sealengine::CRenderParam;
using testsupport::CTestSurface;

inline constexpr int kWidth = 64;
inline constexpr int kHeight = 48;
inline constexpr double kPi = 3.14159265358979;

inline SExpectedPixel Pixel(SVec3 colour, double alpha = 1.0)
{
    return {colour.x, colour.y, colour.z, alpha};
}

inline SVec3 Values(const std::vector<float>& v, int first)
{
    return {v[std::size_t(first)], v[std::size_t(first + 1)], v[std::size_t(first + 2)]};
}

// Lambert from the light plus the hemisphere ambient, v(0) and v(1) their
// strengths.
inline SVec3 LightTerm(const std::vector<float>& v, SVec3 normal)
{
    const SVec3 toLight = Normalized(Values(v, 8)) * -1.0;
    const double lambert = std::max(Dot(normal, toLight), 0.0);
    const SVec3 ground = Values(v, 17);
    const SVec3 sky = Values(v, 14);
    const SVec3 hemisphere = ground + (sky - ground) * (0.5 + 0.5 * normal.y);
    return Values(v, 11) * (v[0] * lambert) + hemisphere * v[1];
}

// In-scattering along a ray from the eye with the share that reaches it.
inline SVec3 InScattering(const std::vector<float>& v, SVec3 ray, double scattered)
{
    const double g = v[22];
    const double c = Dot(Normalized(ray), Normalized(Values(v, 24)) * -1.0);
    const double rayleigh = v[20] * 3 * kPi / 16 * (1 + c * c);
    const double mie = (1 - g) * (1 - g) * v[21] * kPi / 4 / std::pow(1 + g * g - 2 * g * c, 1.5);
    return Values(v, 27) * Values(v, 30) * ((rayleigh + mie) / (v[20] + v[21]) * scattered);
}

inline double Extinction(const std::vector<float>& v, SVec3 point)
{
    return std::exp(-(v[20] + v[21]) * Length(point) / v[23]);
}

// One quad of a frame: its set-up and what its pixels show.
struct SItem {
    SQuad quad;
    std::function<void(CDrawParam&, CRenderParam&)> setup;
    std::function<SExpectedPixel(const SQuadHit&, const SQuad&)> expected;
    sealengine::SShaderQuality quality{3, 0};
};

class LitShaderFixture : public SceneEngineFixture {
protected:
    LitShaderFixture() : SceneEngineFixture(true, kWidth, kHeight) {}

    void SetUp() override
    {
        // The specular table is drawn on a surface of the program's factory.
        CreateSurfaceFactory();
        SceneEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_target->Create(kWidth, kHeight, 1, 1, 0, false));
        m_shader = std::make_unique<sealengine::CShader>(*m_scene);
    }
    void TearDown() override
    {
        m_shader.reset();
        for (ITexture* texture : m_textures)
            texture->Release();
        if (m_target)
            m_target->Release();
        SceneEngineFixture::TearDown();
        DestroySurfaceFactory();
    }

    // The GL context's error flag, cleared: the device reports failed
    // creations, but a draw the driver refuses only shows here.
    static unsigned TakeGlError()
    {
        using GetErrorProc = unsigned (*)();
        const auto getError = reinterpret_cast<GetErrorProc>(SDL_GL_GetProcAddress("glGetError"));
        return getError ? getError() : 0;
    }

    ITexture* Kept(ITexture* texture)
    {
        m_textures.push_back(texture);
        return texture;
    }

    bool DrawQuad(const SQuad& quad, CDrawParam& draw, CRenderParam& render, const sealengine::SShaderQuality& quality)
    {
        if (!m_shader->Draw(draw, render, quality)) {
            sealengine::CShaderParam switches;
            const bool setup = switches.Setup(draw, render, quality, true);
            const bool model = setup && m_engine->SetupModelShader(&render, &draw, &switches);
            const bool bound = m_shader->BindTextures(draw, render);
            ADD_FAILURE() << "setup " << setup << " model " << model << " textures " << bound;
            return false;
        }
        const auto vertices = CLitScene::Vertices(quad);
        const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
        const bool made = buffer->CreateWithData(4, codes, 10, vertices.data());
        const bool bound = made && buffer->Bind();
        const bool drawn = bound && buffer->DrawStrip();
        EXPECT_TRUE(drawn) << made << bound;
        buffer->Release();
        return drawn;
    }

    // Draws the items over black and compares the frame with their models.
    void Run(const std::string& name, const std::vector<SItem>& items, const std::vector<float>& lights)
    {
        ASSERT_TRUE(m_target->Begin());
        ASSERT_TRUE(m_engine->ClearWithDepth(0xFF000000, 1.0f));
        ASSERT_TRUE(m_engine->SetDepthTest(true));
        ASSERT_TRUE(m_engine->SetDepthWrite(true));
        ASSERT_TRUE(m_engine->SetBlendMode(0));
        ASSERT_TRUE(m_engine->SetCullMode(0));
        for (const SItem& item : items) {
            CDrawParam draw;
            CRenderParam render;
            m_lit.Fill(render, lights);
            item.setup(draw, render);
            ASSERT_TRUE(DrawQuad(item.quad, draw, render, item.quality))
                << name << ": " << ::testing::PrintToString(Boxes());
        }
        ASSERT_TRUE(m_engine->EndEffectPass());
        ASSERT_TRUE(m_target->End());
        CTestSurface frame(kWidth, kHeight);
        ASSERT_TRUE(m_target->CopyToSurface(&frame));
        graphtest::CompareFrame(
            name, frame,
            [&](int x, int y) {
                for (const SItem& item : items) {
                    const SQuadHit hit = m_lit.Hit(item.quad, x, y);
                    if (hit.nearEdge)
                        return SExpectedPixel{0, 0, 0, -1};
                    if (hit.inside)
                        return item.expected(hit, item.quad);
                }
                return SExpectedPixel{0, 0, 0, 1};
            },
            2);
    }

    // A quad facing the camera at depth z whose centre shows at (x, y) in
    // clip space, half a clip-space unit wide and tall by default.
    SQuad ScreenQuad(double x, double y, double z, double half = 0.25, double halfHeight = 0) const
    {
        const math3d::SMatrix& p = m_lit.Projection();
        return FacingQuad(x * z / p(0, 0), y * z / p(1, 1), z, half * z / p(0, 0),
                          (halfHeight > 0 ? halfHeight : half) * z / p(1, 1));
    }

    CLitScene m_lit{kWidth, kHeight};
    IRenderTexture* m_target = nullptr;
    std::unique_ptr<sealengine::CShader> m_shader;
    std::vector<ITexture*> m_textures;
};

} // namespace scenetest

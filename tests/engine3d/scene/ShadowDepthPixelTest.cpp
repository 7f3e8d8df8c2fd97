// The lit shaders' shadows and depth picture on the GL device, frames kept
// as PNG files: a box's shadow on a plane against a CPU ray cast, the
// shadow map's moments, the view depth of a plane and a concave corner,
// depth of field over that depth, soft fog edges and the edge pass.

#include "engine3d/scene/DepthOfFieldBuffer.h"
#include "engine3d/scene/ShadowMap.h"
#include "engine3d/scene/SsaoBuffer.h"
#include "engine3d/scene/SphereVolume.h"
#include "graphics/graphengined3d11/Resources.h"
#include "tests/engine3d/scene/LitShaderFixture.h"

namespace scenetest {
namespace {

struct SDepthScene;

class ShadowDepthPixelTest : public LitShaderFixture {
protected:
    // The scene's view depth drawn with nZ into a new format-2 target.
    IRenderTexture* DrawDepthPicture(const SDepthScene& scene);
};

// Four floats a texel of a float target.
std::vector<float> ReadFloats(IRenderTexture* target, graphengined3d11::CGraphEngine& engine)
{
    auto* own = static_cast<graphengined3d11::CRenderTarget*>(target);
    std::vector<float> texels(std::size_t(own->GetWidth()) * std::size_t(own->GetHeight()) * 4);
    EXPECT_TRUE(engine.Device().Gpu().ReadTextureFloats(own->GetGpuTexture(), texels.data()));
    return texels;
}

bool DrawStrip(IGraphEngine& engine, const SQuad& quad)
{
    const auto vertices = CLitScene::Vertices(quad);
    const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    IVertexBuffer* buffer = engine.CreateVertexBuffer();
    const bool drawn = buffer->CreateWithData(4, codes, 10, vertices.data()) && buffer->Bind() && buffer->DrawStrip();
    buffer->Release();
    return drawn;
}

TEST_F(ShadowDepthPixelTest, ABoxShadowsTheWallBehindIt)
{
    // The light comes steeply from the left over a wall behind the box, so
    // that the shadow shows beside the box, wider than the boundary margin.
    std::vector<float> lights = TestLights();
    const SVec3 light = Normalized({1, -0.2, 0.6});
    lights[8] = float(light.x);
    lights[9] = float(light.y);
    lights[10] = float(light.z);
    const SVec3 lo{-1.5, -1.5, 6.0};
    const SVec3 hi{1.5, 1.5, 7.5};
    const std::vector<SQuad> box = Box(lo, hi);
    SQuad plane;
    const SVec3 corners[4] = {{-8, 6, 10}, {8, 6, 10}, {-8, -6, 10}, {8, -6, 10}};
    for (int i = 0; i < 4; ++i)
        plane.corners[std::size_t(i)].position = corners[i];
    plane.normal = {0, 0, -1};

    // The map, fitted around the box's sphere (fit type 0), 512 texels.
    // Made on the engine itself, so that its float target can be read back.
    sealengine::ShadowMap map(*m_engine);
    ASSERT_TRUE(map.Create(3));
    map.view.lightDirection = {float(light.x), float(light.y), float(light.z)};
    map.view.cameraForward = {0.0f, 0.0f, 1.0f};
    sealengine::CSphereVolumeList casters;
    const SVec3 centre = (lo + hi) * 0.5;
    casters.Add({{float(centre.x), float(centre.y), float(centre.z)}, float(Length(hi - lo) / 2)});
    map.FitToCasters(0.1f, casters);
    ASSERT_TRUE(map.Begin());
    ASSERT_TRUE(m_engine->SetCullMode(0));
    math3d::SMatrix identity;
    math3d::MatrixIdentity(identity);
    for (const SQuad& face : box) {
        CDrawParam draw;
        ASSERT_TRUE(map.DrawCaster(identity, false, false, nullptr, nullptr, draw));
        ASSERT_TRUE(DrawStrip(*m_engine, face));
    }
    ASSERT_TRUE(map.Blur());
    ASSERT_TRUE(m_engine->EndEffectPass());

    ASSERT_TRUE(m_target->Begin());
    ASSERT_TRUE(m_engine->ClearWithDepth(0xFF000000, 1.0f));
    ASSERT_TRUE(m_engine->SetDepthTest(true));
    ASSERT_TRUE(m_engine->SetDepthWrite(true));
    ASSERT_TRUE(m_engine->SetBlendMode(0));
    ASSERT_TRUE(m_engine->SetCullMode(0));
    const float direction[3] = {float(light.x), float(light.y), float(light.z)};
    const auto drawLit = [&](const SQuad& quad, bool receive) {
        CDrawParam draw;
        CRenderParam render;
        m_lit.Fill(render, lights);
        // The box in blue, so that it shows against the wall.
        draw.diffuseColor[0] = receive ? 0.7f : 0.3f;
        draw.diffuseColor[1] = receive ? 0.7f : 0.5f;
        draw.diffuseColor[2] = 0.7f;
        draw.receiveShadow = receive;
        render.shadowEnabled = true;
        render.shadowFactor = 0.5f;
        render.SetShadowParam(sealengine::CRenderShadowParam(0.007f, map.GetShadowMatrix(), direction, 0.0f));
        ASSERT_TRUE(map.GetBlur().GetResult().GetTarget()->Bind(5, 1, 0, true));
        ASSERT_TRUE(DrawQuad(quad, draw, render, {3, 0}));
    };
    drawLit(plane, true);
    for (const SQuad& face : box)
        drawLit(face, false);
    ASSERT_TRUE(m_engine->EndEffectPass());
    ASSERT_TRUE(m_target->End());
    CTestSurface frame(kWidth, kHeight);
    ASSERT_TRUE(m_target->CopyToSurface(&frame));

    // The CPU ray cast: -1 off the plane (or behind the box), else whether
    // the point's way to the light meets the box.
    std::vector<int> shadowed(std::size_t(kWidth * kHeight), -1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool hidden = false;
            for (const SQuad& face : box) {
                const SQuadHit hit = m_lit.Hit(face, x, y);
                hidden = hidden || hit.inside || hit.nearEdge;
            }
            const SQuadHit hit = m_lit.Hit(plane, x, y);
            if (!hidden && hit.inside && !hit.nearEdge)
                shadowed[std::size_t(y * kWidth + x)] = RayMeetsBox(hit.position, light * -1.0, lo, hi) ? 1 : 0;
        }
    const SVec3 lit = SVec3{0.7, 0.7, 0.7} * LightTerm(lights, plane.normal);
    int counted[2] = {0, 0};
    graphtest::CompareFrame(
        "shadow-box-on-wall", frame,
        [&](int x, int y) {
            const int here = shadowed[std::size_t(y * kWidth + x)];
            if (here < 0)
                return SExpectedPixel{0, 0, 0, -1};
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight &&
                        shadowed[std::size_t(ny * kWidth + nx)] == 1 - here)
                        return SExpectedPixel{0, 0, 0, -1};
                }
            ++counted[here];
            return Pixel(lit * (here ? 0.5 : 1.0));
        },
        2);
    // Both sides of the boundary were judged.
    EXPECT_GT(counted[0], 100);
    EXPECT_GT(counted[1], 20);

    // The caster map holds depth and depth squared: on the box's top face
    // as the light sees it, (d, d^2) agree.
    const std::vector<float> moments = ReadFloats(map.GetTarget().GetTarget(), *m_engine);
    int checked = 0;
    for (std::size_t i = 0; i < moments.size(); i += 4) {
        const float d = moments[i];
        if (d >= 1.0f)
            continue;
        ++checked;
        ASSERT_NEAR(moments[i + 1], d * d, 0.001) << i / 4;
    }
    EXPECT_GT(checked, 1000);
}

// The view depth of a plane facing the camera (left) and of a concave
// corner, a floor meeting a back wall (right), as the depth picture holds
// it; 0 where nothing lies.
struct SDepthScene {
    SQuad plane = FacingQuad(-1.4, 0, 6, 1.0, 1.5);
    SQuad floor;
    SQuad wall;

    SDepthScene()
    {
        const SVec3 f[4] = {{0.2, -1, 9}, {3.5, -1, 9}, {0.2, -1, 4}, {3.5, -1, 4}};
        const SVec3 w[4] = {{0.2, 2, 9}, {3.5, 2, 9}, {0.2, -1, 9}, {3.5, -1, 9}};
        for (int i = 0; i < 4; ++i) {
            floor.corners[std::size_t(i)].position = f[i];
            wall.corners[std::size_t(i)].position = w[i];
        }
        floor.normal = {0, 1, 0};
        wall.normal = {0, 0, -1};
    }

    // -1 where an outline is too near to judge.
    double Depth(const CLitScene& lit, int x, int y) const
    {
        double depth = 0;
        for (const SQuad* quad : {&plane, &floor, &wall}) {
            const SQuadHit hit = lit.Hit(*quad, x, y);
            if (hit.nearEdge && quad != &floor && quad != &wall)
                return -1;
            if (hit.inside && (depth == 0 || hit.position.z < depth))
                depth = hit.position.z;
        }
        // The corner's outer outline.
        const SQuadHit floorHit = lit.Hit(floor, x, y);
        const SQuadHit wallHit = lit.Hit(wall, x, y);
        if ((floorHit.nearEdge && !wallHit.inside) || (wallHit.nearEdge && !floorHit.inside))
            return -1;
        return depth;
    }
};

IRenderTexture* ShadowDepthPixelTest::DrawDepthPicture(const SDepthScene& scene)
{
    IRenderTexture* target = m_engine->CreateRenderTexture();
    bool drawn = target->Create(kWidth, kHeight, 1, 2, 0, false) && target->Begin() &&
                 m_engine->ClearWithDepth(0x00000000, 1.0f) && m_engine->SetDepthTest(true) &&
                 m_engine->SetDepthWrite(true) && m_engine->SetBlendMode(0) && m_engine->SetCullMode(0);
    for (const SQuad* quad : {&scene.plane, &scene.floor, &scene.wall}) {
        CDrawParam draw;
        CRenderParam render;
        m_lit.Fill(render, TestLights());
        draw.depthOnly = true;
        drawn = drawn && DrawQuad(*quad, draw, render, {3, 0});
    }
    drawn = drawn && m_engine->EndEffectPass() && target->End();
    EXPECT_TRUE(drawn);
    return target;
}

TEST_F(ShadowDepthPixelTest, TheDepthPictureHoldsViewDepthAndDepthOfFieldMixesByIt)
{
    const SDepthScene scene;
    IRenderTexture* depthTarget = DrawDepthPicture(scene);
    const std::vector<float> texels = ReadFloats(depthTarget, *m_engine);
    std::vector<std::uint8_t> picture(std::size_t(kWidth * kHeight * 4));
    int bad = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float got = texels[std::size_t(y * kWidth + x) * 4];
            std::uint8_t* p = &picture[std::size_t(y * kWidth + x) * 4];
            p[0] = p[1] = p[2] = std::uint8_t(std::clamp(got * 25.0f, 0.0f, 255.0f));
            p[3] = 255;
            const double want = scene.Depth(m_lit, x, y);
            if (want < 0)
                continue;
            if (std::abs(got - want) > std::max(want * 0.001, 1e-6) && bad++ < 5)
                ADD_FAILURE() << "depth at " << x << "," << y << ": " << got << " against " << want;
        }
    EXPECT_EQ(bad, 0);
    testsupport::WritePng(testsupport::FrameFolder() + "/depth-picture.png", picture.data(), kWidth, kHeight,
                          kWidth * 4);

    // Depth of field over it: a striped picture mixed with its blur by
    // clamp(k |z - focus| / z, 0, 1); where the picture holds no depth the
    // sharp one stays.
    IRenderTexture* source = m_engine->CreateRenderTexture();
    ASSERT_TRUE(source->Create(kWidth, kHeight, 1, 1, 0, false));
    // Drawn over black as the layer draws its scene.
    ASSERT_TRUE(source->Begin());
    ASSERT_TRUE(m_engine->ClearWithDepth(0xFF000000, 1.0f));
    ASSERT_TRUE(m_engine->SetBlendCompose(EBlendCompose::Through));
    for (int stripe = 0; stripe < 8; ++stripe) {
        CDrawParam draw;
        CRenderParam render;
        m_lit.Fill(render, TestLights());
        draw.lighting = false;
        draw.diffuseColor[1] = draw.diffuseColor[2] = stripe % 2 ? 1.0f : 0.0f;
        const double x = -1 + 0.25 * stripe + 0.125;
        ASSERT_TRUE(DrawQuad(ScreenQuad(x, 0, 2, 0.125, 1.0), draw, render, {3, 0}));
    }
    ASSERT_TRUE(m_engine->EndEffectPass());
    ASSERT_TRUE(m_engine->SetBlendCompose(EBlendCompose::Straight));
    ASSERT_TRUE(source->End());
    CTestSurface sharp(kWidth, kHeight);
    ASSERT_TRUE(source->CopyToSurface(&sharp));

    sealengine::DepthOfFieldBuffer dof;
    ASSERT_TRUE(dof.Create(kWidth, kHeight, *m_scene));
    sealengine::DepthOfFieldSetting setting;
    setting.Enabled = true;
    // Focus 6 (the plane); the blur factor is (a3^2 / (a1 a2)) x width x
    // 27.777777 with a3 the third value in thousandths.
    setting.Values[0] = 6.0f;
    setting.Values[1] = 1.0f;
    setting.Values[2] = 30.0f;
    const double k = 0.03 * 0.03 / 6.0 * kWidth * 27.777777;
    ASSERT_TRUE(m_target->Begin());
    ASSERT_TRUE(m_engine->Clear(0xFF000000));
    ASSERT_TRUE(dof.Draw(source, depthTarget, *m_scene, 0, setting));
    ASSERT_TRUE(m_target->End());
    CTestSurface mixed(kWidth, kHeight);
    ASSERT_TRUE(m_target->CopyToSurface(&mixed));
    CTestSurface blurred(kWidth, kHeight);
    ASSERT_TRUE(dof.GetBlur().GetResult().GetTarget()->CopyToSurface(&blurred));
    graphtest::CompareFrame(
        "depth-of-field-over-depth", mixed,
        [&](int x, int y) {
            const double z = scene.Depth(m_lit, x, y);
            if (z < 0)
                return SExpectedPixel{0, 0, 0, -1};
            const double amount = z > 0 ? std::clamp(k * std::abs(z - 6.0) / z, 0.0, 1.0) : 0.0;
            SExpectedPixel want{0, 0, 0, 1};
            double* channel[3] = {&want.r, &want.g, &want.b};
            for (int c = 0; c < 3; ++c)
                *channel[c] = (sharp.Pixel(x, y)[c] * (1 - amount) + blurred.Pixel(x, y)[c] * amount) / 255.0;
            return want;
        },
        2);
    dof.Release();
    source->Release();
    depthTarget->Release();
}

// The ambient-occlusion formula on the CPU over a depth picture read back:
// 24 samples around each texel, each a whole number of texels away, read
// with its opposite; a pair whose depths put the surface through them
// nearer than the texel (in a crease) occludes it.
class CAmbientOcclusionModel {
public:
    CAmbientOcclusionModel(std::vector<float> texels, std::span<const float> values, double fieldOfView)
        : m_texels(std::move(texels)), m_values(values.begin(), values.end()),
          m_t(std::tan(fieldOfView * 0.5 * 0.017453292))
    {
    }

    // The light at a texel with every sample's offset moved by (dx, dy)
    // texels before it is rounded to whole texels.
    double Light(int x, int y, double dx = 0, double dy = 0) const
    {
        const double depth = Depth(x, y);
        if (depth <= 0)
            return 1;
        const double strength = m_values[3];
        const double turns = m_values[4];
        const double first = m_values[5];
        const double last = m_values[6];
        const double start = m_values[7];
        const double end = m_values[8];
        double occlusion = 0;
        for (int i = 0; i < 24; ++i) {
            const double radius = first + i * (last - first) / 24.0;
            const double angle = 2 * 3.14159265 * turns * i / 24.0;
            const double reach = radius * kHeight / (2 * depth * m_t);
            const int ox = int(std::round(std::sin(angle) * reach + dx));
            const int oy = int(std::round(std::cos(angle) * reach + dy));
            const double a = Depth(x + ox, y + oy);
            const double b = Depth(x - ox, y - oy);
            if (a <= 0 || b <= 0)
                continue;
            const double difference = depth - 2 * a * b / (a + b);
            if (difference > std::max(depth / 256, radius / 10))
                occlusion += std::clamp((end - difference) / (end - start), 0.0, 1.0);
        }
        return std::clamp(1 - strength * occlusion / 24.0, 0.0, 1.0);
    }
    // The least and the most light when offsets lying near half a texel
    // are rounded the other way, as the GPU's arithmetic may.
    std::pair<double, double> LightRange(int x, int y) const
    {
        double least = Light(x, y);
        double most = least;
        for (const double dx : {-0.01, 0.0, 0.01})
            for (const double dy : {-0.01, 0.0, 0.01}) {
                const double light = Light(x, y, dx, dy);
                least = std::min(least, light);
                most = std::max(most, light);
            }
        return {least, most};
    }

private:
    double Depth(int x, int y) const
    {
        x = std::clamp(x, 0, kWidth - 1);
        y = std::clamp(y, 0, kHeight - 1);
        return m_texels[std::size_t(y * kWidth + x) * 4];
    }

    std::vector<float> m_texels;
    std::vector<double> m_values;
    double m_t;
};

TEST_F(ShadowDepthPixelTest, AmbientOcclusionOverTheDepthPictureAndAlone)
{
    const SDepthScene scene;
    IRenderTexture* depthTarget = DrawDepthPicture(scene);
    // Strength 6, three turns, radii 0.2 to 0.6 (no sample of the plane
    // reaches the floor), occluding up to 3 nearer.
    const float values[] = {0.5f, 0.75f, 1.0f, 6.0f, 3.0f, 0.2f, 0.6f, 0.0f, 3.0f};
    sealengine::SProjectionRecord projection;
    projection.width = kWidth;
    projection.height = kHeight;
    projection.fieldOfView = 60.0f;
    projection.nearDistance = 0.5f;
    projection.farDistance = 100.0f;
    const CAmbientOcclusionModel model(ReadFloats(depthTarget, *m_engine), values, 60.0);

    sealengine::SsaoBuffer ssao;
    ASSERT_TRUE(ssao.Create(0, 0, kWidth, kHeight, *m_scene));
    ASSERT_TRUE(ssao.Draw(*m_scene, depthTarget, projection, values, {kWidth, kHeight}));
    // The picture reaches past the viewport by a band; without one in the
    // depth picture, the band repeats the occlusion at the edges.
    const graphics::SGuardBand& band = ssao.GetBand();
    CTestSurface picture(band.PictureWidth(), band.PictureHeight());
    ASSERT_TRUE(ssao.GetBlur().GetResult().GetTarget()->CopyToSurface(&picture));
    CTestSurface blurred(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(picture.Pixel(band.margin, y + band.margin), 4 * kWidth, blurred.Pixel(0, y));
    // The blur: five texels across, then five down (pairs read as one
    // linear sample), edges repeated.
    const auto clampX = [](int x) { return std::clamp(x, 0, kWidth - 1); };
    const auto clampY = [](int y) { return std::clamp(y, 0, kHeight - 1); };
    std::vector<std::pair<double, double>> light(std::size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            light[std::size_t(y * kWidth + x)] = model.LightRange(x, y);
    testsupport::WritePng(testsupport::FrameFolder() + "/ambient-occlusion-over-depth.png", blurred.Pixel(0, 0),
                          kWidth, kHeight, blurred.GetPitch());
    int darkCorner = 0;
    int bad = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            double least = 0;
            double most = 0;
            for (int j = -2; j <= 2; ++j)
                for (int i = -2; i <= 2; ++i) {
                    const auto [low, high] = light[std::size_t(clampY(y + j) * kWidth + clampX(x + i))];
                    least += low / 25;
                    most += high / 25;
                }
            // The occlusion is the picture's alpha.
            const int got = 255 - blurred.Pixel(x, y)[3];
            darkCorner += most < 0.8 && got < 204;
            if ((got < least * 255 - 4 || got > most * 255 + 4) && bad++ < 5)
                ADD_FAILURE() << "occlusion at " << x << "," << y << ": " << got << " against " << least * 255
                              << " to " << most * 255;
        }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(darkCorner, 20) << "the corner darkens";
    // The plane facing the camera keeps its light (within 2).
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const SQuadHit hit = m_lit.Hit(scene.plane, x, y);
            if (hit.inside && !hit.nearEdge) {
                EXPECT_LE(blurred.Pixel(x, y)[3], 2) << x << "," << y;
            }
        }

    // Alone, the debug view: the scene's place (the picture's colour, its
    // cover) made white and darkened by the occlusion, grey where it
    // darkens, white elsewhere; where the scene is not, what lay there.
    // Laid over the layer, the layer mixed toward the colour by it.
    const std::uint8_t under[3] = {0x20, 0x40, 0xC0};
    const std::uint8_t colour[3] = {0x80, 0x60, 0x10};
    for (const bool only : {true, false}) {
        SCOPED_TRACE(only);
        ASSERT_TRUE(m_target->Begin());
        ASSERT_TRUE(m_engine->Clear(0xFF2040C0));
        ASSERT_TRUE(ssao.Composite(*m_scene, 0x00806010, only));
        ASSERT_TRUE(m_target->End());
        CTestSurface laid(kWidth, kHeight);
        ASSERT_TRUE(m_target->CopyToSurface(&laid));
        graphtest::CompareFrame(
            only ? "ambient-occlusion-alone" : "ambient-occlusion-laid", laid,
            [&](int x, int y) {
                const double cover = blurred.Pixel(x, y)[0] / 255.0;
                const double occlusion = blurred.Pixel(x, y)[3] / 255.0;
                double rgb[3];
                for (int c = 0; c < 3; ++c)
                    rgb[c] = only ? std::min(under[c] / 255.0 + cover, 1.0) * (1 - occlusion)
                                  : colour[c] / 255.0 * cover * occlusion + under[c] / 255.0 * (1 - occlusion);
                // The alpha written is the last draw's, the occlusion.
                return SExpectedPixel{rgb[0], rgb[1], rgb[2], occlusion};
            },
            2);
    }
    ssao.Release();
    depthTarget->Release();
}

TEST_F(ShadowDepthPixelTest, SoftFogEdgesFadeWhereTheQuadMeetsTheFloor)
{
    // The depth picture of an opaque floor over the lower half of the view.
    SQuad floor;
    const SVec3 f[4] = {{-8, -1, 14}, {8, -1, 14}, {-8, -1, 2.5}, {8, -1, 2.5}};
    for (int i = 0; i < 4; ++i)
        floor.corners[std::size_t(i)].position = f[i];
    floor.normal = {0, 1, 0};
    IRenderTexture* depthTarget = m_engine->CreateRenderTexture();
    ASSERT_TRUE(depthTarget->Create(kWidth, kHeight, 1, 2, 0, false));
    ASSERT_TRUE(depthTarget->Begin());
    ASSERT_TRUE(m_engine->ClearWithDepth(0x00000000, 1.0f));
    ASSERT_TRUE(m_engine->SetDepthTest(true));
    ASSERT_TRUE(m_engine->SetDepthWrite(true));
    ASSERT_TRUE(m_engine->SetBlendMode(0));
    ASSERT_TRUE(m_engine->SetCullMode(0));
    {
        CDrawParam draw;
        CRenderParam render;
        m_lit.Fill(render, TestLights());
        draw.depthOnly = true;
        ASSERT_TRUE(DrawQuad(floor, draw, render, {3, 0}));
    }
    ASSERT_TRUE(m_engine->EndEffectPass());
    ASSERT_TRUE(depthTarget->End());

    // A quad standing in it at depth 6: faded over one unit above the
    // floor, kept whole where the floor lies behind it by more and where
    // nothing lies behind it.
    const double distance = 1.0;
    const SQuad quad = FacingQuad(0, -0.5, 6, 1.5, 1.5);
    const SVec3 colour{0.9, 0.6, 0.3};
    SItem item;
    item.quad = quad;
    item.setup = [&](CDrawParam& draw, CRenderParam& render) {
        draw.lighting = false;
        draw.diffuseColor[0] = float(colour.x);
        draw.diffuseColor[1] = float(colour.y);
        draw.diffuseColor[2] = float(colour.z);
        draw.softFogEdge = true;
        render.softFogEdgeMode = 1;
        render.softFogEdgeDistance = float(distance);
        render.depthMap = depthTarget;
        render.depthMapWidth = kWidth;
        render.depthMapHeight = kHeight;
    };
    int faded = 0;
    int whole = 0;
    item.expected = [&](const SQuadHit& hit, const SQuad&) {
        const SQuadHit behind = m_lit.Hit(floor, hit.x, hit.y);
        if (behind.nearEdge)
            return SExpectedPixel{0, 0, 0, -1};
        const double alpha = behind.inside ? std::clamp((behind.position.z - 6.0) / distance, 0.0, 1.0) : 1.0;
        ++(alpha < 1 ? faded : whole);
        return Pixel(colour, alpha);
    };
    Run("soft-fog-edge", {item}, TestLights());
    EXPECT_GT(faded, 50);
    EXPECT_GT(whole, 50);
    depthTarget->Release();
}

// A sphere of the radius about the origin, moved to centre, as a triangle
// list with outward normals, its triangles wound as the engine counts
// front faces.
std::vector<viewtrans::SModelVertex> Sphere(SVec3 centre, double radius, int rings, int segments)
{
    const auto vertex = [&](int ring, int segment) {
        const double theta = kPi * ring / rings;
        const double phi = 2 * kPi * segment / segments;
        const SVec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        viewtrans::SModelVertex v{};
        const SVec3 p = centre + n * radius;
        v.position[0] = float(p.x);
        v.position[1] = float(p.y);
        v.position[2] = float(p.z);
        v.normal[0] = float(n.x);
        v.normal[1] = float(n.y);
        v.normal[2] = float(n.z);
        v.colours[0] = v.colours[1] = 0xFFFFFFFF;
        v.blendWeights[0] = 1.0f;
        return v;
    };
    std::vector<viewtrans::SModelVertex> out;
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
            const auto a = vertex(ring, segment);
            const auto b = vertex(ring, segment + 1);
            const auto c = vertex(ring + 1, segment);
            const auto d = vertex(ring + 1, segment + 1);
            out.insert(out.end(), {a, b, c, b, d, c});
        }
    return out;
}

TEST_F(ShadowDepthPixelTest, TheEdgePassOutlinesASphereEdgeWidthWide)
{
    const SVec3 centre{0, 0, 6};
    const double radius = 1.2;
    const double width = 0.6;
    const auto sphere = Sphere(centre, radius, 32, 64);
    const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(m_target->Begin());
    ASSERT_TRUE(m_engine->ClearWithDepth(0xFF000000, 1.0f));
    ASSERT_TRUE(m_engine->SetDepthTest(true));
    ASSERT_TRUE(m_engine->SetDepthWrite(true));
    ASSERT_TRUE(m_engine->SetBlendMode(0));
    for (const bool edgePass : {true, false}) {
        CDrawParam draw;
        CRenderParam render;
        m_lit.Fill(render, TestLights());
        draw.lighting = false;
        draw.diffuseColor[0] = 0.2f;
        draw.diffuseColor[1] = 0.4f;
        draw.diffuseColor[2] = 0.8f;
        render.edgePass = edgePass;
        draw.edge = true;
        render.edgeWidth = float(width);
        render.edgeColor[0] = 1.0f;
        // The shell shows its inside: the faces toward the eye are culled.
        ASSERT_TRUE(m_engine->SetCullMode(edgePass ? 1 : 0));
        ASSERT_TRUE(m_shader->Draw(draw, render, {3, 0}));
        IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
        ASSERT_TRUE(buffer->CreateWithData(int(sphere.size()), codes, 10, sphere.data()));
        ASSERT_TRUE(buffer->Bind() && buffer->DrawTriangles(0, int(sphere.size() / 3)));
        buffer->Release();
    }
    ASSERT_TRUE(m_engine->SetCullMode(0));
    ASSERT_TRUE(m_engine->EndEffectPass());
    ASSERT_TRUE(m_target->End());
    CTestSurface frame(kWidth, kHeight);
    ASSERT_TRUE(m_target->CopyToSurface(&frame));
    // A pixel's ray passes the centre at a distance; within the radius it
    // sees the sphere, within radius + width the outline.
    const double pixel = 2 * centre.z * std::tan(kPi / 6) / kHeight;
    const math3d::SMatrix& p = m_lit.Projection();
    int outline = 0;
    graphtest::CompareFrame("edge-pass-sphere", frame, [&](int x, int y) {
        const SVec3 ray = Normalized({((x + 0.5) / kWidth * 2 - 1) / p(0, 0), (1 - (y + 0.5) / kHeight * 2) / p(1, 1), 1});
        const double along = Dot(centre, ray);
        const double passing = Length(centre - ray * along);
        const double margin = 1.5 * pixel;
        if (std::abs(passing - radius) < margin || std::abs(passing - radius - width) < margin)
            return SExpectedPixel{0, 0, 0, -1};
        if (passing < radius)
            return Pixel({0.2, 0.4, 0.8});
        if (passing < radius + width) {
            ++outline;
            return Pixel({1, 0, 0});
        }
        return Pixel({0, 0, 0});
    });
    EXPECT_GT(outline, 30);
}

} // namespace
} // namespace scenetest

// The lit 3-D shaders on the GL device (Mesa's llvmpipe where there is no
// GPU) against a CPU model of the formulas docs/shaders.md states, each frame
// kept as a PNG file: lighting, fog and sky, bump, specular, light maps and
// overlays, grey scale, screen alpha multiply, vertex colours and the debug
// views; every switch set a scene draw asks for links and draws.

#include "tests/engine3d/scene/LitShaderFixture.h"

namespace scenetest {
namespace {

using LitShaderPixelTest = LitShaderFixture;

// Both quads stand square to the camera, and only the normal they carry differs. The light shines
// along +z, so the first gets a Lambert factor of 1 and the second cos 60 = 0.5. The turned normal
// also points upwards (y = 0.866), which moves its ambient light towards the sky colour.
TEST_F(LitShaderPixelTest, PlanesLitAtZeroAndSixtyDegrees)
{
    // The same light on two quads: one faces it, the other's normal is
    // turned 60 degrees away about the x axis.
    std::vector<float> lights = TestLights();
    // Three different values, so that a mix-up of channels would show.
    const SVec3 diffuse{0.9, 0.8, 0.7};
    std::vector<SItem> items;
    for (const double degrees : {0.0, 60.0}) {
        SItem item;
        // Centres at -0.5 and 0.5 with a half width of 0.4 leave a gap between the quads, where
        // Run expects the black background.
        item.quad = ScreenQuad(degrees == 0 ? -0.5 : 0.5, 0, 4, 0.4);
        const double a = degrees * kPi / 180;
        item.quad.normal = {0, std::sin(a), -std::cos(a)};
        // Captured by value: the functions are called from Run, when the loop's own variables are
        // gone.
        item.setup = [=](CDrawParam& draw, CRenderParam&) {
            draw.diffuseColor[0] = float(diffuse.x);
            draw.diffuseColor[1] = float(diffuse.y);
            draw.diffuseColor[2] = float(diffuse.z);
        };
        item.expected = [=](const SQuadHit&, const SQuad& quad) {
            return Pixel(diffuse * LightTerm(lights, Normalized(quad.normal)));
        };
        items.push_back(item);
    }
    Run("lit-planes-0-and-60-degrees", items, lights);
}

TEST_F(LitShaderPixelTest, FogAtThreeDistancesAndTheSkyInThreeDirections)
{
    std::vector<float> lights = TestLights();
    // Thirteen values for entries 20 to 32, in the order the model reads them: the two scattering
    // strengths, g, the divisor of the strengths' sum, the light's direction, and two colours that
    // are multiplied.
    const float fog[] = {0.02f, 0.01f, 0.5f, 1.0f, 0.6f, -0.3f, 1.0f, 1.0f, 0.9f, 0.7f, 0.8f, 0.8f, 0.8f};
    std::copy(std::begin(fog), std::end(fog), lights.begin() + 20);
    // All the fogged quads have the same normal and colour, so their lit colour is worked out
    // once: in red 0.5 x 0.74 = 0.37.
    const SVec3 lit = SVec3{0.5, 0.5, 0.5} * LightTerm(lights, {0, 0, -1});
    std::vector<SItem> items;
    // With strengths of 0.02 and 0.01, the share of light that gets through straight ahead is
    // exp(-0.03 x distance): 0.86 at 5, 0.55 at 20 and 0.17 at 60.
    const double depths[3] = {5, 20, 60};
    for (int i = 0; i < 3; ++i) {
        SItem item;
        // ScreenQuad sizes the quad by its depth, so the three look equally large however far away
        // they are.
        item.quad = ScreenQuad(-0.6 + 0.6 * i, 0.5, depths[i], 0.22);
        item.setup = [](CDrawParam& draw, CRenderParam& render) {
            render.fogMode = 1;
            draw.diffuseColor[0] = draw.diffuseColor[1] = draw.diffuseColor[2] = 0.5f;
        };
        // Both fog values are worked out at the corners and then interpolated. Taking them from
        // the pixel's own position would give slightly different numbers, since the exponential is
        // not linear across the quad.
        item.expected = [=](const SQuadHit& hit, const SQuad& quad) {
            const double e = hit.Interpolate(quad, [&](const SCorner& c) { return Extinction(lights, c.position); });
            const SVec3 in = hit.Interpolate(quad, [&](const SCorner& c) {
                return InScattering(lights, c.position, 1 - Extinction(lights, c.position));
            });
            return Pixel(lit * e + in);
        };
        items.push_back(item);
    }
    const double skyAt[3][2] = {{-0.6, -0.5}, {0.0, -0.4}, {0.6, -0.6}};
    for (const auto& at : skyAt) {
        SItem item;
        item.quad = ScreenQuad(at[0], at[1], 10, 0.2);
        // The sky needs no fogMode; the skyDome switch alone selects it.
        item.setup = [](CDrawParam& draw, CRenderParam&) { draw.skyDome = true; };
        // A share of 1 means the whole in-scattered light and nothing of the surface. The ray is
        // normalised in the model, so the depth of 10 does not enter; the three centres just give
        // three directions.
        item.expected = [=](const SQuadHit& hit, const SQuad& quad) {
            return Pixel(hit.Interpolate(quad, [&](const SCorner& c) { return InScattering(lights, c.position, 1); }));
        };
        items.push_back(item);
    }
    Run("fog-and-sky", items, lights);
}

// The table the graph engine builds for specular light, sampled as the
// linear filter does: row i holds (j / 256) ^ (i / 256 x 32).
double SpecularTable(double u, double v)
{
    // One table entry, with indices beyond the edge held at the edge and the value cut to 8 bits.
    // Row 128 has the exponent 16: at j = 255 the power is 0.9393, times 255 is 239.5, cut to 239,
    // so the entry reads 0.937.
    const auto texel = [](int i, int j) {
        i = std::clamp(i, 0, 255);
        j = std::clamp(j, 0, 255);
        const double value = std::pow(j / 256.0, i / 256.0 * 32.0);
        return std::floor(std::clamp(value, 0.0, 1.0) * 255.0) / 255.0;
    };
    // Entries have their centres at half steps, hence the 0.5. u = 0.5 gives 127.5, halfway
    // between entries 127 and 128.
    const double s = u * 256 - 0.5;
    const double t = v * 256 - 0.5;
    // Floor and not a plain cast: for u = 0, s is -0.5 and has to give -1 with a fraction of 0.5.
    // A cast would give 0 and a negative fraction.
    const int j = int(std::floor(s));
    const int i = int(std::floor(t));
    const double fs = s - j;
    const double ft = t - i;
    return (texel(i, j) * (1 - fs) + texel(i, j + 1) * fs) * (1 - ft) +
           (texel(i + 1, j) * (1 - fs) + texel(i + 1, j + 1) * fs) * ft;
}

// The diffuse part is kept low so that the sum stays below 1: in red at the middle about 0.2 x
// 0.74 + 0.5 x 0.94 = 0.62.
TEST_F(LitShaderPixelTest, SpecularPeakFromTheTable)
{
    std::vector<float> lights = TestLights();
    const SVec3 specular{0.5, 0.4, 0.3};
    SItem item;
    item.quad = ScreenQuad(0, 0, 3, 0.9);
    item.setup = [=](CDrawParam& draw, CRenderParam& render) {
        render.specularMode = 1;
        draw.diffuseColor[0] = draw.diffuseColor[1] = draw.diffuseColor[2] = 0.2f;
        draw.specularIntensity = 16.0f;
        draw.specularColor[0] = float(specular.x);
        draw.specularColor[1] = float(specular.y);
        draw.specularColor[2] = float(specular.z);
    };
    // The highlight depends on the pixel: the direction to the eye is the hit position turned
    // round, as the eye is at the origin. In the middle of the quad the halfway vector equals the
    // normal and the table is read at u = 1, where the held edge entry gives about 0.937, not 1.
    item.expected = [=](const SQuadHit& hit, const SQuad&) {
        const SVec3 n{0, 0, -1};
        const SVec3 toLight = Normalized(Values(lights, 8)) * -1.0;
        const SVec3 halfway = Normalized(toLight + Normalized(hit.position * -1.0));
        // An intensity of 16 out of 32 reads the table at v = 0.5, the mean of rows 127 and 128,
        // which have the exponents 15.875 and 16.
        const double peak = SpecularTable(std::clamp(Dot(n, halfway), 0.0, 1.0), 16.0 / 32.0);
        return Pixel(SVec3{0.2, 0.2, 0.2} * LightTerm(lights, n) + specular * peak);
    };
    Run("specular-peak", {item}, lights);
}

TEST_F(LitShaderPixelTest, BumpModesWithAKnownNormalMap)
{
    // Light from the right: a normal map leaning the surface to the right
    // brightens it alike in all three modes (its height is the top, so the
    // parallax and relief offsets move over a plain texture).
    std::vector<float> lights = TestLights();
    // With entry 9 left at 0 the light travels along (-1, 0, 1), so the direction towards it is
    // (0.707, 0, -0.707).
    lights[8] = -1.0f;
    lights[10] = 1.0f;
    // The same three bytes as in the normal map's colour word below; the two have to be changed
    // together.
    const std::uint8_t bytes[3] = {0xC0, 0x80, 0xEE};
    ITexture* normalMap = Kept(Texture("normal", true, 0xC080EEFF));
    ITexture* white = Kept(Texture("white", false));
    // Bytes 0 to 255 stand for -1 to 1: 0xC0 is 0.506, 0x80 is 0.004 and 0xEE is 0.867.
    const SVec3 m{bytes[0] / 255.0 * 2 - 1, bytes[1] / 255.0 * 2 - 1, bytes[2] / 255.0 * 2 - 1};
    const SVec3 n{0, 0, -1};
    const SVec3 t{1, 0, 0};
    // Takes the map's vector from the tangent frame into the scene; its y goes along Cross(n, t),
    // which is (0, -1, 0). The result, about (0.504, -0.004, -0.864), has a Lambert factor of
    // 0.967, against 0.707 for the flat quad.
    const SVec3 bumped = Normalized(t * m.x + Cross(n, t) * m.y + n * m.z);
    std::vector<SItem> items;
    for (int mode = 1; mode <= 3; ++mode) {
        SItem item;
        item.quad = ScreenQuad(-0.6 + 0.6 * (mode - 1), 0, 4, 0.25);
        // The second quality value picks the bump mode. The expected colour does not depend on it,
        // so the three quads must come out alike.
        item.quality = {3, mode};
        item.setup = [=](CDrawParam& draw, CRenderParam&) {
            draw.texture = white;
            draw.bump = true;
            draw.normalTexture = normalMap;
            draw.diffuseColor[0] = draw.diffuseColor[1] = draw.diffuseColor[2] = 0.8f;
        };
        item.expected = [=](const SQuadHit&, const SQuad&) { return Pixel(SVec3{0.8, 0.8, 0.8} * LightTerm(lights, bumped)); };
        items.push_back(item);
    }
    // Without the map the same light falls at 45 degrees.
    SItem flat;
    // A control without the bump switch, placed below the row: if the map had no effect, the quads
    // above would look like this one.
    flat.quad = ScreenQuad(0, -0.65, 4, 0.2);
    flat.setup = [=](CDrawParam& draw, CRenderParam&) {
        draw.texture = white;
        draw.diffuseColor[0] = draw.diffuseColor[1] = draw.diffuseColor[2] = 0.8f;
    };
    flat.expected = [=](const SQuadHit&, const SQuad&) { return Pixel(SVec3{0.8, 0.8, 0.8} * LightTerm(lights, n)); };
    items.push_back(flat);
    Run("bump-modes-1-to-3", items, lights);
}

// Unlit quads: the colour a case gives, in a row of up to four.
struct SFlatCase {
    // Called with fresh parameters that already hold the camera and the lights, so a case sets
    // just what differs.
    std::function<void(CDrawParam&, CRenderParam&)> setup;
    std::function<SExpectedPixel(const SQuadHit&, const SQuad&)> expected;
};

// Seven cases in two rows. The quads that need corner colours of their own are picked by their
// index further down, so the order of the list matters.
TEST_F(LitShaderPixelTest, LightMapsOverlaysGreyScaleAlphaAndVertexColours)
{
    // Texture colours are written as 0xRRGGBBAA, unlike the vertex colours, which have alpha in
    // front.
    ITexture* silver = Kept(Texture("silver", false, 0xC0C0C0FF));
    ITexture* lightMap = Kept(Texture("light map", false, 0x80FF40FF));
    ITexture* red = Kept(Texture("red", false, 0xFF0000FF));
    ITexture* blue = Kept(Texture("blue", false, 0x0000FFFF));
    const double s = 0xC0 / 255.0;
    const SVec3 colour{0.8, 0.4, 0.2};
    // The weighted sum for this colour is 0.239 + 0.235 + 0.023 = 0.497.
    const double luminance = 0.299 * 0.8 + 0.587 * 0.4 + 0.114 * 0.2;
    // With lighting off, the expected values need no light term, and the light block given to Run
    // has no say in them.
    const auto unlit = [](CDrawParam& draw, SVec3 c) {
        draw.lighting = false;
        draw.diffuseColor[0] = float(c.x);
        draw.diffuseColor[1] = float(c.y);
        draw.diffuseColor[2] = float(c.z);
    };
    std::vector<SFlatCase> cases = {
        // A light map multiplies the texture.
        {[=](CDrawParam& draw, CRenderParam& render) {
             unlit(draw, {1, 1, 1});
             draw.texture = silver;
             draw.lightMapTexture = lightMap;
             // The map hangs on the draw and its mode on the render block; the case sets both.
             // Expected are 0.753 x 0.502 = 0.378 in red, 0.753 in green and 0.753 x 0.251 = 0.189
             // in blue.
             render.lightMapMode = 1;
         },
         [=](const SQuadHit&, const SQuad&) { return Pixel(SVec3{s * 0x80 / 255.0, s, s * 0x40 / 255.0}); }},
        // Two materials: red where the blend byte is 0 (left), blue where it
        // is 255 (right).
        {[=](CDrawParam& draw, CRenderParam&) {
             unlit(draw, {1, 1, 1});
             draw.texture = silver;
             // The two overlays take the place of the silver texture: the expected colour has no
             // share of it.
             draw.overlapTexture1 = red;
             draw.overlapTexture2 = blue;
         },
         [=](const SQuadHit& hit, const SQuad& quad) {
             // The blend byte is the top byte of the second vertex colour, interpolated between
             // the corners, so the quad shows a run from red to blue and not a hard border.
             const double blend = hit.Interpolate(quad, [](const SCorner& c) { return double(c.colour1 >> 24) / 255.0; });
             return Pixel(SVec3{1 - blend, 0, blend});
         }},
        // Grey scale 0.5 and 1 (0 is the plain colour).
        {[=](CDrawParam& draw, CRenderParam&) {
             unlit(draw, colour);
             // Halfway between the colour and its luminance: red becomes 0.8 x 0.5 + 0.497 x 0.5 =
             // 0.648.
             draw.grayscale = 0.5f;
         },
         [=](const SQuadHit&, const SQuad&) {
             return Pixel(colour * 0.5 + SVec3{luminance, luminance, luminance} * 0.5);
         }},
        {[=](CDrawParam& draw, CRenderParam&) {
             unlit(draw, colour);
             draw.grayscale = 1.0f;
         },
         [=](const SQuadHit&, const SQuad&) { return Pixel(SVec3{luminance, luminance, luminance}); }},
        {[=](CDrawParam& draw, CRenderParam&) { unlit(draw, colour); },
         [=](const SQuadHit&, const SQuad&) { return Pixel(colour); }},
        // Screen alpha multiply darkens by alpha.
        {[=](CDrawParam& draw, CRenderParam&) {
             unlit(draw, colour);
             // Colour and alpha both come out halved: (0.4, 0.2, 0.1) with alpha 0.5.
             draw.alpha = 0.5f;
             draw.screenAlphaMultiply = true;
         },
         [=](const SQuadHit&, const SQuad&) { return Pixel(colour * 0.5, 0.5); }},
        // Vertex colours are 0xAARRGGBB words: translucent red on top,
        // green below.
        {[=](CDrawParam& draw, CRenderParam&) { unlit(draw, {1, 1, 1}); },
         [=](const SQuadHit& hit, const SQuad& quad) {
             // Channels are interpolated as bytes and divided by 255 at the end. Blue is 0 at all
             // four corners, so the model leaves it out.
             const double red = hit.Interpolate(quad, [](const SCorner& c) { return double((c.colour >> 16) & 0xFF); });
             const double green = hit.Interpolate(quad, [](const SCorner& c) { return double((c.colour >> 8) & 0xFF); });
             const double alpha = hit.Interpolate(quad, [](const SCorner& c) { return double(c.colour >> 24); });
             return Pixel(SVec3{red / 255, green / 255, 0}, alpha / 255);
         }},
    };
    std::vector<SItem> items;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SItem item;
        // Four quads to a row, at x = -0.75, -0.25, 0.25 and 0.75; cases 0 to 3 go above and 4 to
        // 6 below.
        item.quad = ScreenQuad(-0.75 + 0.5 * double(i % 4), i < 4 ? 0.5 : -0.5, 4, 0.2);
        // The two-material case. Corners 1 and 3 are the right-hand ones; without these values the
        // default of all ones would show the second overlay everywhere.
        if (i == 1) {
            item.quad.corners[1].colour1 = item.quad.corners[3].colour1 = 0xFF000000;
            item.quad.corners[0].colour1 = item.quad.corners[2].colour1 = 0x00000000;
        }
        // The vertex colour case: corners 0 and 1 are the top edge, 2 and 3 the bottom one.
        if (i == 6) {
            item.quad.corners[0].colour = item.quad.corners[1].colour = 0x80FF0000;
            item.quad.corners[2].colour = item.quad.corners[3].colour = 0xFF00FF00;
        }
        item.setup = cases[i].setup;
        item.expected = cases[i].expected;
        items.push_back(item);
    }
    Run("light-map-overlays-grey-alpha-vertex-colours", items, TestLights());
}

TEST_F(LitShaderPixelTest, DebugViews)
{
    std::vector<float> lights = TestLights();
    ITexture* picture = Kept(Texture("picture", false, 0x4080C0FF));
    const SVec3 texel{0x40 / 255.0, 0x80 / 255.0, 0xC0 / 255.0};
    const SVec3 n{0, 0, -1};
    // In the order of debugMode 1 to 4, hence the view - 1 below. Normals are shown moved from
    // -1..1 to 0..1, so (0, 0, -1) becomes (0.5, 0.5, 0).
    const SExpectedPixel views[4] = {
        Pixel(n * 0.5 + SVec3{0.5, 0.5, 0.5}), // normals
        Pixel(LightTerm(lights, n)),            // lighting on white
        Pixel({1, 1, 1}),                       // no shadow falls
        Pixel(texel),                           // the texture unlit
    };
    std::vector<SItem> items;
    for (int view = 1; view <= 4; ++view) {
        SItem item;
        item.quad = ScreenQuad(-0.75 + 0.5 * (view - 1), 0, 4, 0.2);
        item.setup = [=](CDrawParam& draw, CRenderParam& render) {
            render.debugMode = view;
            draw.texture = picture;
            // A diffuse colour that must not show: none of the four expected colours contains it.
            draw.diffuseColor[0] = 0.5f;
        };
        const SExpectedPixel expected = views[view - 1];
        item.expected = [=](const SQuadHit&, const SQuad&) { return expected; };
        items.push_back(item);
    }
    Run("debug-views-1-to-4", items, lights);
}

// Compares no pixels. A set of switches passes when its shader can be set up, the quad is drawn
// and GL reports no error, which is enough to find a combination that does not compile or link.
TEST_F(LitShaderPixelTest, EverySwitchSetOfTheScenesDrawsLinksAndDraws)
{
    ITexture* picture = Kept(Texture("picture", true, 0x4080C0FF));
    ITexture* normalMap = Kept(Texture("normal", true, 0x8080FFFF));
    // Stands in as the depth map that the soft fog edge reads. It is a target apart from m_target,
    // so the draws do not read the texture they are writing to.
    IRenderTexture* depth = m_engine->CreateRenderTexture();
    ASSERT_TRUE(depth->Create(kWidth, kHeight, 1, 2, 0, false));
    COneBone bone;
    // Shared by many of the sets below; translucent builds on it in turn. References are enough
    // for the captures here, as the lambdas are called while the test's locals still exist.
    const auto textured = [&](CDrawParam& draw, CRenderParam& render) {
        draw.texture = picture;
        render.shadowEnabled = true;
        draw.receiveShadow = true;
        render.fogMode = 1;
    };
    const auto translucent = [&](CDrawParam& draw, CRenderParam& render) {
        textured(draw, render);
        draw.alpha = 0.5f;
        render.softFogEdgeMode = 1;
        render.softFogEdgeDistance = 2.0f;
        render.depthMap = depth;
        draw.softFogEdge = true;
    };
    const std::vector<std::pair<const char*, std::function<void(CDrawParam&, CRenderParam&)>>> draws = {
        {"main pass",
         [&](CDrawParam& draw, CRenderParam& render) {
             textured(draw, render);
             render.specularMode = 1;
             render.lightMapMode = 1;
             draw.specularIntensity = 8.0f;
             draw.lightMapTexture = picture;
             draw.bump = true;
             draw.normalTexture = normalMap;
         }},
        {"skinned main pass",
         [&](CDrawParam& draw, CRenderParam& render) {
             textured(draw, render);
             draw.skinning = true;
             // One object serves as both the matrices and the palette.
             draw.boneMatrices = &bone;
             draw.bonePalette = &bone;
         }},
        {"instanced main pass",
         [&](CDrawParam& draw, CRenderParam& render) {
             // Two copies, the second half a unit to the right.
             textured(draw, render);
             draw.instanceMatrices.resize(2);
             math3d::MatrixIdentity(draw.instanceMatrices[0]);
             math3d::MatrixTranslation(draw.instanceMatrices[1], {0.5f, 0.0f, 0.0f});
         }},
        {"edge pass",
         [&](CDrawParam& draw, CRenderParam& render) {
             textured(draw, render);
             render.edgePass = true;
             draw.edge = true;
         }},
        {"translucent depth pass", textured},
        {"depth map",
         [&](CDrawParam& draw, CRenderParam& render) {
             textured(draw, render);
             draw.depthOnly = true;
         }},
        {"translucent pass", translucent},
        {"additive pass",
         [&](CDrawParam& draw, CRenderParam& render) {
             translucent(draw, render);
             draw.zOffset = true;
         }},
        {"billboard",
         [&](CDrawParam& draw, CRenderParam& render) {
             translucent(draw, render);
             draw.lighting = false;
         }},
        {"particle",
         [&](CDrawParam& draw, CRenderParam&) {
             draw.texture = picture;
             draw.lighting = false;
             draw.screenAlphaMultiply = true;
             draw.grayscale = 0.5f;
         }},
        {"line", [&](CDrawParam& draw, CRenderParam&) { draw.lighting = false; }},
        {"sphere",
         [&](CDrawParam& draw, CRenderParam& render) {
             render.fogMode = 1;
             draw.skyDome = true;
         }},
        {"environment map",
         [&](CDrawParam& draw, CRenderParam& render) {
             textured(draw, render);
             draw.envMapping = true;
         }},
    };
    ASSERT_TRUE(m_target->Begin());
    ASSERT_TRUE(m_engine->ClearWithDepth(0xFF000000, 1.0f));
    const SQuad quad = ScreenQuad(0, 0, 4, 0.5);
    for (const auto& [name, setup] : draws) {
        // New parameters for each set, so no switch carries over from the one before.
        CDrawParam draw;
        CRenderParam render;
        m_lit.Fill(render, TestLights());
        setup(draw, render);
        for (const bool alphaTest : {false, true}) {
            // Alpha testing is a state of the engine, not of the draw parameters, so it is set
            // apart from them, and each set is drawn once without and once with it.
            ASSERT_TRUE(m_engine->SetAlphaTest(alphaTest ? 1 : 0, 128));
            EXPECT_TRUE(DrawQuad(quad, draw, render, {3, 3})) << name << (alphaTest ? " with alpha test" : "");
            // Asked after each draw, because reading the flag also clears it: an error is then
            // reported with the name of the draw that caused it.
            EXPECT_EQ(TakeGlError(), 0u) << name << (alphaTest ? " with alpha test" : "");
        }
    }
    // The shadow casters: plain, skinned, instanced, alpha-tested.
    for (const bool skinned : {false, true})
        for (const bool instanced : {false, true})
            for (const bool alphaTest : {false, true}) {
                CDrawParam draw;
                CRenderParam render;
                m_lit.Fill(render, TestLights());
                draw.texture = picture;
                // Given to the casters that are not skinned too; what the shader uses is decided
                // by the switches, not by these pointers.
                draw.boneMatrices = &bone;
                draw.bonePalette = &bone;
                if (instanced)
                    draw.instanceMatrices.resize(1);
                // Casters have their own switch set-up and do not go through CShader::Draw. The
                // model shader is therefore set up directly, and the texture has to be bound by
                // hand before drawing.
                sealengine::CShaderParam caster;
                caster.SetupShadowCaster(skinned, instanced);
                ASSERT_TRUE(m_engine->SetAlphaTest(alphaTest ? 1 : 0, 128));
                EXPECT_TRUE(m_engine->SetupModelShader(&render, &draw, &caster))
                    << skinned << instanced << alphaTest;
                EXPECT_TRUE(picture->Bind(0, 1, 0, false));
                const auto vertices = CLitScene::Vertices(quad);
                // The same vertex codes as in DrawQuad, since the vertices have the same layout; a
                // change to one list has to be made in both.
                const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
                IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
                EXPECT_TRUE(buffer->CreateWithData(4, codes, 10, vertices.data()) && buffer->Bind() &&
                            buffer->DrawStrip());
                buffer->Release();
                EXPECT_EQ(TakeGlError(), 0u) << "caster " << skinned << instanced << alphaTest;
            }
    // The last turn of the loop leaves alpha testing on, so it is switched off before the pass
    // ends.
    ASSERT_TRUE(m_engine->SetAlphaTest(0, 0));
    ASSERT_TRUE(m_engine->EndEffectPass());
    ASSERT_TRUE(m_target->End());
    // Not among the textures that TearDown releases, so it is released here, after the last draw
    // that could read it.
    depth->Release();
    EXPECT_TRUE(Boxes().empty());
}

// An error some earlier call left in the context does not fail the next
// buffer's creation.
TEST_F(LitShaderPixelTest, AStaleGlErrorDoesNotFailABufferCreation)
{
    using BindBufferProc = void (*)(unsigned, unsigned);
    // Fetched at run time through SDL, as TakeGlError does, so a context has to exist already.
    const auto bindBuffer = reinterpret_cast<BindBufferProc>(SDL_GL_GetProcAddress("glBindBuffer"));
    ASSERT_NE(bindBuffer, nullptr);
    // GL ignores the call apart from setting its error flag, so the bindings stay as they were.
    bindBuffer(0x1234, 0); // no such target: GL_INVALID_ENUM
    const auto vertices = CLitScene::Vertices(ScreenQuad(0, 0, 4));
    const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
    // Must succeed although the flag was already set when the creation began.
    EXPECT_TRUE(buffer->CreateWithData(4, codes, 10, vertices.data()));
    buffer->Release();
    // The old error must not be left over either, or it would be charged to a later call.
    EXPECT_EQ(TakeGlError(), 0u);
}

} // namespace
} // namespace scenetest

// Line lists on the GL device (Mesa's llvmpipe where there is no GPU): lines
// drawn with the scene are hidden behind a quad that is nearer, overlay
// lines show on top of it, and the colours come out exact; the frame is kept
// as a PNG file.

#include "engine3d/scene/LineListView.h"
#include "tests/engine3d/scene/LitShaderFixture.h"

namespace scenetest {
namespace {

using LineListPixelTest = LitShaderFixture;

// Horizontal lines through the centres of a pixel row, from the centre of
// one column to the centre of another, at a depth.
struct SRowLine {
    int row, first, last;
    double depth;
    std::uint32_t colour;
};

TEST_F(LineListPixelTest, SceneLinesHideBehindAQuadAndOverlayLinesShowOnTop)
{
    const math3d::SMatrix& p = m_lit.Projection();
    const auto point = [&](int column, int row, double depth) {
        const double x = (column + 0.5) / kWidth * 2 - 1;
        const double y = 1 - (row + 0.5) / kHeight * 2;
        return math3d::S3D{float(x * depth / p(0, 0)), float(y * depth / p(1, 1)), float(depth)};
    };
    const auto lines = [&](const std::vector<SRowLine>& rows) {
        std::vector<sealengine::SDebugLine> out;
        for (const SRowLine& r : rows)
            out.push_back({point(r.first, r.row, r.depth), r.colour, point(r.last, r.row, r.depth), r.colour});
        return out;
    };
    // The quad is nearer than the red line and farther than the green one;
    // the overlay line lies behind it, grey-blue halved in red and green.
    const SRowLine red{20, 4, 59, 8.0, 0xFFFF0000u};
    const SRowLine green{28, 4, 59, 2.0, 0xFF00FF00u};
    const SRowLine overlay{24, 4, 59, 8.0, 0xFF8080FFu};
    sealengine::CLineListView scene, onTop;
    ASSERT_TRUE(scene.SetLines(lines({red, green}), {1, 1, 1, 1}, true, true, *m_scene));
    ASSERT_TRUE(onTop.SetLines(lines({overlay}), {0.5f, 0.5f, 1, 1}, false, false, *m_scene));
    const SQuad quad = ScreenQuad(0, 0, 4, 0.5);

    ASSERT_TRUE(m_target->Begin());
    ASSERT_TRUE(m_engine->ClearWithDepth(0xFF000000, 1.0f));
    ASSERT_TRUE(m_engine->SetDepthTest(true));
    ASSERT_TRUE(m_engine->SetDepthWrite(true));
    ASSERT_TRUE(m_engine->SetBlendMode(0));
    ASSERT_TRUE(m_engine->SetCullMode(0));
    CDrawParam draw;
    CRenderParam render;
    m_lit.Fill(render, DefaultLights());
    draw.lighting = false;
    draw.diffuseColor[0] = draw.diffuseColor[1] = draw.diffuseColor[2] = 0.5f;
    ASSERT_TRUE(DrawQuad(quad, draw, render, {3, 0}));
    sealengine::SSceneRenderParam service{&render, m_shader.get(), {3, 0}};
    // The renderer asks every instance in every pass; each view draws once.
    for (const int pass : {0, 6}) {
        ASSERT_TRUE(scene.Draw(pass, service, *m_scene));
        ASSERT_TRUE(onTop.Draw(pass, service, *m_scene));
    }
    ASSERT_TRUE(m_engine->EndEffectPass());
    ASSERT_TRUE(m_target->End());
    EXPECT_EQ(TakeGlError(), 0u);
    CTestSurface frame(kWidth, kHeight);
    ASSERT_TRUE(m_target->CopyToSurface(&frame));

    const auto on = [](const SRowLine& line, int x, int y) { return y == line.row && x > line.first && x < line.last - 1; };
    const auto nearEnd = [](const SRowLine& line, int x, int y) {
        return y == line.row && (std::abs(x - line.first) <= 1 || std::abs(x - line.last) <= 1);
    };
    graphtest::CompareFrame(
        "line-lists-scene-and-overlay", frame,
        [&](int x, int y) {
            const SQuadHit hit = m_lit.Hit(quad, x, y);
            for (const SRowLine* line : {&red, &green, &overlay}) {
                if (nearEnd(*line, x, y) || (y == line->row && hit.nearEdge))
                    return SExpectedPixel{0, 0, 0, -1};
            }
            if (on(overlay, x, y))
                return SExpectedPixel{63 / 255.0, 63 / 255.0, 1, 1};
            if (on(green, x, y))
                return SExpectedPixel{0, 1, 0, 1};
            if (hit.nearEdge)
                return SExpectedPixel{0, 0, 0, -1};
            if (hit.inside)
                return SExpectedPixel{0.5, 0.5, 0.5, 1};
            if (on(red, x, y))
                return SExpectedPixel{1, 0, 0, 1};
            return SExpectedPixel{0, 0, 0, 1};
        },
        1);
}

} // namespace
} // namespace scenetest

// The constant buffers of the 3-D passes, checked value by value from fixed
// parameter blocks.

#include "graphics/graphengined3d11/ShaderConstants.h"
#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"
#include "graphics/sealengine/ShaderParam.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace graphengined3d11;

// GetMatrix does not check its index, so the range checks of the fill functions are what keeps a
// bad palette from reading past the vector.
class CMatrices final : public IMatrixList {
public:
    int GetCount() override { return int(matrices.size()); }
    const float* GetMatrix(int index) override { return matrices[std::size_t(index)].m; }
    std::vector<math3d::SMatrix> matrices;
};

// Hands out its indices unchecked, which lets the tests feed in -1 or a bone the table does not
// have.
class CPalette final : public IMatrixIndexList {
public:
    int GetCount() override { return int(indices.size()); }
    int GetIndex(int position) override { return indices[std::size_t(position)]; }
    std::vector<int> indices;
};

// The offsets stand in the fourth row of the matrix, which is why the transposed copies in the
// buffers show them at floats 3, 7 and 11.
math3d::SMatrix Translation(float x, float y, float z)
{
    math3d::SMatrix m;
    math3d::MatrixTranslation(m, {x, y, z});
    return m;
}

// A matrix whose every element differs: (r, c) = 10 r + c + 1.
math3d::SMatrix Distinct()
{
    math3d::SMatrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m(r, c) = float(10 * r + c + 1);
    return m;
}

// Compares floats bit for bit at the listed positions; others must be 0.
template <std::size_t N>
void ExpectExactly(const std::array<float, N>& values, const std::vector<std::pair<int, float>>& expected)
{
    // A position that is not listed must be +0. A negative zero has other bits (0x80000000) and
    // fails, so the callers list -0.0f where the arithmetic yields it.
    std::array<float, N> want{};
    for (const auto& [index, value] : expected)
        want[std::size_t(index)] = value;
    // Comparing bits also lets a float that carries an integer's bit pattern be checked, as the
    // depth of field values need.
    for (std::size_t i = 0; i < N; ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(values[i]), std::bit_cast<std::uint32_t>(want[i]))
            << "float " << i << ": " << values[i] << " against " << want[i];
}

// Fills the render block with distinct values, so that a value in the wrong place shows; the draw
// block and the switches keep their defaults, on which many of the expected ones and zeros rest.
class ShaderConstantsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The block has 41 values, v(0) = 1 to v(40) = 41, so an expected number of 28 points back
        // to v(27).
        auto light = std::make_shared<std::vector<float>>(41);
        for (int i = 0; i < 41; ++i)
            (*light)[std::size_t(i)] = float(i) + 1.0f; // v(i) = i + 1
        m_render.lightParams = light;
        m_render.eyePosition[0] = 1.5f;
        m_render.eyePosition[1] = -2.0f;
        m_render.eyePosition[2] = 3.0f;
        m_render.farClip = 100.0f;
        m_render.edgeColor[0] = 0.25f;
        m_render.edgeColor[1] = 0.5f;
        m_render.edgeColor[2] = 0.75f;
        m_render.edgeParam = 7.0f;
        m_render.softFogEdgeDistance = 4.0f;
        m_render.shadowFactor = 0.5f;
    }

    sealengine::CRenderParam m_render;
    sealengine::CDrawParam m_draw;
    sealengine::CShaderParam m_switches;
};

TEST_F(ShaderConstantsTest, SceneValuesFromTheLightBlock)
{
    TConstants<0> scene;
    FillSceneConstants(m_render, scene);
    // v(24) to v(26) are 25, 26 and 27; the buffer holds them as a vector of length 1.
    const float length = std::sqrt(25.0f * 25.0f + 26.0f * 26.0f + 27.0f * 27.0f);
    // Floats 20 to 25 are derived from 21, 22 and 23: -46 is -2 x 23, 530 is 23 x 23 + 1, and 43
    // is 21 + 22, stored as its reciprocal and its negative. Floats 3, 7, 11 and 19 are padding
    // and must stay 0.
    ExpectExactly(scene, {{0, 1.5f},
                          {1, -2.0f},
                          {2, 3.0f},
                          {4, 28.0f},
                          {5, 29.0f},
                          {6, 30.0f},
                          {8, 31.0f},
                          {9, 32.0f},
                          {10, 33.0f},
                          {12, 21.0f},
                          {13, 22.0f},
                          {14, 23.0f},
                          {15, 1.0f / 24.0f},
                          {16, 25.0f / length},
                          {17, 26.0f / length},
                          {18, 27.0f / length},
                          {20, 21.0f * 0.5890486f},
                          {21, -46.0f},
                          {22, 23.0f * 23.0f + 1.0f},
                          {23, (1.0f - 23.0f) * (1.0f - 23.0f) * 22.0f * 0.7853982f},
                          {24, 1.0f / 43.0f},
                          {25, -43.0f}});

    // Without a light block every value reads 0; reciprocals of 0 stay 0.
    m_render.lightParams.reset();
    // The same buffer is filled again, so the old values must be overwritten. Of the derived
    // values 0 x 0 + 1 leaves 1, and the negated ones become -0, which differs from 0 in its bits.
    FillSceneConstants(m_render, scene);
    ExpectExactly(scene, {{0, 1.5f}, {1, -2.0f}, {2, 3.0f}, {21, -0.0f}, {22, 1.0f}, {25, -0.0f}});
}

TEST_F(ShaderConstantsTest, DrawValuesStoreEveryMatrixTransposed)
{
    // Three different offsets, so that a swapped axis shows.
    m_draw.SetWorldMatrix(Translation(5, 6, 7));
    m_draw.diffuseColor[0] = 0.1f;
    m_draw.alpha = 0.9f;
    m_draw.ambientColor[3] = 0.3f;
    m_draw.uvOffset[1] = 0.125f;
    TConstants<1> values;
    ASSERT_TRUE(FillDrawConstants(m_render, m_draw, m_switches, values));
    // The translation sits in the fourth column once transposed.
    EXPECT_EQ(values[3], 5.0f);
    // Floats 3, 7 and 11 end the first three rows. Float 12 starts the fourth row, where the 5
    // would stand if the matrix had not been transposed.
    EXPECT_EQ(values[7], 6.0f);
    EXPECT_EQ(values[11], 7.0f);
    EXPECT_EQ(values[12], 0.0f);
    // View and projection are identities here: the three products equal W.
    for (int i = 0; i < 16; ++i) {
        // Blocks of 16 floats follow one another: the world matrix at 0, its products at 16 and
        // 32, the shadow matrix at 48 and the depth map lookup at 64.
        EXPECT_EQ(values[16 + i], values[i]);
        EXPECT_EQ(values[32 + i], values[i]);
    }
    // Shadow mode off: the identity alone.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(values[48 + i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    // W x T with a 1 x 1 depth map: bx = by = 1.
    EXPECT_EQ(values[64], 0.5f);
    // The lookup turns the range -1 to 1 into 0 to 1 with y pointing down, hence the scales 0.5
    // and -0.5. The offset is 0.5 plus half a texel, and half a texel of a one-texel map is 0.5,
    // so it comes to 1.
    EXPECT_EQ(values[64 + 5], -0.5f);
    // The offset of the world matrix goes through the lookup too: x gives 5 x 0.5 + 1 = 3.5 and y
    // gives 6 x -0.5 + 1 = -2, while z keeps its 7.
    EXPECT_EQ(values[64 + 3], 5.0f * 0.5f + 1.0f);
    EXPECT_EQ(values[64 + 7], 6.0f * -0.5f + 1.0f);
    EXPECT_EQ(values[64 + 11], 7.0f);
    // The last sixteen floats are colour with alpha, ambient colour, texture offset and a row that
    // carries the far clip of 100 and the edge parameter of 7. Exact comparison works as the
    // values are copied without arithmetic.
    const std::vector<float> tail(values.begin() + 80, values.end());
    EXPECT_EQ(tail, (std::vector<float>{0.1f, 1, 1, 0.9f, 0, 0, 0, 0.3f, 0, 0.125f, 0, 0, 0.02f, 100, 7, 0}));

    // The edge pass shows the render block's edge colour; a 0 x 0 depth map
    // gives offsets of 0.5.
    m_switches.edge = 1;
    // A size of 0 has no half texel to add. The offset stays finite at 0.5 instead of dividing by
    // zero.
    m_render.depthMapWidth = m_render.depthMapHeight = 0;
    ASSERT_TRUE(FillDrawConstants(m_render, m_draw, m_switches, values));
    EXPECT_EQ(values[80], 0.25f);
    EXPECT_EQ(values[81], 0.5f);
    EXPECT_EQ(values[82], 0.75f);
    EXPECT_EQ(values[64 + 3], 5.0f * 0.5f + 0.5f);
    // A depth map of 10 x 8 with a band of 2 around the view's 6 x 4: the
    // lookup lands on the view's place, a half texel on.
    m_render.depthMapWidth = 10;
    m_render.depthMapHeight = 8;
    // In x the scale is 0.5 x 6 / 10 = 0.3 and the offset 0.3 + 2 / 10 + 0.5 / 10 = 0.55; in y
    // they are -0.5 x 4 / 8 = -0.25 and 0.25 + 2 / 8 + 0.5 / 8 = 0.5625.
    m_render.depthMapMargin = 2;
    ASSERT_TRUE(FillDrawConstants(m_render, m_draw, m_switches, values));
    // These fractions have no exact binary form in part, so the comparison allows for rounding
    // where the earlier ones did not.
    EXPECT_FLOAT_EQ(values[64], 0.3f);
    EXPECT_FLOAT_EQ(values[64 + 5], -0.25f);
    EXPECT_FLOAT_EQ(values[64 + 3], 5.0f * 0.3f + 0.3f + 0.2f + 0.05f);
    EXPECT_FLOAT_EQ(values[64 + 7], 6.0f * -0.25f + 0.25f + 0.25f + 0.0625f);
    // The band is taken away again, so it plays no part in the shadow cases that follow.
    m_render.depthMapMargin = 0;

    // Shadow mode multiplies W by the shadow matrix; without shadow blocks
    // the pass cannot be set up.
    m_switches.shadowMode = 1;
    // With the world matrix set back to the identity below, block 48 must show the shadow matrix
    // itself, transposed; sixteen different elements reveal a wrong order.
    m_render.shadowParams[0].shadowMatrix = Distinct();
    m_draw.SetWorldMatrix(Translation(0, 0, 0));
    ASSERT_TRUE(FillDrawConstants(m_render, m_draw, m_switches, values));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(values[48 + 4 * c + r], float(10 * r + c + 1));

    // Passes on the eye position and the two matrices and answers the rest with constants. What
    // matters is the null from GetShadowParams: shadowMode is still 1 at this point, so the fill
    // needs a shadow block and must refuse.
    class CNoShadow final : public IRenderParam {
    public:
        // Keeps a reference, so the wrapped block must outlive this object; here both last to the
        // end of the test.
        explicit CNoShadow(IRenderParam& inner) : m(inner) {}
        float GetEyePositionX() override { return m.GetEyePositionX(); }
        float GetEyePositionY() override { return m.GetEyePositionY(); }
        float GetEyePositionZ() override { return m.GetEyePositionZ(); }
        const float* GetViewMatrix() override { return m.GetViewMatrix(); }
        float GetNearClip() override { return 0; }
        float GetFarClip() override { return 0; }
        const float* GetProjectionMatrix() override { return m.GetProjectionMatrix(); }
        int GetTextureFilter() override { return 1; }
        IRenderShadowParam* GetShadowParams() override { return nullptr; }
        int GetFogMode() override { return 0; }
        int GetDepthMapWidth() override { return 1; }
        int GetDepthMapHeight() override { return 1; }
        IRenderTexture* GetDepthMap() override { return nullptr; }
        int GetLightingMode() override { return 0; }
        int GetLightMapMode() override { return 0; }
        int GetSpecularMode() override { return 0; }
        int GetSoftFogEdgeMode() override { return 0; }
        float GetSoftFogEdgeDistance() override { return 0; }
        bool GetEdgePass() override { return false; }
        float GetEdgeWidth() override { return 0; }
        float GetEdgeParam() override { return 0; }
        float GetEdgeColorR() override { return 0; }
        float GetEdgeColorG() override { return 0; }
        float GetEdgeColorB() override { return 0; }
        int GetViewportWidth() override { return 0; }
        int GetViewportHeight() override { return 0; }
        float GetLightParam(unsigned) override { return 0; }
        bool GetShadowEnabled() override { return true; }
        float GetShadowFactor() override { return 0; }
        int GetDebugMode() override { return 0; }
        int GetDepthMapMargin() override { return 0; }

    private:
        IRenderParam& m;
    } noShadow(m_render);
    EXPECT_FALSE(FillDrawConstants(noShadow, m_draw, m_switches, values));
}

TEST_F(ShaderConstantsTest, PixelValues)
{
    m_draw.textureParams[2] = 3.0f;
    m_draw.parallaxScale = 0.25f;
    m_draw.grayscale = 0.5f;
    m_draw.shadowStrength = 0.5f;
    m_draw.specularColor[1] = 0.5f;
    m_draw.specularIntensity = 8.0f;
    m_draw.screenAlphaMultiply = true;
    TConstants<4> pixel;
    // The last number before the buffer divides the specular intensity: 8 / 32 = 0.25 at float 43.
    FillPixelConstants(m_render, m_draw, 0.75f, 32.0f, pixel);
    // v(8) to v(10) are 9, 10 and 11; the buffer holds their direction reversed and brought to
    // length 1.
    const float length = std::sqrt(9.0f * 9.0f + 10.0f * 10.0f + 11.0f * 11.0f);
    // Products of light values are written out by factor, so 5 x 4 at float 20 is v(4) x v(3), and
    // 7 / 8 at float 23 is v(6) / v(7). Float 45 is the reciprocal of the soft edge distance of 4
    // at float 44.
    ExpectExactly(pixel, {{0, -9.0f / length}, {1, -10.0f / length}, {2, -11.0f / length},
                          {4, 12}, {5, 13}, {6, 14}, {8, 15}, {9, 16}, {10, 17}, {12, 18}, {13, 19}, {14, 20},
                          {16, 1}, {17, 2}, {18, 3}, {19, 4},
                          {20, 5.0f * 4.0f}, {21, 7.0f * 6.0f}, {22, 8.0f * 6.0f}, {23, 7.0f / 8.0f},
                          {24, 1.5f}, {25, -2.0f}, {26, 3.0f}, {27, 100.0f},
                          {28, 1}, {29, 1}, {30, 3}, {31, 1},
                          {32, 0.25f}, {33, 0.1f}, {34, 0.5f}, {35, 0.75f}, {36, 0.25f},
                          {40, 1}, {41, 0.5f}, {42, 1}, {43, 8.0f / 32.0f},
                          {44, 4.0f}, {45, 0.25f}, {48, 1.0f}});
}

TEST_F(ShaderConstantsTest, BonesAndInstancesStayInsideTheirBuffers)
{
    CMatrices table;
    table.matrices = {Translation(1, 2, 3), Distinct()};
    CPalette palette;
    // The palette names the bones in reverse, so a fill that ignored it and copied the table in
    // order would fail.
    palette.indices = {1, 0};
    m_draw.boneMatrices = &table;
    m_draw.bonePalette = &palette;
    auto bones = std::make_unique<TConstants<2>>();
    // A palette entry takes twelve floats, three rows of four, so entry n starts at float 12 n.
    // The fourth column of a bone is left out.
    ASSERT_TRUE(FillBoneRows(m_draw, *bones));
    // Entry 0 is bone 1: its first three columns as rows.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ((*bones)[std::size_t(4 * column + row)], float(10 * row + column + 1));
    // Entry 1 is the translation: x row ends in 1, y in 2, z in 3.
    EXPECT_EQ((*bones)[12 + 3], 1.0f);
    EXPECT_EQ((*bones)[12 + 7], 2.0f);
    EXPECT_EQ((*bones)[12 + 11], 3.0f);
    // Float 24 would start a third entry, which the palette does not have.
    EXPECT_EQ((*bones)[24], 0.0f);

    // Three ways to be refused: index 2 in a table of two bones, a negative index, and 257
    // entries, one more than the buffer takes.
    const std::vector<std::vector<int>> refused = {{0, 2}, {-1}, std::vector<int>(257, 0)};
    for (const auto& indices : refused) {
        palette.indices = indices;
        EXPECT_FALSE(FillBoneRows(m_draw, *bones)) << indices.size();
    }
    // 256 entries are the most that fit; naming the same bone many times is allowed.
    palette.indices = std::vector<int>(256, 1);
    EXPECT_TRUE(FillBoneRows(m_draw, *bones));
    // The palette is still set, so the missing table alone causes the refusal.
    m_draw.boneMatrices = nullptr;
    EXPECT_FALSE(FillBoneRows(m_draw, *bones));

    m_draw.instanceMatrices = {Translation(0, 0, 0), Translation(4, 0, 0)};
    auto instances = std::make_unique<TConstants<3>>();
    // An instance takes 80 floats here, so the second block starts at 80 and float 160 would
    // belong to a third, which is absent.
    ASSERT_TRUE(FillInstanceBlocks(m_render, m_draw, m_switches, *instances));
    EXPECT_EQ((*instances)[80 + 3], 4.0f); // the second block's world, transposed
    EXPECT_EQ((*instances)[160], 0.0f);
    auto shadowInstances = std::make_unique<TConstants<7>>();
    ASSERT_TRUE(FillShadowInstances(m_render, m_draw, *shadowInstances));
    // The shadow pass needs one matrix per instance, so its blocks are sixteen floats apart.
    EXPECT_EQ((*shadowInstances)[16 + 3], 4.0f);
    // 65 instances are one too many for both buffers; 64 is the most the shadow fill accepts.
    m_draw.instanceMatrices.resize(65);
    EXPECT_FALSE(FillInstanceBlocks(m_render, m_draw, m_switches, *instances));
    EXPECT_FALSE(FillShadowInstances(m_render, m_draw, *shadowInstances));
    m_draw.instanceMatrices.resize(64);
    EXPECT_TRUE(FillShadowInstances(m_render, m_draw, *shadowInstances));
}

TEST_F(ShaderConstantsTest, ShadowMapValues)
{
    m_draw.SetWorldMatrix(Translation(1, 0, 0));
    m_render.viewMatrix = Translation(0, 2, 0);
    m_render.projectionMatrix = Distinct();
    TConstants<5> transform;
    // World, view and projection are multiplied in this order. The two translations combine to (1,
    // 2, 0), and such small whole numbers are exact in floats, so the test can ask for equality.
    FillShadowTransform(m_render, m_draw, transform);
    math3d::SMatrix expected;
    math3d::MatrixMultiply(expected, Translation(1, 2, 0), Distinct());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(transform[std::size_t(4 * c + r)], expected(r, c));
    TConstants<8> reference;
    FillAlphaReference(192.0f / 255.0f, reference);
    ExpectExactly(reference, {{0, 192.0f / 255.0f}});
}

TEST_F(ShaderConstantsTest, FilterValues)
{
    TConstants<9> transform;
    FillFilterTransform(640, 480, transform);
    // Read as scale and offset, pixel (0, 0) goes to (-1, 1) and pixel (640, 480) to (1, -1), with
    // y turned over.
    ExpectExactly(transform, {{0, 2.0f / 640.0f}, {1, -2.0f / 480.0f}, {2, -1.0f}, {3, 1.0f}});

    TConstants<10> rows;
    // A row holds an x offset, a y offset and a weight. An offset of 3.5 lies midway between
    // texels 3 and 4, so one linear lookup covers both and counts twice; the centre counts once.
    // The five weights add up to 9.
    ASSERT_TRUE(FillShadeOffRows(true, 5, true, 8, 16, rows));
    ExpectExactly(rows, {{0, -3.5f / 8}, {2, 2}, {4, -1.5f / 8}, {6, 2}, {10, 1}, {12, 1.5f / 8}, {14, 2},
                         {16, 3.5f / 8}, {18, 2}});
    // The vertical direction moves the offsets to the second float and divides them by the height
    // of 16 instead of the width of 8. With four taps row 2 is still the one at offset 0 with
    // weight 1.
    ASSERT_TRUE(FillShadeOffRows(true, 4, false, 8, 16, rows));
    ExpectExactly(rows, {{1, -2.5f / 16}, {2, 2}, {5, -0.5f / 16}, {6, 2}, {10, 1}, {13, 2.5f / 16}, {14, 2}});
    // Without w: offsets around the middle tap, weight 0 (equal weights).
    ASSERT_TRUE(FillShadeOffRows(false, 3, true, 8, 16, rows));
    ExpectExactly(rows, {{0, -1.0f / 8}, {8, 1.0f / 8}});
    // 32 taps are the limit; 33 and a negative count are refused.
    EXPECT_TRUE(FillShadeOffRows(false, 32, true, 8, 16, rows));
    EXPECT_FALSE(FillShadeOffRows(false, 33, true, 8, 16, rows));
    EXPECT_FALSE(FillShadeOffRows(true, -1, true, 8, 16, rows));

    // Row 1: where the view lies in the depth picture, (1, 1, 0, 0) without
    // a band; with one of 80 around 640 x 480, 640 / 800 and 480 / 640
    // of the picture from 80 / 800 and 80 / 640.
    const int dof[6] = {1, std::bit_cast<int>(2.0f), std::bit_cast<int>(4.0f), std::bit_cast<int>(0.05f), 640, 480};
    // The product comes to about 5.56. It is spelled out in this order because the comparison is
    // bit for bit and another order could round differently.
    const float k = 0.05f * 0.05f / 8.0f * (640.0f * 27.777777f);
    // The first word is an integer and reaches the buffer as its bit pattern, not as 1.0f.
    FillDOFConstants(dof, {640, 480}, rows);
    ExpectExactly(rows, {{0, std::bit_cast<float>(1)}, {1, 2.0f}, {2, k}, {4, 1.0f}, {5, 1.0f}});
    FillDOFConstants(dof, {640, 480, 80}, rows);
    ExpectExactly(rows,
                  {{0, std::bit_cast<float>(1)}, {1, 2.0f}, {2, k}, {4, 0.8f}, {5, 0.75f}, {6, 0.1f}, {7, 0.125f}});
    const int flat[6] = {0, std::bit_cast<int>(0.0f), std::bit_cast<int>(4.0f), std::bit_cast<int>(0.05f), 640, 480};
    // With the first two words 0 the third float must read 0 as well, neither infinite nor NaN. An
    // empty size still gives the whole picture, (1, 1, 0, 0).
    FillDOFConstants(flat, {}, rows);
    ExpectExactly(rows, {{4, 1.0f}, {5, 1.0f}});

    // Sixteen taps start at float 8, four floats apart, from one texel before to two after in both
    // directions. The x step changes fastest: the first tap is (-1 / 4, -1 / 8).
    FillBicubicConstants(4, 8, rows);
    std::vector<std::pair<int, float>> bicubic = {{0, 4.0f}, {1, 8.0f}};
    int at = 8;
    for (int j = -1; j <= 2; ++j)
        for (int k = -1; k <= 2; ++k, at += 4) {
            bicubic.push_back({at, float(k) / 4.0f});
            bicubic.push_back({at + 1, float(j) / 8.0f});
        }
    ExpectExactly(rows, bicubic);
}

TEST_F(ShaderConstantsTest, AmbientOcclusionValuesAndSamples)
{
    // The settings travel as integers, so fractional ones are passed by their bits; a plain
    // conversion would turn 0.8 into 0.
    const auto f = [](float v) { return std::bit_cast<int>(v); };
    // Projection 640 x 480, 90 degrees, near 1, far 50; strength 0.8, one
    // turn, radii 0 to 24, range 2 to 6; target 320 x 240.
    const int words[13] = {640, 480, f(90.0f), f(1.0f), f(50.0f), f(0.8f), f(1.0f), f(0.0f), f(24.0f),
                           f(2.0f), f(6.0f), 320, 240};
    TConstants<10> values;
    FillSSAOConstants(words, {640, 480, 80}, {320, 240, 2}, values);
    // Half of 90 degrees in radians, so t is about 1. It is computed rather than written as 1
    // because the values below are compared exactly.
    const float t = std::tan(90.0f * 0.5f * 0.017453292f);
    const std::vector<float> head(values.begin(), values.begin() + 12);
    // 0.25 is 1 / (6 - 2), the inverse width of the range. The last row holds t, t scaled by 480 /
    // 640 to 0.75, and the reciprocals of both, about 1 and 1.33.
    EXPECT_EQ(head, (std::vector<float>{0.8f, 0.25f, 6.0f, 0, 1.0f, 50.0f, 0, 0, t, 480.0f * t / 640.0f, 1.0f / t,
                                        640.0f / (480.0f * t)}));
    // Sample i: radius i, angle i / 24 of a turn, as (sin, cos) x radius.
    for (int i = 0; i < 24; ++i) {
        // The samples fill rows 3 to 26. Sample 6 is a quarter turn on at radius 6, so it reads
        // about (6, 0); the last has radius 23, one step short of 24. Sines and cosines may round
        // differently, hence the tolerance.
        const double angle = 2.0 * M_PI * i / 24.0;
        EXPECT_NEAR(values[std::size_t(12 + 4 * i)], std::sin(angle) * i, 1e-4) << i;
        EXPECT_NEAR(values[std::size_t(13 + 4 * i)], std::cos(angle) * i, 1e-4) << i;
        EXPECT_EQ(values[std::size_t(14 + 4 * i)], 0.0f);
    }
    // Rows 27 and 28: the view's width, height and margin in the depth
    // picture and in the target.
    const std::vector<float> bands(values.begin() + 4 * 27, values.begin() + 4 * 29);
    EXPECT_EQ(bands, (std::vector<float>{640, 480, 80, 0, 320, 240, 2, 0}));
}

} // namespace

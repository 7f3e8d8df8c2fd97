// A view's billboards on screen: the picture an age shows, the vertex
// colour, the six vertices of a quad, the drawing order, runs of equal
// billboards drawn as one call, and the blend table.

#include "engine3d/core/GameTexture.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/particles/ParticleBillboardList.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/particles/ParticleFrame.h"
#include "engine3d/scene/FloatOrder.h"
#include "tests/engine3d/scene/ModelObjectFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace sealengine;
using scenetest::CallLog;

// Joins the particle effect to the scene fixture's texture manager and recording scene, so a test
// can load billboards from files it has just written, add them to a list and read back the calls
// the list makes. Billboard() makes the billboard and At() makes the state it is added with.
class ParticleBillboardList : public scenetest::CModelObjectFixture {
protected:
    void SetUp() override
    {
        CModelObjectFixture::SetUp();
        MakeTexturedManager({});
        // Billboard() configures object 0 and loads from it, so the object has to exist before the
        // first test body runs.
        m_effect.InsertNewObject(0);
    }

    // A billboard of the object with pictures name.png, name_01.png, ...
    // (alpha when asked), the textures made.
    std::unique_ptr<CParticleBillboard> Billboard(const std::string& name, int pictures, bool alpha, int blendType = 0,
                                                  float framesPerImage = 1.0f)
    {
        for (int k = 0; k < pictures; ++k) {
            // The suffix is a literal _0 followed by k, so the names have the two-digit form only
            // up to nine extra pictures; for name "N", k = 1 gives N_01.png.
            const std::string file = k == 0 ? name + ".png" : name + "_0" + std::to_string(k) + ".png";
            // The blue channel holds k, so pictures of one name differ in content. PNG colour type
            // 6 carries an alpha channel and type 2 does not, which is how the alpha flag reaches
            // the billboard.
            WriteLoose("fx/spark/" + file, SolidPng(4, 4, 200, 100, std::uint8_t(k), 255, alpha ? 6 : 2));
        }
        // Object 0 is reused and overwritten on every call. Billboards made earlier in a test keep
        // working because they have already loaded their pictures and settings from it.
        CParticleEffectObject& object = *m_effect.GetObject(0);
        object.texture = name;
        object.blendType = blendType;
        object.textureAnimationFrame = framesPerImage;
        auto billboard = std::make_unique<CParticleBillboard>();
        // These are EXPECT and not ASSERT because a fatal assertion needs a function returning
        // void.
        EXPECT_TRUE(billboard->LoadTextures(m_effect, 0, m_manager->GetTextureCache()));
        EXPECT_TRUE(billboard->PrepareTextures(*m_scene));
        return billboard;
    }

    static SParticleBillboardDraw At(float depth, const math3d::SFloat4& add = {}, float age = 0.0f)
    {
        SParticleBillboardDraw draw;
        math3d::MatrixIdentity(draw.world);
        draw.multiply = {1, 1, 1, 1};
        draw.add = add;
        draw.depthKey = depth;
        draw.age = age;
        return draw;
    }

    CParticleEffect m_effect{"fx\\spark", "fx\\spark.3de"};
};

// The step is age divided by frames per image, cut toward zero and then taken modulo the count: 5
// / 2 = 2.5 gives step 2 and picture 2 of 3, while 6 / 2 = 3 wraps to picture 0. No pictures or
// zero frames per image gives -1. NaN counts as step 0, and a quotient outside the int range is
// held at its nearest limit before the remainder is taken.
TEST_F(ParticleBillboardList, TheAgeChoosesThePictureSaturated)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float age, framesPerImage;
        int count, index;
    } cases[] = {
        {5.0f, 0.0f, 3, -1}, {5.0f, 2.0f, 0, -1}, {0.0f, 2.0f, 3, 0},  {1.9f, 2.0f, 3, 0},  {2.0f, 2.0f, 3, 1},
        {3.0f, 2.0f, 3, 1},  {4.0f, 2.0f, 3, 2},  {5.0f, 2.0f, 3, 2},  {6.0f, 2.0f, 3, 0},  {-7.0f, 2.0f, 3, 0},
        {nan, 2.0f, 3, 0},   {1e30f, 2.0f, 3, std::numeric_limits<int>::max() % 3},
        // Two and four pictures, a step just below 2^31, and negative
        // frames per image (a remainder of a negative step).
        {7.0f, 1.0f, 2, 1},  {9.0f, 2.0f, 4, 0},  {11.0f, 2.0f, 4, 1}, {2147483520.0f, 1.0f, 5, 2147483520 % 5},
        {5.0f, -2.0f, 3, -2}, {1e30f, -2.0f, 3, std::numeric_limits<int>::min() % 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CParticleBillboard::ImageIndex(c.age, c.framesPerImage, c.count), c.index)
            << c.age << " " << c.framesPerImage << " " << c.count;

    // Frames per image 0: never listed.
    auto still = Billboard("N", 2, false, 0, 0.0f);
    CParticleBillboardList list;
    // Zero frames per image makes the picture index -1, and Add then leaves the list untouched
    // instead of queuing a quad without a picture.
    still->Add(At(1.0f), list);
    EXPECT_TRUE(list.GetBillboards().empty());
}

// Channels are clamped to 0..1, with NaN becoming 0, scaled by 255 and cut down, so 0.5 gives 127
// or 7F. A picture without alpha has its colour multiplied by alpha as well: green 0.5 at alpha
// 0.5 is 63.75, stored as 3F. With picture alpha the colour keeps its full value and only the top
// byte carries the alpha.
TEST_F(ParticleBillboardList, VertexColoursArePremultipliedWithoutThePicturesAlpha)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        math3d::SFloat4 multiply;
        float alpha;
        bool pictureAlpha;
        std::uint32_t colour;
    } cases[] = {
        {{1, 1, 1, 1}, 0.5f, false, 0x7F7F7F7Fu}, {{1, 1, 1, 1}, 0.5f, true, 0x7FFFFFFFu},
        {{1, 0.5f, 0, 1}, 1.0f, false, 0xFFFF7F00u}, {{1, 0.5f, 0, 1}, 0.5f, false, 0x7F7E3F00u},
        {{1, 0.5f, 0, 1}, 0.5f, true, 0x7FFF7F00u}, {{2, -1, nan, 1}, 2.0f, true, 0xFFFF0000u},
        {{1, 1, 1, 1}, -1.0f, false, 0u},           {{1, 1, 1, 1}, nan, true, 0x00FFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CParticleBillboard::VertexColour(c.multiply, c.alpha, c.pictureAlpha), c.colour) << std::hex
            << c.colour;
}

TEST_F(ParticleBillboardList, AQuadIsSixVerticesInWorldSpace)
{
    auto billboard = Billboard("N", 1, false);
    CParticleBillboardList list;
    SParticleBillboardDraw draw = At(1.0f);
    // The unit quad reaches from -1 to 1 on both axes, so scaling by 2 and 3 and moving x by 10
    // puts its corners at x 8 and 12 and y -3 and 3. The translation sits in row 3 because vectors
    // multiply the matrix from the left.
    math3d::MatrixScaling(draw.world, {2.0f, 3.0f, 1.0f});
    draw.world(3, 0) = 10.0f;
    draw.cameraVector = {0, 0, -1};
    draw.alpha = 0.5f;
    billboard->Add(draw, list);
    ASSERT_EQ(list.GetBillboards().size(), 1u);
    const struct {
        float x, y, u, v;
    } expected[6] = {{8, 3, 0, 0}, {12, 3, 1, 0}, {8, -3, 0, 1}, {12, 3, 1, 0}, {12, -3, 1, 1}, {8, -3, 0, 1}};
    // Two triangles share the diagonal from top right to bottom left, whose corners therefore
    // appear twice. The normal is the camera vector, and alpha 0.5 on a picture without alpha
    // darkens all four bytes of the colour.
    const std::array<SMeshVertex, 6> vertices = list.GetVertices(0);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const SMeshVertex& vertex = vertices[std::size_t(i)];
        EXPECT_EQ(vertex.position[0], expected[i].x);
        EXPECT_EQ(vertex.position[1], expected[i].y);
        EXPECT_EQ(vertex.uv0[0], expected[i].u);
        EXPECT_EQ(vertex.uv0[1], expected[i].v);
        EXPECT_EQ(vertex.normal[2], -1.0f);
        EXPECT_EQ(vertex.colour, 0x7F7F7F7Fu);
        EXPECT_EQ(vertex.blendColour, 0xFFFFFFFFu);
    }

    ASSERT_TRUE(list.ReserveVertexBuffer(*m_scene));
    ASSERT_TRUE(list.FillVertexBuffer());
    // The last entry of the recorded buffers is taken as the list's vertex buffer, so no other
    // buffer may be created between the reserve and this line.
    const auto& written = m_record.buffers.rbegin()->second;
    ASSERT_EQ(written.size(), 6 * sizeof(SMeshVertex));
    EXPECT_EQ(std::memcmp(written.data(), vertices.data(), written.size()), 0);
}

TEST_F(ParticleBillboardList, SortedFarthestFirstAndEqualNeighboursDrawAsOneRun)
{
    auto a = Billboard("A", 1, true);
    auto b = Billboard("B", 1, true, 1);
    // Built from the same name as a, so both get the picture from one texture cache and can fall
    // into the same run.
    auto c = Billboard("A", 1, true);
    auto d = Billboard("A", 1, true);
    CParticleBillboardList list;
    a->Add(At(2.0f), list);
    b->Add(At(5.0f), list);
    c->Add(At(2.0f), list);
    // Same depth and picture as a and c; only the add colour differs, which is enough to sort it
    // behind them and to break the run.
    d->Add(At(2.0f, {0.5f, 0, 0, 0}), list);
    list.Sort();
    EXPECT_EQ(list.GetBillboards(), (std::vector<CParticleBillboard*>{b.get(), a.get(), c.get(), d.get()}));
    ASSERT_TRUE(list.ReserveVertexBuffer(*m_scene));
    ASSERT_TRUE(list.FillVertexBuffer());
    SSceneRenderParam render = Render();
    m_scene->log.clear();
    ASSERT_TRUE(list.Draw(render, *m_scene));
    // The arguments of DrawTriangles are the first vertex and the triangle count. With six
    // vertices a quad, b takes vertices 0 to 5, a and c together start at 6 with four triangles,
    // and d starts at 18. The blend mode is set again for d although it has not changed.
    EXPECT_EQ(Calls({"SetBlendMode", ".DrawTriangles"}),
              (CallLog{"SetBlendMode(3)", ".DrawTriangles(0,2)", "SetBlendMode(1)", ".DrawTriangles(6,4)",
                       "SetBlendMode(1)", ".DrawTriangles(18,2)"}));
    EXPECT_FALSE(m_scene->lastModelShader.lighting);

    // Fewer billboards keep the larger buffer; an empty list draws nothing.
    const int vertices = list.GetVertexBuffer().Get()->GetVertexCount();
    list.Clear();
    ASSERT_TRUE(list.ReserveVertexBuffer(*m_scene));
    EXPECT_EQ(list.GetVertexBuffer().Get()->GetVertexCount(), vertices);
    m_scene->log.clear();
    ASSERT_TRUE(list.Draw(render, *m_scene));
    EXPECT_TRUE(m_scene->log.empty());
}

// The order is the stable one of depth, picture, blend type and add colour
// whether a frame's billboards fall into a few kinds or into many, with
// signed zeros and NaNs among the keys.
TEST_F(ParticleBillboardList, TheOrderIsStableForFewAndManyKinds)
{
    const auto a = Billboard("A", 1, true);
    const auto b = Billboard("B", 1, true, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float depths[] = {2.0f, 5.0f, -0.0f, 0.0f, nan};
    // The second add colour differs from the first only in the sign of a zero, and the last holds
    // a NaN, so the comparison has to rank both consistently for the sort to be well defined.
    const math3d::SFloat4 adds[] = {{}, {-0.0f, 0, 0, 0}, {0.5f, 0, 0, 0}, {0, 0, nan, 0}};
    for (const int kinds : {5, 40}) {
        SCOPED_TRACE(kinds);
        // Sized once up front: the list stores pointers to these elements, and a growing vector
        // would leave them dangling.
        std::vector<CParticleBillboard> billboards(200);
        CParticleBillboardList list;
        for (std::size_t i = 0; i < billboards.size(); ++i) {
            billboards[i] = *(i % 3 == 0 ? b : a);
            // Seven shares no factor with 5 or 40, so the steps visit every kind in scattered
            // order: 0, 7, 14, 21, 28, 35, 2 and so on for 40. Equal kinds recur far apart, which
            // exposes a sort that is not stable.
            const std::size_t kind = (i * 7) % std::size_t(kinds);
            const float depth = kinds <= 5 ? depths[kind] : float(kind / 4) - 3.0f;
            billboards[i].Add(At(depth, adds[kind % 4]), list);
        }
        // Copied before Sort(), so the reference sort starts from the same insertion order.
        std::vector<CParticleBillboard*> expected = list.GetBillboards();
        // A plain comparison sort serves as the reference. A positive depth comparison puts x
        // first, which is farthest first, and the later keys count only when the earlier ones tie.
        std::stable_sort(expected.begin(), expected.end(), [](const CParticleBillboard* x, const CParticleBillboard* y) {
            if (int c = CompareFloats(x->GetDepthKey(), y->GetDepthKey()))
                return c > 0;
            // The standard gives std::less a total order over unrelated pointers, which the
            // built-in < does not promise.
            if (x->GetImage() != y->GetImage())
                return std::less<const CGameTexture*>()(x->GetImage(), y->GetImage());
            if (x->GetBlendType() != y->GetBlendType())
                return x->GetBlendType() < y->GetBlendType();
            return CompareFloat4s(x->GetAddColour(), y->GetAddColour()) < 0;
        });
        list.Sort();
        EXPECT_EQ(list.GetBillboards(), expected);
    }
}

// Blend type 0 depends on the picture: mode 1 with alpha, mode 0 without. Types 3 and 4 share mode
// 4 and are told apart only by the shader's screenAlphaMultiply flag.
TEST_F(ParticleBillboardList, TheBlendTable)
{
    SSceneRenderParam render = Render();
    const struct {
        int blendType;
        bool alpha;
        int mode;
        bool screenAlphaMultiply;
    } cases[] = {{0, true, 1, false}, {0, false, 0, false}, {1, true, 3, false},
                 {2, true, 5, false}, {3, true, 4, false},  {4, true, 4, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blendType);
        // A new name per case, so a picture cached for one case is not handed to the next, which
        // may need different alpha.
        auto billboard = Billboard("T" + std::to_string(n++), 1, c.alpha, c.blendType);
        CParticleBillboardList list;
        billboard->Add(At(1.0f), list);
        ASSERT_TRUE(list.ReserveVertexBuffer(*m_scene));
        ASSERT_TRUE(list.FillVertexBuffer());
        m_scene->log.clear();
        ASSERT_TRUE(list.Draw(render, *m_scene));
        EXPECT_EQ(Calls({"SetBlendMode"}), CallLog{"SetBlendMode(" + std::to_string(c.mode) + ")"});
        EXPECT_EQ(m_scene->lastModelShader.screenAlphaMultiply, c.screenAlphaMultiply);
    }
    // A blend type outside the table passes loading, sorting data and buffer filling; it is Draw
    // that reports it by returning false.
    auto unknown = Billboard("U", 1, true, 9);
    CParticleBillboardList list;
    unknown->Add(At(1.0f), list);
    ASSERT_TRUE(list.ReserveVertexBuffer(*m_scene));
    ASSERT_TRUE(list.FillVertexBuffer());
    EXPECT_FALSE(list.Draw(render, *m_scene));
}

} // namespace

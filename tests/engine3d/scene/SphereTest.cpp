// The shadow caster's red ball: its vertex and index layout, the one pass
// it draws in and how, a radius of 0, and buffers the device lost filled
// again by the next placement.

#include "engine3d/scene/MeshVertex.h"
#include "engine3d/scene/Sphere.h"
#include "engine3d/scene/SphereVolume.h"
#include "engine3d/scene/Shader.h"
#include "graphics/sealengine/RenderParam.h"
#include "tests/engine3d/scene/SceneEngineFixture.h"

#include <cstring>

namespace {

using namespace sealengine;
using scenetest::CallLog;

// Reads the ball's geometry back from the buffers the fixture records. The sizes used here follow
// from 16 stacks and 16 slices: 14 rings of 16 vertices and 2 poles make 226, and 2 x 16 cap
// triangles with 13 x 32 between the rings make 448, or 1344 indices.
class SphereTest : public scenetest::SceneEngineFixture {
protected:
    // A 16 x 16 ball with both buffers made and filled.
    void Make(CSphere& sphere)
    {
        sphere.stacks = 16;
        sphere.slices = 16;
        // A buffer has to exist before it is filled. A failed assertion leaves just this helper,
        // with ready not yet set, and the calling test goes on.
        ASSERT_TRUE(sphere.CreateVertexBuffer(*m_scene));
        ASSERT_TRUE(sphere.FillVertices());
        ASSERT_TRUE(sphere.CreateIndexBuffer(*m_scene));
        ASSERT_TRUE(sphere.FillIndices());
        sphere.ready = true;
    }

    std::vector<std::uint16_t> Indices() const
    {
        // Buffers are told apart by their byte size alone, 2688 for the indices, searched from the
        // end of the record. Another shape would need other numbers here. An empty result means no
        // match, so callers check the size.
        for (auto it = m_record.buffers.rbegin(); it != m_record.buffers.rend(); ++it)
            if (it->second.size() == 1344 * 2) {
                std::vector<std::uint16_t> indices(1344);
                std::memcpy(indices.data(), it->second.data(), it->second.size());
                return indices;
            }
        return {};
    }

    std::vector<SMeshVertex> Vertices() const
    {
        for (auto it = m_record.buffers.rbegin(); it != m_record.buffers.rend(); ++it)
            if (it->second.size() == 226 * sizeof(SMeshVertex)) {
                std::vector<SMeshVertex> vertices(226);
                std::memcpy(vertices.data(), it->second.data(), it->second.size());
                return vertices;
            }
        return {};
    }
};

TEST_F(SphereTest, SixteenBySixteenMakes226VerticesAnd1344Indices)
{
    CSphere sphere;
    Make(sphere);
    EXPECT_EQ(sphere.GetVertexCount(), 226);
    EXPECT_EQ(sphere.GetIndexCount(), 1344);
    const std::vector<std::uint16_t> indices = Indices();
    ASSERT_EQ(indices.size(), 1344u);
    EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.begin() + 3), (std::vector<std::uint16_t>{0, 1, 2}));
    // The last ring starts at 1 + 13 x 16 = 209 and ends at 224, with the lower pole at 225. This
    // triangle joins the ring's end to its start, so it closes the ball.
    EXPECT_EQ(std::vector<std::uint16_t>(indices.end() - 3, indices.end()),
              (std::vector<std::uint16_t>{209, 224, 225}));
    for (std::uint16_t index : indices)
        EXPECT_LT(index, 226);
    const std::vector<SMeshVertex> vertices = Vertices();
    ASSERT_EQ(vertices.size(), 226u);
    EXPECT_EQ(vertices.front().position[1], 1.0f);
    EXPECT_EQ(vertices.back().position[1], -1.0f);
    for (const SMeshVertex& vertex : vertices) {
        const float* p = vertex.position;
        // The vertices lie on a unit sphere; SetSphere brings in the real radius and centre
        // through the world matrix.
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-5f);
        // Alpha comes first: 0x80 is 128 of 255, about half, followed by full red.
        EXPECT_EQ(vertex.colour, 0x80FF0000u);
        EXPECT_EQ(vertex.blendColour, 0xFFFFFFFFu);
    }
    // A shape without a ring has no buffers.
    CSphere flat;
    // Two stacks leave 2 - 2 = 0 rings between the poles.
    flat.stacks = 2;
    flat.slices = 16;
    EXPECT_FALSE(flat.CreateVertexBuffer(*m_scene));
    EXPECT_FALSE(flat.CreateIndexBuffer(*m_scene));
    EXPECT_FALSE(flat.FillIndices());
}

TEST_F(SphereTest, DrawsOnlyInTheBlendedPassHalfTransparentWithoutDepthWrites)
{
    CSphere sphere;
    Make(sphere);
    CRenderParam renderBlock;
    CShader shader(*m_scene);
    SSceneRenderParam render{&renderBlock, &shader, {3, 0}};
    // Stepping by one relies on the pass constants being consecutive from kPassMain to
    // kPassOverlay. Draw returns true in the passes it skips too, so the empty log is what shows
    // that nothing was drawn.
    for (int pass = kPassMain; pass <= kPassOverlay; ++pass) {
        SCOPED_TRACE(pass);
        m_scene->log.clear();
        EXPECT_TRUE(sphere.Draw(pass, render, *m_scene));
        const CallLog draws = scenetest::Filtered(m_scene->log, "vb");
        if (pass != kPassBlended) {
            EXPECT_TRUE(m_scene->log.empty());
            continue;
        }
        // The second argument counts triangles: 1344 / 3 = 448.
        EXPECT_EQ(draws.back(), "vb1.DrawIndexed(0,448)");
        EXPECT_EQ(scenetest::Filtered(m_scene->log, "SetBlendMode"), CallLog{"SetBlendMode(1)"});
        EXPECT_EQ(scenetest::Filtered(m_scene->log, "SetDepthWrite"), CallLog{"SetDepthWrite(off)"});
    }
    // Not ready: nothing.
    sphere.ready = false;
    m_scene->log.clear();
    EXPECT_TRUE(sphere.Draw(kPassBlended, render, *m_scene));
    EXPECT_TRUE(m_scene->log.empty());
}

TEST_F(SphereTest, RadiusZeroScalesToNothingAndLostBuffersAreFilledAgain)
{
    CSphere sphere;
    Make(sphere);
    ASSERT_TRUE(sphere.SetSphere(CSphereVolume({1.0f, 2.0f, 3.0f}, 0.0f)));
    const math3d::SMatrix& world = sphere.GetWorldMatrix();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(world(row, column), 0.0f);
    // Row 3 carries the centre, which a radius of 0 must leave alone.
    EXPECT_EQ(world(3, 0), 1.0f);
    EXPECT_EQ(world(3, 1), 2.0f);
    EXPECT_EQ(world(3, 2), 3.0f);

    ASSERT_TRUE(m_engine->ReleaseDeviceResources());
    ASSERT_TRUE(m_engine->RestoreDeviceResources());
    // Restoring makes the buffers again but leaves them empty. Without this check the refill below
    // could pass without having happened.
    ASSERT_FALSE(sphere.GetVertexBuffer().Get()->IsFilled());
    ASSERT_TRUE(sphere.SetSphere(CSphereVolume({0.0f, 0.0f, 0.0f}, 2.0f)));
    EXPECT_TRUE(sphere.GetVertexBuffer().Get()->IsFilled());
    EXPECT_TRUE(sphere.GetIndexBuffer().Get()->IsFilled());
    // Looks at the contents and not just the filled flag: 225 is the lower pole, the last index
    // written.
    EXPECT_EQ(Indices().back(), 225);
    EXPECT_EQ(sphere.GetWorldMatrix()(0, 0), 2.0f);
}

} // namespace

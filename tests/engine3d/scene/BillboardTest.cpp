// The camera-facing picture: the numbered picture files it loads, its GPU
// half and the text of a refused texture, the corners written along the
// camera's axes, the frames it draws and the blend modes it draws with.

#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/GameTexture.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/scene/Billboard.h"
#include "engine3d/scene/MeshVertex.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/scene/ModelObjectFixture.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace sealengine;
using scenetest::CallLog;

// Pictures go through real files: Pictures() writes them, LoadPictures() finds them through the
// manager's texture cache, and CreateDeviceObjects() turns them into textures on the recorded
// scene. The files therefore have to be written before Make() is called.
class BillboardTest : public scenetest::CModelObjectFixture {
protected:
    void SetUp() override
    {
        CModelObjectFixture::SetUp();
        MakeTexturedManager({});
        // Takes away boxes left from the set-up, because the refused-texture test compares the
        // whole list.
        TakeBoxes();
    }

    // fx\name\name.png, name[1].png, ... each red the picture's number.
    void Pictures(int count, int colourType = 6, int width = 4, const std::string& name = "fire")
    {
        // Alpha is 255 whatever the colour type, so cases with type 6 (RGBA) and type 2 (RGB)
        // differ in the file's format and not in visible transparency.
        for (int k = 0; k < count; ++k) {
            const std::string file = k == 0 ? name + ".png" : name + "[" + std::to_string(k) + "].png";
            WriteLoose("fx/" + name + "/" + file, SolidPng(width, 2, std::uint8_t(k), 0, 0, 255, colourType));
        }
    }

    CGameTextureCache& Cache() { return *m_manager->GetTextureCache(); }

    // A billboard of the pictures with both halves made, showing frame 0.
    void Make(CBillboard& billboard, int count, const std::string& name = "fire")
    {
        // A failed ASSERT leaves only this helper, so the calling test still goes on with a
        // half-made billboard.
        ASSERT_TRUE(billboard.LoadPictures("fx\\" + name, count));
        billboard.frameCount = count;
        ASSERT_TRUE(billboard.CreateDeviceObjects(*m_scene));
        // Frame -1, the value after Reset(), draws nothing, so a frame has to be chosen before a
        // draw can be expected.
        billboard.currentFrame = 0;
    }
};

TEST_F(BillboardTest, PicturesAreTheFoldersNameNumberedInBrackets)
{
    Pictures(3);
    // Count 1 asks for the base picture only.
    CBillboard one(&Cache());
    ASSERT_TRUE(one.LoadPictures("fx\\fire", 1));
    ASSERT_EQ(one.GetPictures().size(), 1u);
    // Three files are on disk, so a count of one shows that the numbered ones were not touched.
    EXPECT_EQ(Cache().GetCount(), 1u);
    EXPECT_EQ(one.GetPictures()[0]->GetName(), "fx\\fire\\fire.png");

    CBillboard billboard(&Cache());
    ASSERT_TRUE(billboard.LoadPictures("fx\\fire", 3));
    ASSERT_EQ(billboard.GetPictures().size(), 3u);
    EXPECT_EQ(billboard.GetPictures()[1]->GetName(), "fx\\fire\\fire[1].png");
    EXPECT_EQ(billboard.GetPictures()[2]->GetName(), "fx\\fire\\fire[2].png");
    // Three and not four: the base picture is shared with the first billboard, which still holds
    // it.
    EXPECT_EQ(Cache().GetCount(), 3u);

    // A missing picture ends the load; those before it stay.
    CBillboard more(&Cache());
    // Five are asked for and three exist, so the load fails at fire[3].png with pictures 0 to 2
    // kept.
    EXPECT_FALSE(more.LoadPictures("fx\\fire", 5));
    EXPECT_EQ(more.GetPictures().size(), 3u);
    CBillboard noCache(nullptr);
    EXPECT_FALSE(noCache.LoadPictures("fx\\fire", 1));
}

TEST_F(BillboardTest, TheGpuHalfAndTheTextOfARefusedTexture)
{
    Pictures(2, 6, 16);
    CBillboard billboard(&Cache());
    ASSERT_TRUE(billboard.LoadPictures("fx\\fire", 2));
    // The pictures are 16 x 2, wider than this limit, and one box is expected although both are
    // too large. Setting the limit back to 0 lets the same loaded pictures succeed without another
    // LoadPictures().
    m_record.maxTextureSize = 8;
    EXPECT_FALSE(billboard.CreateDeviceObjects(*m_scene));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{FormatString(texts::kTextureCreationFailed, 16, 2)});
    EXPECT_FALSE(billboard.IsBuilt());
    m_record.maxTextureSize = 0;
    ASSERT_TRUE(billboard.CreateDeviceObjects(*m_scene));
    EXPECT_TRUE(billboard.IsBuilt());
    EXPECT_EQ(billboard.GetVertexBuffer().Get()->GetVertexCount(), 4);
    billboard.frameCount = 2;
    billboard.currentFrame = 1;
    // Type 6 pictures carry alpha, and the frame's texture is handed out for one value of the flag
    // only.
    EXPECT_NE(billboard.GetTexture(true), nullptr);
    EXPECT_EQ(billboard.GetTexture(false), nullptr);
    billboard.Reset();
    EXPECT_EQ(billboard.currentFrame, -1);
    EXPECT_EQ(billboard.GetTexture(true), nullptr);
    EXPECT_FALSE(billboard.IsBuilt());
}

TEST_F(BillboardTest, FaceCameraWritesTheCornersAlongTheCamerasAxes)
{
    Pictures(1);
    CBillboard billboard(&Cache());
    EXPECT_TRUE(billboard.FaceCamera({0, 1, 0}, {1, 0, 0})) << "nothing to write yet";
    Make(billboard, 1);
    billboard.position = {1.0f, 2.0f, 3.0f};
    // A corner's x runs along right and its y along up from the position; z does not move it but
    // lands in uv1[0]. Corner 0 gives (1 - 0.6, 2 + 1, 3 - 0.8) = (0.4, 3, 2.2).
    billboard.corners = {{-1, 1, 0.25f}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    billboard.uvs = {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}};
    // A camera turned: up stays, right leans into z.
    const math3d::S3D up{0, 1, 0};
    const math3d::S3D right{0.6f, 0, 0.8f};
    ASSERT_TRUE(billboard.FaceCamera(up, right));
    std::vector<SMeshVertex> vertices(4);
    const auto& written = m_record.buffers.rbegin()->second;
    // The size has to match before the memcpy, which would otherwise write past the four vertices.
    ASSERT_EQ(written.size(), sizeof(SMeshVertex) * 4);
    std::memcpy(vertices.data(), written.data(), written.size());
    const float expected[4][3] = {{0.4f, 3.0f, 2.2f}, {1.6f, 3.0f, 3.8f}, {0.4f, 1.0f, 2.2f}, {1.6f, 1.0f, 3.8f}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(vertices[std::size_t(k)].position[i], expected[k][i], 1e-6f);
        // up x right
        EXPECT_NEAR(vertices[std::size_t(k)].normal[0], 0.8f, 1e-6f);
        // With up (0, 1, 0) and right (0.6, 0, 0.8) the cross product is (0.8, 0, -0.6).
        EXPECT_NEAR(vertices[std::size_t(k)].normal[2], -0.6f, 1e-6f);
        EXPECT_EQ(vertices[std::size_t(k)].uv0[0], billboard.uvs[std::size_t(k)].x);
        EXPECT_EQ(vertices[std::size_t(k)].uv0[1], billboard.uvs[std::size_t(k)].y);
        EXPECT_EQ(vertices[std::size_t(k)].colour, 0xFFFFFFFFu);
        EXPECT_EQ(vertices[std::size_t(k)].tangent[0], 0.0f);
    }
    EXPECT_EQ(vertices[0].uv1[0], 0.25f) << "the corner's z";
}

TEST_F(BillboardTest, FramesOutsideTheSeriesDrawNothingAndBlendTypesPickTheModes)
{
    const std::vector<std::string> wanted{"SetBlendMode", "SetAlphaTest", "SetDepth", ".Draw"};
    SSceneRenderParam render = Render();
    struct SCase {
        int colourType;
        int blendType;
        CallLog calls;
    };
    // The expected mode is twice the blend type, plus one for a picture with alpha: type 6 with
    // blend type 1 gives 3. Only pictures with alpha switch the alpha test on, and they switch it
    // off again after the draw.
    const SCase cases[] = {
        {6, 0, {"SetDepthTest(on)", "SetDepthWrite(on)", "SetBlendMode(1)", "SetAlphaTest(1,1)", ".Draw",
                "SetAlphaTest(0,0)"}},
        {6, 1, {"SetDepthTest(on)", "SetDepthWrite(on)", "SetBlendMode(3)", "SetAlphaTest(1,1)", ".Draw",
                "SetAlphaTest(0,0)"}},
        {2, 0, {"SetDepthTest(on)", "SetDepthWrite(on)", "SetBlendMode(0)", ".Draw"}},
        {2, 1, {"SetDepthTest(on)", "SetDepthWrite(on)", "SetBlendMode(2)", ".Draw"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colourType << " " << c.blendType);
        // Surfaces are cached by name: a folder a case.
        const std::string name = "fire" + std::to_string(&c - cases);
        Pictures(2, c.colourType, 4, name);
        CBillboard billboard(&Cache());
        Make(billboard, 2, name);
        billboard.blendType = c.blendType;
        // The nearest frames outside a series of two, whose valid frames are 0 and 1. Drawing
        // nothing still counts as success.
        for (int frame : {-1, 2}) {
            billboard.currentFrame = frame;
            m_scene->log.clear();
            EXPECT_TRUE(billboard.Draw(kPassBlended, render, *m_scene));
            EXPECT_TRUE(Calls(wanted).empty()) << frame;
        }
        billboard.currentFrame = 1;
        for (int pass : {0, 2, 5, 6}) {
            m_scene->log.clear();
            EXPECT_TRUE(billboard.Draw(pass, render, *m_scene));
            EXPECT_TRUE(Calls(wanted).empty()) << pass;
        }
        m_scene->log.clear();
        EXPECT_TRUE(billboard.Draw(kPassBlended, render, *m_scene));
        EXPECT_EQ(Calls(wanted), c.calls);
        // Only 0 and 1 are known blend types; another value makes the draw itself fail.
        billboard.blendType = 2;
        EXPECT_FALSE(billboard.Draw(kPassBlended, render, *m_scene));
    }
}

TEST_F(BillboardTest, TheClocksFrameGivesAPictureOnlyWithinTheIntRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Fractions are cut toward zero, so 2.9 gives 2 and -0.5 gives 0. NaN, infinities and values
    // beyond int give -1, since converting them directly is undefined in C++. 2147483520 is the
    // largest float below 2^31, and -2^31 is itself a valid int, so both ends of the range pass
    // through unchanged.
    const struct {
        float frame;
        int picture;
    } cases[] = {{0.0f, 0},        {2.9f, 2},         {-0.5f, 0},      {-1.5f, -1},       {nan, -1},
                 {inf, -1},        {-inf, -1},        {3e9f, -1},      {-3e9f, -1},       {2147483520.0f, 2147483520},
                 {-2147483648.0f, std::numeric_limits<int>::min()}};
    for (const auto& c : cases)
        EXPECT_EQ(CBillboard::PictureOfFrame(c.frame), c.picture) << c.frame;
}

} // namespace

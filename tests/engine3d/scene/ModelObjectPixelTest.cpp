// What an instance shows, drawn on the GL device (Mesa's llvmpipe where
// there is no GPU) against CPU models of the lit shaders, each frame kept
// as a PNG file: a lit static model turned 30 degrees, a skinned model at
// two frames of a two-bone motion, a billboard facing a camera turned 30
// degrees, and the caster's red ball over a white floor.

#include "engine3d/core/MotionRef.h"
#include "engine3d/core/Skeleton.h"
#include "engine3d/scene/Billboard.h"
#include "engine3d/scene/MotionObject.h"
#include "engine3d/scene/MotionObjectShadowSphere.h"
#include "engine3d/scene/PolyObject.h"
#include "foundation/math3d/Quaternion.h"
#include "tests/engine3d/scene/LitShaderFixture.h"
#include "tests/engine3d/scene/MeshPixelFixture.h"
#include "tools/model/MotionFiles.h"

#include <cmath>
#include <string>

namespace {

using namespace sealengine;
using scenetest::kPixelHeight;
using scenetest::kPixelWidth;
using scenetest::SQuad;
using scenetest::SVec3;
using testsupport::CTestSurface;

SVec3 Vec(const math3d::S3D& v)
{
    return {v.x, v.y, v.z};
}

math3d::S3D Through(const math3d::S3D& p, const math3d::SMatrix& m)
{
    math3d::S3D out;
    math3d::TransformCoord(out, p, m);
    return out;
}

class ModelObjectPixelTest : public scenetest::CMeshPixelFixture {
protected:
    // A white square of half size h facing -z, two triangles.
    Ref Square(float h)
    {
        SPOLFile file;
        file.materials = {SPOLMaterial{"m", false, {}, {}}};
        SPOLFileObject object;
        object.name = "square";
        object.uv1 = {{0.5f, 0.5f}};
        object.colours = {0xFFFFFFFFu};
        modeltool::AddFace(object, {-h, h, 0}, {h, h, 0}, {-h, -h, 0});
        modeltool::AddFace(object, {h, h, 0}, {h, -h, 0}, {-h, -h, 0});
        for (SPOLFileFace& face : object.faces)
            face.normals.fill({0.0f, 0.0f, -1.0f});
        file.objects = {object};
        return Build(file);
    }

    // The square's corners through the matrix, as the lit scene's quad
    // (top left, top right, bottom left, bottom right).
    static SQuad SquareQuad(float h, const math3d::SMatrix& world)
    {
        SQuad quad;
        const math3d::S3D corners[4] = {{-h, h, 0}, {h, h, 0}, {-h, -h, 0}, {h, -h, 0}};
        for (int k = 0; k < 4; ++k)
            quad.corners[std::size_t(k)].position = Vec(Through(corners[k], world));
        return quad;
    }

    // Inside the quad: colour; outside: black; near its outline: not judged.
    std::function<graphtest::SExpectedPixel(int, int)> QuadReference(const SQuad& quad, SVec3 colour,
                                                                     double alpha = 1.0) const
    {
        return [this, quad, colour, alpha](int x, int y) {
            const scenetest::SQuadHit hit = m_lit.Hit(quad, x, y);
            if (hit.nearEdge)
                return graphtest::SExpectedPixel{0, 0, 0, -1};
            return hit.inside ? scenetest::Pixel(colour, alpha) : graphtest::SExpectedPixel{0, 0, 0, 1};
        };
    }

    void ReadyObject(CPolyObject& object, const Ref& data)
    {
        ASSERT_TRUE(object.Create(data));
        ASSERT_TRUE(object.CreateDevice(*m_scene));
        ASSERT_TRUE(m_textures.BuildAll(m_scene, false));
        object.GetMeshSet().ApplyAlphaTrack(0.0f, 1.0f, nullptr);
    }
};

TEST_F(ModelObjectPixelTest, AStaticModelTurned30DegreesIsLitByItsTurnedNormal)
{
    const Ref data = Square(1.0f);
    ASSERT_TRUE(data);
    CPolyObject object(m_manager.get(), &m_textures);
    ReadyObject(object, data);
    math3d::SMatrix turn;
    math3d::MatrixRotationY(turn, 30.0f);
    object.SetRotation(turn);
    object.GetTransform().SetPosition({0.2f, 0.0f, 4.0f});
    math3d::SMatrix view;
    math3d::MatrixIdentity(view);
    object.Update(0.0f, view, 16.0f);
    DrawList singles, candidates;
    object.Collect(singles, candidates);
    candidates.Finish(true);
    ASSERT_EQ(candidates.GetBatches().size() + candidates.GetSingles().size(), 1u);

    const std::vector<float> lights = scenetest::TestLights();
    CTestSurface frame(kPixelWidth, kPixelHeight);
    DrawFrame(candidates, frame, lights);

    // The turn alone carries the normal (no translation in it).
    const math3d::S3D normal = Through({0.0f, 0.0f, -1.0f}, turn);
    ASSERT_GT(std::abs(normal.x), 0.4f) << "the normal is turned";
    const SQuad quad = SquareQuad(1.0f, object.GetTransform().GetWorldMatrix());
    graphtest::CompareFrame("poly-object-turned-30-degrees", frame,
                            QuadReference(quad, scenetest::LightTerm(lights, scenetest::Normalized(Vec(normal)))), 2);
}

TEST_F(ModelObjectPixelTest, ASkinnedModelAtTwoFramesOfATwoBoneMotion)
{
    // The arm's record places its bind pose a little up, so the palette's
    // inverse bind part shows.
    SPOLFile file = scenetest::TwoBoneBar();
    file.bones[1].position = {0.0f, 0.2f, 0.0f};
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    // Frame 0 straight, frame 1 the arm bent 45 degrees about z.
    modeltool::SMOTFile motion;
    motion.frameCount = 2;
    modeltool::SMOTBone root{"(Root)", 10, -1, {SMotionKey{}, SMotionKey{}}};
    SMotionKey bent;
    bent.rotation = {0.0f, 0.0f, std::sin(0.3926991f), std::cos(0.3926991f)};
    modeltool::SMOTBone arm{"arm", 20, 10, {SMotionKey{}, bent}};
    motion.bones = {root, arm};
    WriteLoose("chara/hero/bend.mot", modeltool::WriteMOTFile(motion, 1.0f));
    CSkeleton skeleton;
    ASSERT_TRUE(skeleton.Build(data.Get(), m_manager.get()));
    CMotionRef bend(m_manager.get());
    ASSERT_TRUE(bend.Load("chara\\hero", "bend"));

    CMotionObject object(m_manager.get(), &m_textures);
    ASSERT_TRUE(object.Create(data, false));
    ASSERT_TRUE(object.CreateDevice(*m_scene));
    ASSERT_TRUE(m_textures.BuildAll(m_scene, false));
    object.GetMeshSet().ApplyAlphaTrack(0.0f, 1.0f, nullptr);
    object.GetTransform().SetPosition({-0.3f, -0.4f, 5.0f});
    math3d::SMatrix view;
    math3d::MatrixIdentity(view);
    for (const float frameNumber : {0.0f, 1.0f}) {
        SCOPED_TRACE(frameNumber);
        skeleton.ApplyMotion(frameNumber, bend, 16.0f);
        const std::vector<math3d::SMatrix>& bones = skeleton.GetMatrices();
        ASSERT_TRUE(object.Update(bones, view, 16.0f, 0.0f, false, *m_scene));
        DrawList singles;
        object.Collect(singles);
        ASSERT_EQ(singles.GetSingles().size(), 1u);
        CTestSurface frame(kPixelWidth, kPixelHeight);
        DrawFrame(singles, frame);
        EXPECT_TRUE(m_scene->lastModelShader.skinning);

        // The palette made on the CPU from the model's bone records.
        std::vector<math3d::SMatrix> palette;
        for (std::size_t i = 0; i < bones.size(); ++i) {
            math3d::SMatrix move, turn, inverseBind, entry;
            math3d::MatrixTranslation(move, data->GetBones()[i].position);
            math3d::QuaternionToMatrix(turn, data->GetBones()[i].rotation);
            math3d::MatrixMultiply(inverseBind, move, turn);
            math3d::MatrixMultiply(entry, inverseBind, bones[i]);
            palette.push_back(entry);
        }
        const auto reference =
            Silhouette(*data, SkinnedOnScreen(*data, palette, object.GetTransform().GetWorldMatrix()), FlatLit());
        graphtest::CompareFrame("motion-object-frame-" + std::to_string(int(frameNumber)), frame, reference, 2);
    }
}

TEST_F(ModelObjectPixelTest, ABillboardFacesACameraTurned30Degrees)
{
    MakeTexturedManager({});
    // Two pictures; the second, shown, is half transparent green.
    WriteLoose("fx/leaf/leaf.png", SolidPng(4, 4, 250, 20, 20, 255));
    WriteLoose("fx/leaf/leaf[1].png", SolidPng(4, 4, 40, 220, 90, 128));
    CBillboard billboard(m_manager->GetTextureCache());
    ASSERT_TRUE(billboard.LoadPictures("fx\\leaf", 2));
    billboard.frameCount = 2;
    ASSERT_TRUE(billboard.CreateDeviceObjects(*m_scene));
    billboard.currentFrame = 1;

    // The camera turned 30 degrees about y; the billboard 5 units ahead of
    // it, 1.6 wide and 1.2 high.
    math3d::SMatrix camera, view;
    math3d::MatrixRotationY(camera, 30.0f);
    math3d::MatrixTranspose(view, camera);
    const math3d::S3D right{camera(0, 0), camera(0, 1), camera(0, 2)};
    const math3d::S3D up{camera(1, 0), camera(1, 1), camera(1, 2)};
    billboard.position = Through({0.0f, 0.0f, 5.0f}, camera);
    billboard.corners = {{-0.8f, 0.6f, 0}, {0.8f, 0.6f, 0}, {-0.8f, -0.6f, 0}, {0.8f, -0.6f, 0}};
    ASSERT_TRUE(billboard.FaceCamera(up, right));

    const std::vector<float> lights = scenetest::TestLights();
    CTestSurface frame(kPixelWidth, kPixelHeight);
    DrawPasses(
        {kPassMain, kPassBlended},
        [&](int pass, SSceneRenderParam& scene) { return billboard.Draw(pass, scene, *m_scene); }, frame, lights,
        &view);

    // In the camera's frame the quad faces it squarely; the picture's colour
    // lit by the world normal (up x right), blended by its alpha over black;
    // the target keeps the picture's alpha.
    const SVec3 normal = scenetest::Cross(Vec(up), Vec(right));
    const double alpha = 128.0 / 255.0;
    const SVec3 colour = SVec3{40 / 255.0, 220 / 255.0, 90 / 255.0} * scenetest::LightTerm(lights, normal) * alpha;
    graphtest::CompareFrame("billboard-camera-turned-30-degrees", frame,
                            QuadReference(scenetest::FacingQuad(0, 0, 5, 0.8, 0.6), colour, alpha), 2);
}

TEST_F(ModelObjectPixelTest, TheRedBallOverAWhiteFloor)
{
    // The floor seen from above: a white square filling the view 6 units
    // down; the ball of radius 1 on the view's axis, 4 units down.
    const Ref data = Square(6.0f);
    ASSERT_TRUE(data);
    CPolyObject floor(m_manager.get(), &m_textures);
    ReadyObject(floor, data);
    floor.GetTransform().SetPosition({0.0f, 0.0f, 6.0f});
    math3d::SMatrix view;
    math3d::MatrixIdentity(view);
    floor.Update(0.0f, view, 16.0f);
    CMotionObjectShadowSphere ball;
    ASSERT_TRUE(ball.Create(*m_scene));
    ASSERT_TRUE(ball.Place(CSphereVolume({0.0f, 0.0f, 4.0f}, 1.0f)));
    DrawList singles, candidates;
    floor.Collect(singles, candidates);
    candidates.Finish(true);
    singles.AddSingle(&ball);
    CTestSurface frame(kPixelWidth, kPixelHeight);
    DrawPasses(
        {kPassMain, kPassBlended},
        [&](int pass, SSceneRenderParam& scene) {
            return candidates.Draw(pass, scene, *m_scene) && singles.Draw(pass, scene, *m_scene);
        },
        frame);

    // Inside the ball both its faces blend over the floor (the red vertex
    // colour's alpha 0.5 times the draw's 0.5), the target keeping the
    // ball's alpha; near its outline (16 slices cut the circle) nothing is
    // judged.
    const SVec3 white = FlatLit();
    const SVec3 red = SVec3{1, 0, 0} * white;
    const double a = 0.25;
    const SVec3 once = white * (1 - a) + red * a;
    const SVec3 twice = once * (1 - a) + red * a;
    // The ball's outline: the cone from the eye touching it, half angle
    // asin(r / d), met at the centre's depth.
    const SScreenPoint centre = OnScreen({0.0f, 0.0f, 4.0f});
    const double reach = 4.0 * std::tan(std::asin(1.0 / 4.0));
    const double radius = OnScreen({float(reach), 0.0f, 4.0f}).x - centre.x;
    ASSERT_GT(radius, 4.0);
    graphtest::CompareFrame(
        "red-ball-over-white-floor", frame,
        [&](int x, int y) {
            const double d = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y);
            if (d < radius * 0.95 - 1.0)
                return scenetest::Pixel(twice, a);
            if (d > radius + 1.0)
                return scenetest::Pixel(white);
            return graphtest::SExpectedPixel{0, 0, 0, -1};
        },
        2);
}

} // namespace

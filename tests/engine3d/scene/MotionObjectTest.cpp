// The skinned model object: inverse bind matrices from the model's bones,
// the palette a pose gives (and keeps for a skeleton of another bone
// count), its bounding sphere, the skeleton and normal lines, the passes it
// draws in, and the translucent ball that shows a caster's bounds.

#include "engine3d/core/PolyRecords.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/DrawList.h"
#include "engine3d/scene/MotionObject.h"
#include "engine3d/scene/MotionObjectShadowSphere.h"
#include "foundation/math3d/Quaternion.h"
#include "tests/engine3d/scene/ModelObjectFixture.h"

#include <cmath>
#include <limits>

namespace {

using namespace sealengine;
using scenetest::CallLog;

// Three faces skinned to the root (id 10) and the arm (id 20), the arm
// turned and moved in its record.
SPOLFile TwoBoneModel()
{
    // The model is a single triangle: its first corner follows the root alone, the other two the
    // arm alone.
    SPOLFile file;
    file.materials = {SPOLMaterial{"m", false, {}, {}}};
    SPOLFileObject body;
    body.name = "body";
    body.uv1 = {{0.5f, 0.5f}};
    modeltool::AddFace(body, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Weights name a bone by its id, not by its index in file.bones, and each corner gives its
    // full weight of 1 to one bone.
    for (std::size_t i = 0; i < body.vertices.size(); ++i)
        body.vertices[i].weights = {{i == 0 ? 10 : 20, 1.0f, -1}};
    file.objects = {body};
    SPOLBone root;
    root.name = "(Root)";
    root.boneId = 10;
    root.parentId = -1;
    SPOLBone arm;
    arm.name = "arm";
    arm.boneId = 20;
    // The parent is named by id as well; the root's -1 means it has none.
    arm.parentId = 10;
    // A quaternion holds the half angle, so this is a turn of 0.5 radians about z.
    arm.rotation = {0.0f, 0.0f, std::sin(0.25f), std::cos(0.25f)};
    arm.position = {-1.0f, 0.5f, 0.0f};
    file.bones = {root, arm};
    return file;
}

math3d::SMatrix Translation(const math3d::S3D& v)
{
    math3d::SMatrix m;
    math3d::MatrixTranslation(m, v);
    return m;
}

void ExpectMatrixNear(const math3d::SMatrix& a, const math3d::SMatrix& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << i;
}

class MotionObjectTest : public scenetest::CModelObjectFixture {
protected:
    // The device objects can be made only after Create has taken the model. Without a motion the
    // alpha track gives every mesh its base of 1, which puts the meshes in the opaque passes.
    void Make(CMotionObject& object, const Ref& data, bool showNormals = false)
    {
        ASSERT_TRUE(object.Create(data, showNormals));
        ASSERT_TRUE(object.CreateDevice(*m_scene));
        object.GetMeshSet().ApplyAlphaTrack(0.0f, 1.0f, nullptr);
    }

    // A translation by zero, which is the identity.
    math3d::SMatrix m_view = Translation({0, 0, 0});
};

TEST_F(MotionObjectTest, ThePaletteIsInverseBindTimesBoneAndAnotherBoneCountKeepsIt)
{
    const Ref data = Build(TwoBoneModel());
    ASSERT_TRUE(data);
    ASSERT_EQ(data->GetBones().size(), 2u);
    CMotionObject object(m_manager.get(), &m_textures);
    // Normals are asked for here, since the line count below needs them.
    Make(object, data, true);
    EXPECT_TRUE(object.GetMeshList()->IsSkinned());
    ASSERT_EQ(object.GetPalette().GetCount(), 2);

    // From the bones as the model read them: translation, then rotation.
    const SPolyBone& arm = data->GetBones()[1];
    math3d::SMatrix turn, expected;
    math3d::QuaternionToMatrix(turn, arm.rotation);
    // Turn and move are both non-zero in the arm's record, so multiplying in the other order would
    // give a different matrix and fail.
    math3d::MatrixMultiply(expected, Translation(arm.position), turn);
    ExpectMatrixNear(object.GetInverseBindMatrices()[1], expected);

    const std::vector<math3d::SMatrix> pose{Translation({0, 1, 0}), Translation({2, 0, 0})};
    ASSERT_TRUE(object.Update(pose, m_view, 16.0f, 0.0f, false, *m_scene));
    for (int i = 0; i < 2; ++i) {
        math3d::SMatrix product;
        // Vectors are rows here, so the left factor acts first: a vertex goes through the inverse
        // bind matrix and then through the bone's pose.
        math3d::MatrixMultiply(product, object.GetInverseBindMatrices()[std::size_t(i)], pose[std::size_t(i)]);
        ExpectMatrixNear(object.GetPalette().At(i), product);
    }
    // One triangle has three corners, hence three lines.
    EXPECT_EQ(object.GetNormalLines().GetLineCount(), 3) << "one line a corner normal";

    // A skeleton of three bones: the palette stays, no normal lines are made.
    const math3d::SMatrix kept = object.GetPalette().At(1);
    const int buffers = int(m_record.buffers.size());
    // Three matrices against a palette of two. The move by 5 on every axis would show in the
    // palette if any of them were taken.
    const std::vector<math3d::SMatrix> other(3, Translation({5, 5, 5}));
    // A pose of the wrong size is not an error: Update still succeeds and leaves the palette as it
    // was.
    ASSERT_TRUE(object.Update(other, m_view, 16.0f, 0.0f, true, *m_scene));
    ExpectMatrixNear(object.GetPalette().At(1), kept);
    EXPECT_EQ(int(m_record.buffers.size()), buffers) << "no buffer written";
}

TEST_F(MotionObjectTest, TheBoundingSphereOfTheBonesOrOfTheModel)
{
    const Ref data = Build(TwoBoneModel());
    ASSERT_TRUE(data);
    CMotionObject object(m_manager.get(), &m_textures);
    Make(object, data);
    object.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    // Only x is stretched, so the largest scale, 2, differs from the scale of the other axes.
    object.GetTransform().SetScale({2.0f, 1.0f, 1.0f});
    const std::vector<math3d::SMatrix> pose{Translation({0, 0, 0}), Translation({4, 0, 0})};
    ASSERT_TRUE(object.Update(pose, m_view, 16.0f, 0.5f, false, *m_scene));
    EXPECT_EQ(object.GetSphereVolume()->radius, 0.0f) << "casts shadow is off";
    EXPECT_FALSE(object.IsShadowCaster());

    object.GetDrawState().castsShadow = true;
    // The same pose again: the flag alone makes the difference, and it takes effect at the next
    // Update.
    ASSERT_TRUE(object.Update(pose, m_view, 16.0f, 0.5f, false, *m_scene));
    // The bones' box middle (2, 0, 0) through the world matrix; the
    // farthest bone plus the margin, times model scale and largest scale.
    const float s = data->GetScale();
    const math3d::S3D& offset = data->GetOffset();
    const CSphereVolume& bounds = *object.GetSphereVolume();
    // The bones stand at x 0 and 4, so the middle is 2; it takes the model's offset and scale,
    // then the object's scale of 2 and its move of 10.
    EXPECT_NEAR(bounds.centre.x, (2.0f + offset.x) * s * 2.0f + 10.0f, 1e-4f);
    EXPECT_NEAR(bounds.centre.y, offset.y * s, 1e-4f);
    // Each bone is 2 from the middle; with the margin of 0.5 that is 2.5, and the object's largest
    // scale of 2 doubles it.
    EXPECT_FLOAT_EQ(bounds.radius, 2.5f * s * 2.0f);
    EXPECT_TRUE(object.IsShadowCaster());

    // A model without bones: the model's radius.
    SPOLFile plain = TwoBoneModel();
    plain.bones.clear();
    // The weights go along with the bones, as they would name ids the model no longer has.
    for (auto& vertex : plain.objects[0].vertices)
        vertex.weights.clear();
    m_manager->GetMeshListCache().Purge();
    const Ref boneless = Build(plain);
    ASSERT_TRUE(boneless);
    CMotionObject still(m_manager.get(), &m_textures);
    Make(still, boneless);
    still.GetDrawState().castsShadow = true;
    // An empty pose is valid for a model without bones.
    ASSERT_TRUE(still.Update({}, m_view, 16.0f, 0.5f, false, *m_scene));
    // The margin is added before the model's scale is applied; the object's own scale was not
    // changed and adds no factor.
    EXPECT_FLOAT_EQ(still.GetSphereVolume()->radius, (boneless->GetBoundingRadius() + 0.5f) * boneless->GetScale());
    EXPECT_GT(still.GetSphereVolume()->radius, 0.0f);
}

TEST_F(MotionObjectTest, MeshesInTheirPassesSkeletonOnlyInTheOverlayAndOnlyWhenShown)
{
    const Ref data = Build(TwoBoneModel());
    ASSERT_TRUE(data);
    CMotionObject object(m_manager.get(), &m_textures);
    Make(object, data);
    SSceneRenderParam render = Render();
    const std::vector<math3d::SMatrix> pose{Translation({0, 0, 0}), Translation({1, 0, 0})};
    // A name with a leading dot matches anywhere in a log entry and drops the buffer's name before
    // it; the others must start the entry.
    const std::vector<std::string> wanted{"SetBlendMode", ".DrawIndexed", ".DrawLines"};

    ASSERT_TRUE(object.Update(pose, m_view, 16.0f, 0.0f, false, *m_scene));
    // The log is cleared before each draw, so the result holds the calls of one pass only.
    const auto drawn = [&](int pass) {
        m_scene->log.clear();
        EXPECT_TRUE(object.Draw(pass, render, *m_scene)) << pass;
        return Calls(wanted);
    };
    // The object's blend mode, then the mesh's own.
    EXPECT_EQ(drawn(kPassMain), (CallLog{"SetBlendMode(0)", "SetBlendMode(0)", ".DrawIndexed(0,1)"}));
    // In these passes the object does not even set its blend mode, and Draw still reports success.
    for (int pass : {-1, 1, 2, 4, 5, 7})
        EXPECT_TRUE(drawn(pass).empty()) << pass;
    EXPECT_EQ(drawn(kPassOverlay), (CallLog{"SetBlendMode(0)"})) << "the skeleton is not shown";

    ASSERT_TRUE(object.Update(pose, m_view, 16.0f, 0.0f, true, *m_scene));
    // After the object's own blend mode come two line draws, each setting the mode again for
    // itself.
    EXPECT_EQ(drawn(kPassOverlay), (CallLog{"SetBlendMode(0)", "SetBlendMode(0)", ".DrawLines", "SetBlendMode(0)",
                                            ".DrawLines"}));
    EXPECT_EQ(drawn(kPassMain), (CallLog{"SetBlendMode(0)", "SetBlendMode(0)", ".DrawIndexed(0,1)"}));

    // The object joins the singles itself once ready.
    DrawList singles;
    object.Collect(singles);
    EXPECT_EQ(singles.GetSingles(), std::vector<CDrawInstance*>{&object});
    CMotionObject unready(m_manager.get(), &m_textures);
    // Created but without CreateDevice, so the object is not ready and must stay out of the list.
    ASSERT_TRUE(unready.Create(data, false));
    singles.Clear();
    unready.Collect(singles);
    EXPECT_TRUE(singles.GetSingles().empty());
}

TEST_F(MotionObjectTest, TheShadowSphereIsTheLastTranslucentBallOnTheBounds)
{
    CMotionObjectShadowSphere ball;
    // The lowest float there is, so no other depth can sort beyond the ball.
    EXPECT_EQ(ball.GetSortDepth(), std::numeric_limits<float>::lowest());
    EXPECT_TRUE(ball.IsTranslucent());
    EXPECT_FALSE(ball.IsShadowCaster());
    ASSERT_TRUE(ball.Create(*m_scene));
    EXPECT_EQ(ball.GetSphere().GetVertexCount(), 226);
    // Three indices a triangle: 1344 / 3 = 448, the count in the draw call below.
    EXPECT_EQ(ball.GetSphere().GetIndexCount(), 1344);
    ASSERT_TRUE(ball.Place(CSphereVolume({1.0f, 2.0f, 3.0f}, 0.5f)));
    // The ball itself has radius 1, so the bounds' radius becomes the scale on the diagonal and
    // their centre the matrix's last row.
    EXPECT_EQ(ball.GetSphere().GetWorldMatrix()(0, 0), 0.5f);
    EXPECT_EQ(ball.GetSphere().GetWorldMatrix()(3, 2), 3.0f);
    SSceneRenderParam render = Render();
    m_scene->log.clear();
    ASSERT_TRUE(ball.Draw(kPassBlended, render, *m_scene));
    EXPECT_EQ(Calls({".DrawIndexed"}), (CallLog{".DrawIndexed(0,448)"}));
}

} // namespace

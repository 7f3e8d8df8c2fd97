/*
 * Tests the skeleton over small chain models, in which each bone hangs from the one before it. A
 * model is built, with a BON file of bone physics and collision shapes beside it where the test
 * needs one, and the skeleton is built from both. The tests then edit bones and shapes through the
 * skeleton's accessors and run single steps: forces, sphere pushes, IK, motion poses, saving.
 * UpdateMatrices has to run after an edit and before any step that reads world positions. IK is
 * compared with a separate reference solve, and poses with the matrices the motion itself gives.
 */
#include "engine3d/core/MotionRef.h"
#include "engine3d/core/ParentLinks.h"
#include "engine3d/core/Skeleton.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/math3d/Quaternion.h"
#include "tests/engine3d/core/IKReference.h"
#include "tests/engine3d/core/PolyDataFixture.h"
#include "tools/model/MotionFiles.h"

#include <cmath>
#include <filesystem>

namespace {

using namespace engine3dtest;
using namespace sealengine;
using math3d::S3D;

class Skeleton : public CPolyDataFixture {
protected:
    // The chain model chara\hero with the BON file (none when null).
    Ref Chain(int bones, const SBONFile* bon)
    {
        // Passing null writes nothing, but a file from an earlier call stays on disk; a test that
        // wants none after that must remove it first.
        if (bon)
            WriteLoose("chara/hero/hero.bone", WriteBONFile(*bon));
        return Build(modeltool::MakeChainModel(bones));
    }

    // One record per bone with physics switched on. The count has to equal the model's bone count,
    // or the skeleton refuses the file.
    static SBONFile Physics(int bones)
    {
        SBONFile file;
        file.bones.resize(static_cast<std::size_t>(bones));
        for (SBonePhysics& bone : file.bones)
            bone.enabled = true;
        return file;
    }

    CSkeleton m_skeleton;
};

TEST_F(Skeleton, BuildsFromTheModelAndItsBONFile)
{
    EXPECT_FALSE(m_skeleton.Build(nullptr, nullptr));
    // No bones: nothing read, not even a damaged BON file.
    SBONFile damaged;
    // With four bones this tag would fail the build. With none the build succeeds and the BON path
    // stays empty, which shows that the file was not opened.
    damaged.tag = "BAD";
    const Ref none = Chain(0, &damaged);
    ASSERT_TRUE(none);
    EXPECT_TRUE(m_skeleton.Build(none.Get(), m_manager.get()));
    EXPECT_TRUE(m_skeleton.GetBones().empty());
    EXPECT_TRUE(m_skeleton.GetBONPath().empty());

    struct SCase {
        const char* what;
        void (*damage)(SBONFile&);
    };
    // Each case spoils one thing in a file that is otherwise right for four bones, so a failure
    // points to that one check.
    const SCase cases[] = {
        {"3 records for 4 bones", [](SBONFile& f) { f.bones.pop_back(); }},
        {"a wrong tag", [](SBONFile& f) { f.tag = "BONE"; }},
        {"version 1", [](SBONFile& f) { f.version = 1; }},
        {"more shapes than bytes", [](SBONFile& f) { f.shapeCount = 1000; }},
        {"a missing shape", [](SBONFile& f) {
             // One shape is stored while the count promises two, so reading runs out of data at
             // the second.
             f.shapes.push_back({0, {}, {}, 0.1f, 0, {1}});
             f.shapeCount = 2;
         }},
    };
    for (const SCase& c : cases) {
        SBONFile file = Physics(4);
        c.damage(file);
        const Ref model = Chain(4, &file);
        EXPECT_FALSE(m_skeleton.Build(model.Get(), m_manager.get())) << c.what;
        // A refused file must leave no bones behind, not a half-built skeleton.
        EXPECT_TRUE(m_skeleton.GetBones().empty()) << c.what;
    }

    // Without a BON file the bones have no physics.
    std::filesystem::remove(m_temp.HostPath("3D/chara/hero/hero.bone"));
    const Ref plain = Chain(4, nullptr);
    ASSERT_TRUE(m_skeleton.Build(plain.Get(), m_manager.get()));
    EXPECT_EQ(m_skeleton.GetBones().size(), 4u);
    // The path is set even though no such file exists, which gives a later save its destination.
    EXPECT_EQ(m_skeleton.GetBONPath(), "chara\\hero\\hero.bone");
    EXPECT_FALSE(m_skeleton.HasPhysics());
    EXPECT_EQ(m_skeleton.GetBones()[2].parentIndex, 1);
}

TEST_F(Skeleton, ShapeListsAreSortedAndAWrittenFileReadsBackInANewFolder)
{
    SBONFile file = Physics(3);
    file.bones[0].enabled = false;
    file.bones[1].minAngles = {-10.0f, -20.0f, -30.0f};
    file.bones[2].mass = 2.5f;
    file.bones[2].pushFactor = 0.7f;
    // The index list is unsorted and holds 5 twice; after the build it reads 2, 3, 5.
    file.shapes.push_back({0, {1, 2, 3}, {4, 5, 6}, 0.5f, 2, {5, 2, 5, 3}});
    file.shapes.push_back({1, {0, 0, 0}, {0, 1, 0}, 0.25f, -1, {}});
    const Ref model = Chain(3, &file);
    ASSERT_TRUE(m_skeleton.Build(model.Get(), m_manager.get()));
    EXPECT_TRUE(m_skeleton.HasPhysics());
    ASSERT_EQ(m_skeleton.GetShapes().size(), 2u);
    EXPECT_EQ(m_skeleton.GetShapes()[0].indices, (std::vector<std::int32_t>{2, 3, 5}));

    // These edits exist in memory only. As the folder is deleted next, the second skeleton can get
    // them from nowhere but the saved file.
    m_skeleton.GetBones()[1].physics.damping = 0.125f;
    m_skeleton.GetShapes()[1].radius = 0.75f;
    // The model's folders are not among the loose files, as for a model
    // read from the archive: the save makes them.
    std::filesystem::remove_all(m_temp.HostPath("3D/chara"));
    ASSERT_TRUE(m_skeleton.SaveBONFile());
    CSkeleton again;
    ASSERT_TRUE(again.Build(model.Get(), m_manager.get()));
    for (std::size_t i = 0; i < 3; ++i) {
        const SBonePhysics& a = m_skeleton.GetBones()[i].physics;
        const SBonePhysics& b = again.GetBones()[i].physics;
        // Compared exactly, since a save and a load must not change a value.
        EXPECT_EQ(a.enabled, b.enabled);
        EXPECT_EQ(a.minAngles.z, b.minAngles.z);
        EXPECT_EQ(a.maxAngles.x, b.maxAngles.x);
        EXPECT_EQ(a.damping, b.damping);
        EXPECT_EQ(a.mass, b.mass);
        EXPECT_EQ(a.pushFactor, b.pushFactor);
    }
    ASSERT_EQ(again.GetShapes().size(), 2u);
    EXPECT_EQ(again.GetShapes()[1].radius, 0.75f);
    EXPECT_EQ(again.GetShapes()[0].pointB.y, 5.0f);
    EXPECT_EQ(again.GetShapes()[0].indices, (std::vector<std::int32_t>{2, 3, 5}));

    // A negative shape count is no shapes.
    file.shapes.clear();
    file.shapeCount = -3;
    WriteLoose("chara/hero/hero.bone", WriteBONFile(file));
    ASSERT_TRUE(again.Build(model.Get(), m_manager.get()));
    EXPECT_TRUE(again.GetShapes().empty());
}

TEST_F(Skeleton, ABONPathLeavingTheFolderIsNotWritten)
{
    // The model is stored inside the loose folder under a plain name, so that its bytes can be
    // loaded. Only the path given to Build below climbs out of the folder.
    WriteLoose("evil.pol", WritePOLFile(modeltool::MakeChainModel(2), 1.0f));
    CResourceFileData image;
    MakeTexturedManager({});
    ASSERT_TRUE(m_manager->LoadFile("evil.pol", image));
    auto* data = new CPolyData("x", m_manager->GetTextureCache(), nullptr);
    // The BON path follows the model path, so "..\evil.pol" leads to evil.bone one level above the
    // 3D folder. Building the skeleton still works; only the save is refused, and the check looks
    // for the file in that upper folder.
    ASSERT_TRUE(data->Build(image.GetData(), image.GetSize(), nullptr, "..\\evil.pol", m_manager.get(),
                            m_manager->GetSurfaceFactory(), m_manager->GetGraph(), false));
    EXPECT_TRUE(m_skeleton.Build(data, m_manager.get()));
    EXPECT_FALSE(m_skeleton.SaveBONFile());
    EXPECT_EQ(m_temp.ReadHostFile("evil.bone"), "<missing>");
    // This object was made with new and is held by a plain pointer, so the test gives up its
    // reference itself.
    data->Release();
}

TEST_F(Skeleton, GravityDampingAndMass)
{
    SBONFile file = Physics(2);
    // Without damping only gravity acts on bone 0: -9.8 * 0.01 = -0.098. Its mass of 2 does not
    // show in the result, as a heavier bone falls no faster.
    file.bones[0].damping = 0.0f;
    file.bones[0].mass = 2.0f;
    file.bones[1].mass = 0.0f;
    const Ref model = Chain(2, &file);
    ASSERT_TRUE(m_skeleton.Build(model.Get(), m_manager.get()));
    m_skeleton.GetBones()[1].velocity = {1.0f, 0.0f, 0.0f};
    m_skeleton.IntegrateForces(0.01f);
    const SSkeletonBone& free = m_skeleton.GetBones()[0];
    EXPECT_EQ(free.velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(free.velocity.y, -0.098f);
    EXPECT_EQ(free.velocity.z, 0.0f);
    // Without mass there is no acceleration: only the velocity it had.
    const SSkeletonBone& massless = m_skeleton.GetBones()[1];
    EXPECT_EQ(massless.acceleration.y, 0.0f);
    EXPECT_EQ(massless.velocity.x, 1.0f);
    EXPECT_EQ(massless.velocity.y, 0.0f);
}

TEST_F(Skeleton, OnlyNeighbouringSpheresPush)
{
    SBONFile file = Physics(3);
    const Ref model = Chain(3, &file);
    ASSERT_TRUE(m_skeleton.Build(model.Get(), m_manager.get()));
    // Shape points are relative to their bones, so PushApart needs current world matrices.
    m_skeleton.UpdateMatrices();
    const SSkeletonShape a{0, {0.25f, 0.0f, 0.0f}, {}, 0.1f, 0, {}};
    const SSkeletonShape b{0, {0.0f, 0.0f, 0.0f}, {}, 0.2f, 1, {}};
    S3D push;
    ASSERT_TRUE(m_skeleton.PushApart(a, b, push));
    // The radii add up to 0.1 + 0.2 = 0.3 and the centres are 0.25 apart, so the overlap is 0.05,
    // along x from b towards a. At a distance of exactly 0.3 the spheres still count as touching,
    // with a push of zero; at 0.31 they do not.
    EXPECT_NEAR(push.x, 0.05f, 1e-6f);
    EXPECT_EQ(push.y, 0.0f);
    const SSkeletonShape touching{0, {0.3f, 0.0f, 0.0f}, {}, 0.1f, 0, {}};
    EXPECT_TRUE(m_skeleton.PushApart(touching, b, push));
    EXPECT_NEAR(push.x, 0.0f, 1e-6f);
    const SSkeletonShape apart{0, {0.31f, 0.0f, 0.0f}, {}, 0.1f, 0, {}};
    EXPECT_FALSE(m_skeleton.PushApart(apart, b, push));

    // Shapes 0 and 2 overlap but are no neighbours; shape 1 is a capsule.
    m_skeleton.GetShapes() = {a, {1, {}, {0, 1, 0}, 5.0f, 1, {}}, b};
    m_skeleton.PushShapes();
    for (const SSkeletonBone& bone : m_skeleton.GetBones())
        EXPECT_FALSE(bone.pushed);
    // With the capsule moved to the front, a and b become neighbours and push their bones 0 and 1.
    // The capsule's bone 2 stays untouched.
    m_skeleton.GetShapes() = {{1, {}, {}, 5.0f, 2, {}}, a, b};
    m_skeleton.PushShapes();
    EXPECT_TRUE(m_skeleton.GetBones()[0].pushed);
    EXPECT_TRUE(m_skeleton.GetBones()[1].pushed);
    EXPECT_FALSE(m_skeleton.GetBones()[2].pushed);
}

// The solve as stated: five passes up the physics joints, each turning the
// joint from the end's direction to the target's in its own space, limited
// to its angles, all against the same world matrices.
std::vector<math3d::SFloat4> ReferenceIK(const CSkeleton& skeleton, std::int32_t end, const S3D& offset)
{
    const auto& bones = skeleton.GetBones();
    std::vector<math3d::SFloat4> rotations;
    // Works on copies, so the skeleton under test is left as it was for the real solve.
    for (const SSkeletonBone& bone : bones)
        rotations.push_back(bone.rotation);
    const S3D e0 = bones[end].GetWorldPosition();
    // The target is measured from the end bone's previous position, not from where it is now.
    const S3D target{bones[end].previousPosition.x + offset.x, bones[end].previousPosition.y + offset.y,
                     bones[end].previousPosition.z + offset.z};
    for (int pass = 0; pass < 5; ++pass) {
        // Starts at the parent, so the end bone itself never turns, and stops at the root or at
        // the first joint without physics.
        for (std::int32_t j = bones[end].parentIndex; j != -1 && bones[j].physics.enabled; j = bones[j].parentIndex)
            ReferenceJointTurn(bones[j].worldMatrix, e0, target, bones[j].physics.minAngles,
                               bones[j].physics.maxAngles, rotations[j]);
    }
    return rotations;
}

TEST_F(Skeleton, IKTurnsThePhysicsJointsWithinTheirLimits)
{
    SBONFile file = Physics(3);
    // Just one axis of one joint gets a tighter limit, so the same solve shows a limited and a
    // less limited joint.
    file.bones[1].maxAngles.z = 20.0f;
    const Ref model = Chain(3, &file);
    ASSERT_TRUE(m_skeleton.Build(model.Get(), m_manager.get()));
    // A bent chain: each bone one unit above its parent, turned a little.
    for (SSkeletonBone& bone : m_skeleton.GetBones()) {
        bone.motionPosition = {0.0f, bone.index == 0 ? 0.0f : 1.0f, 0.0f};
        math3d::EulerDegreesToQuaternion(bone.rotation, {5.0f, 0.0f, 10.0f});
    }
    m_skeleton.UpdateMatrices();
    // Makes the previous position equal to the current one, so the offset is the whole distance
    // the end has to travel.
    for (SSkeletonBone& bone : m_skeleton.GetBones())
        bone.previousPosition = bone.GetWorldPosition();
    const S3D offset{0.4f, -0.2f, 0.3f};
    // Has to run before SolveIK, which overwrites the rotations that the reference starts from.
    const auto expected = ReferenceIK(m_skeleton, 2, offset);
    m_skeleton.SolveIK(2, offset);
    for (std::size_t i = 0; i < 3; ++i) {
        const math3d::SFloat4& r = m_skeleton.GetBones()[i].rotation;
        EXPECT_NEAR(r.x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(r.y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(r.z, expected[i].z, 1e-5f) << i;
        EXPECT_NEAR(r.w, expected[i].w, 1e-5f) << i;
    }
    // Both joints turned, the limited one within its limit; the end bone
    // itself does not turn.
    math3d::SFloat4 bent;
    math3d::EulerDegreesToQuaternion(bent, {5.0f, 0.0f, 10.0f});
    EXPECT_GT(std::fabs(m_skeleton.GetBones()[0].rotation.x - bent.x), 1e-3f);
    S3D angles;
    math3d::QuaternionToEulerDegrees(angles, m_skeleton.GetBones()[1].rotation);
    // The joint started at 10 degrees about z and ends at its limit of 20, so the limit really cut
    // the turn short.
    EXPECT_NEAR(angles.z, 20.0f, 1e-3f);
    EXPECT_EQ(m_skeleton.GetBones()[2].rotation.x, bent.x);

    // Limits of 0 hold a joint at the identity.
    for (SSkeletonBone& bone : m_skeleton.GetBones())
        bone.physics.minAngles = bone.physics.maxAngles = {};
    m_skeleton.SolveIK(2, offset);
    // Stops before bone 2: the end bone is not solved and keeps its bent rotation.
    for (std::size_t i = 0; i < 2; ++i) {
        const math3d::SFloat4& r = m_skeleton.GetBones()[i].rotation;
        EXPECT_EQ(r.x, 0.0f);
        EXPECT_EQ(r.y, 0.0f);
        EXPECT_EQ(r.z, 0.0f);
        EXPECT_EQ(r.w, 1.0f);
    }
}

TEST_F(Skeleton, MotionsPoseTheBones)
{
    const Ref model = Chain(4, nullptr);
    WriteLoose("chara/hero/walk.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(4, 5), 1.0f));
    ASSERT_TRUE(m_skeleton.Build(model.Get(), m_manager.get()));
    // A reference with nothing loaded. Applying it sets no pose, yet there is still one matrix per
    // bone.
    CMotionRef none(m_manager.get());
    m_skeleton.ApplyMotion(2.0f, none, 16.0f);
    EXPECT_FALSE(m_skeleton.IsPoseSet());
    ASSERT_EQ(m_skeleton.GetMatrices().size(), 4u);
    EXPECT_EQ(m_skeleton.GetMatrices()[3].m[0], 1.0f);

    CMotionRef walk(m_manager.get());
    ASSERT_TRUE(walk.Load("chara\\hero", "walk"));
    // Without physics the pose is the motion's own chain of matrices.
    for (const float elapsed : {16.0f, 0.0f}) {
        m_skeleton.ApplyMotion(2.5f, walk, elapsed);
        EXPECT_TRUE(m_skeleton.IsPoseSet());
        std::vector<math3d::SMatrix> expected;
        // Blending the motion with itself at the same frame gives its plain pose, which is the
        // expected value here.
        walk.Get()->GetBlendedBoneMatrices(2.5f, *walk.Get(), 2.5f, 0.0f, expected);
        for (std::size_t bone = 0; bone < 4; ++bone)
            for (int e = 0; e < 16; ++e)
                EXPECT_NEAR(m_skeleton.GetMatrices()[bone].m[e], expected[bone].m[e], 1e-5f);
    }
    // A point is scaled, turned, moved by the motion position and then by
    // the translation; children follow.
    SSkeletonBone& root = m_skeleton.GetBones()[0];
    // Traced for the point (1, 0, 0): scaling gives (2, 0, 0), the quarter turn about z (0, 2, 0),
    // the motion position (0, 3, 0) and the translation (1, 3, 0). Another order would give
    // another point; turning before scaling, for instance, would end at y = 4.
    math3d::EulerDegreesToQuaternion(root.rotation, {0.0f, 0.0f, 90.0f});
    root.motionPosition = {0.0f, 1.0f, 0.0f};
    root.scale = {2.0f, 3.0f, 4.0f};
    root.translation = {1.0f, 0.0f, 0.0f};
    m_skeleton.UpdateMatrices();
    S3D point;
    math3d::TransformCoord(point, {1.0f, 0.0f, 0.0f}, m_skeleton.GetMatrices()[0]);
    EXPECT_NEAR(point.x, 1.0f, 1e-5f);
    EXPECT_NEAR(point.y, 3.0f, 1e-5f);
    EXPECT_NEAR(point.z, 0.0f, 1e-5f);
    math3d::SMatrix child;
    // The child's own matrix comes first and the parent's second, as points are multiplied from
    // the left. Bone 1 still has a scale of 1 and no translation, so its motion key is its whole
    // local matrix.
    math3d::MatrixMultiply(child, SMotionKey{m_skeleton.GetBones()[1].rotation, m_skeleton.GetBones()[1].motionPosition}.ToMatrix(),
                           m_skeleton.GetMatrices()[0]);
    for (int e = 0; e < 16; ++e)
        EXPECT_NEAR(m_skeleton.GetMatrices()[1].m[e], child.m[e], 1e-6f);

    // Translation and scale go back; the rotations stay.
    SSkeletonBone& bone = m_skeleton.GetBones()[1];
    // Copied before the reset, because bone is a reference into the skeleton and would show any
    // change.
    const math3d::SFloat4 rotation = bone.rotation;
    bone.translation = {1, 2, 3};
    bone.scale = {2, 2, 2};
    m_skeleton.ResetTransforms();
    EXPECT_EQ(bone.translation.y, 0.0f);
    EXPECT_EQ(bone.scale.z, 1.0f);
    EXPECT_EQ(bone.rotation.z, rotation.z);

    // A blend writes the matrices alone.
    CMotionRef other(m_manager.get());
    ASSERT_TRUE(other.Load("chara\\hero", "walk"));
    // Frame 1 of one reference and frame 3 of the other, mixed half and half.
    m_skeleton.ApplyMotionBlend(1.0f, walk, other, 3.0f, 0.5f);
    std::vector<math3d::SMatrix> blended;
    walk.Get()->GetBlendedBoneMatrices(1.0f, *other.Get(), 3.0f, 0.5f, blended);
    EXPECT_EQ(m_skeleton.GetMatrices()[2].m[12], blended[2].m[12]);
}

TEST_F(Skeleton, PhysicsStepsStayFinite)
{
    SBONFile file = Physics(4);
    // Bone 0 has no physics, so it follows the motion and the other three swing from it.
    file.bones[0].enabled = false;
    // Two spheres next to each other in the list, on bones 2 and 3, so that the push step has a
    // pair to test as well.
    file.shapes.push_back({0, {}, {}, 0.5f, 2, {}});
    file.shapes.push_back({0, {}, {}, 0.5f, 3, {}});
    const Ref model = Chain(4, &file);
    WriteLoose("chara/hero/walk.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(4, 5), 1.0f));
    ASSERT_TRUE(m_skeleton.Build(model.Get(), m_manager.get()));
    CMotionRef walk(m_manager.get());
    ASSERT_TRUE(walk.Load("chara\\hero", "walk"));
    // Steps of no time skip the physics rather than divide by it.
    for (const float elapsed : {16.0f, 0.0f, -5.0f, 33.0f, 16.0f}) {
        // The frame stays at 1 in each step, so any drift from the motion's pose comes from the
        // physics.
        m_skeleton.ApplyMotion(1.0f, walk, elapsed);
        for (const math3d::SMatrix& matrix : m_skeleton.GetMatrices())
            for (const float value : matrix.m)
                ASSERT_TRUE(std::isfinite(value)) << elapsed;
    }
    // Gravity moved the swinging bones away from the motion's pose.
    std::vector<math3d::SMatrix> still;
    walk.Get()->GetBlendedBoneMatrices(1.0f, *walk.Get(), 1.0f, 0.0f, still);
    // Element 13 is the height of the bone's origin. The last bone must have left the pose, while
    // bone 0 must match it exactly.
    EXPECT_NE(m_skeleton.GetMatrices()[3].m[13], still[3].m[13]);
    EXPECT_EQ(m_skeleton.GetMatrices()[0].m[13], still[0].m[13]);
}

TEST_F(Skeleton, ParentsComeFirstSpheresPushApartAndShapesErase)
{
    // Bone 0 names bone 1 as its parent, so 1 has to come first although its index is higher.
    EXPECT_EQ(ParentsFirstOrder({1, -1}), (std::vector<std::int32_t>{1, 0}));

    SBONFile file = Physics(2);
    // The three radii differ, so they tell which shape is gone after the erase.
    file.shapes = {{0, {}, {}, 1.0f, 0, {}}, {1, {}, {0, 1, 0}, 0.5f, 1, {}}, {0, {}, {}, 2.0f, 1, {}}};
    const Ref model = Chain(2, &file);
    ASSERT_TRUE(m_skeleton.Build(model.Get(), m_manager.get()));
    m_skeleton.UpdateMatrices();
    // Radius 1 each, 1.5 apart along x, A at the larger x; then touching.
    struct SCase {
        float ax;
        bool touches;
        float pushX;
    };
    // The push is the sum of the radii less the distance: 2 - 1.5 = 0.5, then 2 - 2 = 0, which
    // still counts as touching. At 2.5 there is no contact, and the push is not looked at.
    for (const SCase& c : {SCase{1.5f, true, 0.5f}, SCase{2.0f, true, 0.0f}, SCase{2.5f, false, 0.0f}}) {
        S3D push;
        EXPECT_EQ(m_skeleton.PushApart({0, {c.ax, 0, 0}, {}, 1.0f, 0, {}}, {0, {}, {}, 1.0f, 0, {}}, push), c.touches)
            << c.ax;
        if (c.touches) {
            EXPECT_NEAR(push.x, c.pushX, 1e-6f) << c.ax;
            EXPECT_EQ(push.y, 0.0f);
            EXPECT_EQ(push.z, 0.0f);
        }
    }

    EXPECT_FALSE(m_skeleton.EraseCollisionSphere(-1));
    // There are three shapes, so 3 is the first index past the end; a refused index leaves the
    // list as it was.
    EXPECT_FALSE(m_skeleton.EraseCollisionSphere(3));
    ASSERT_EQ(m_skeleton.GetShapes().size(), 3u);
    // Index 1 is the capsule, so despite the method's name a shape of either kind can be erased.
    // The rest keep their order, which matters because the push step compares neighbours in the
    // list.
    EXPECT_TRUE(m_skeleton.EraseCollisionSphere(1));
    ASSERT_EQ(m_skeleton.GetShapes().size(), 2u);
    EXPECT_EQ(m_skeleton.GetShapes()[0].radius, 1.0f);
    EXPECT_EQ(m_skeleton.GetShapes()[1].radius, 2.0f);
}

} // namespace

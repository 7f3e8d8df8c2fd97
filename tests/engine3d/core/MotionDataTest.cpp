/*
 * Checks motion files from their bytes to the matrices of a blended pose. Tests describe a motion
 * as an SMOTFile, write it to an image in memory, load that through SLoaded and compare the
 * samples with the keys they put in. Files hold positions in inches and loaded motions give
 * metres, so comparisons scale the stored values. Blended matrices are checked against
 * ReferenceBlend, which recomputes the whole parent chain for each bone. The parent links it
 * follows are free of rings because the loader turns the bones of a ring into roots.
 */
#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/MotionData.h"
#include "engine3d/core/MotionRef.h"
#include "foundation/math3d/Quaternion.h"
#include "tools/model/MotionFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace sealengine;
using modeltool::SMOTBone;
using modeltool::SMOTFile;

// A motion read from the file's image, or null when it does not load.
struct SLoaded {
    // The object exists even when loading fails, so tests can look at what a refused file left
    // behind. The destructor gives back the one reference held here.
    CMotionData* motion = new CMotionData("chara\\hero/walk", nullptr);
    bool loaded = false;

    explicit SLoaded(const SMOTFile& file)
    {
        const auto image = modeltool::WriteMOTFile(file, 1.0f);
        // No definition tree is passed, so the motion has just the keys of its file.
        loaded = motion->Load(image.data(), static_cast<int>(image.size()), nullptr);
    }
    ~SLoaded() { motion->Release(); }
    CMotionData* operator->() const { return motion; }
};

// The components differ, so swapped axes would show: Key(10, 40) has the position (10, 20, -10)
// and the angles 40 and 20 degrees.
SMotionKey Key(float x, float angle)
{
    SMotionKey key;
    key.position = {x, 2.0f * x, -x};
    math3d::EulerDegreesToQuaternion(key.rotation, {angle, angle / 2.0f, 0.0f});
    return key;
}

SMOTFile ThreeFrames()
{
    SMOTFile file;
    file.frameCount = 3;
    file.bones.push_back({"root", 10, -1, {Key(0.0f, 0.0f), Key(10.0f, 40.0f), Key(20.0f, 80.0f)}});
    // The numbers after the name are the bone's id and its parent's id. The 10 refers to root by
    // id and not by position in the list.
    file.bones.push_back({"arm", 11, 10, {Key(1.0f, 5.0f), Key(2.0f, 10.0f), Key(3.0f, 15.0f)}});
    return file;
}

// Exact comparison is intended: on a key frame the stored key must come through unblended, changed
// just by the one conversion to metres.
void ExpectKey(const SMotionKey& actual, const SMotionKey& stored)
{
    EXPECT_EQ(actual.position.x, stored.position.x * formats::kInchesToMetres);
    EXPECT_EQ(actual.position.y, stored.position.y * formats::kInchesToMetres);
    EXPECT_EQ(actual.position.z, stored.position.z * formats::kInchesToMetres);
    EXPECT_EQ(actual.rotation.x, stored.rotation.x);
    EXPECT_EQ(actual.rotation.y, stored.rotation.y);
    EXPECT_EQ(actual.rotation.z, stored.rotation.z);
    EXPECT_EQ(actual.rotation.w, stored.rotation.w);
}

TEST(MotionData, DamagedFilesAreRefused)
{
    struct SCase {
        const char* what;
        void (*damage)(SMOTFile&);
    };
    // The two huge counts change the header and leave the data as it was, so the loader has to
    // hold them against the bytes that are left. The lambdas capture nothing and therefore convert
    // to plain function pointers.
    const SCase cases[] = {
        {"version 1", [](SMOTFile& f) { f.version = 1; }},
        {"a longer tag", [](SMOTFile& f) { f.tag = "MOTX"; }},
        {"a short last bone", [](SMOTFile& f) { f.bones.back().keys.pop_back(); }},
        {"more bones than bytes", [](SMOTFile& f) { f.boneCount = 0x7FFFFFFF; }},
        {"frames beyond the bytes", [](SMOTFile& f) { f.frameCount = 0x7FFFFFFF; }},
    };
    for (const SCase& c : cases) {
        // A fresh file for each case, as the damage is done in place.
        SMOTFile file = ThreeFrames();
        c.damage(file);
        SLoaded motion(file);
        EXPECT_FALSE(motion.loaded) << c.what;
        // A refused motion must be empty and not half filled. The short last bone is the telling
        // case, since root's keys in front of it are complete.
        EXPECT_TRUE(motion->GetBones().empty()) << c.what;
        EXPECT_EQ(motion->GetFrameCount(), 0) << c.what;
    }
    CMotionData* empty = new CMotionData("x/y", nullptr);
    EXPECT_FALSE(empty->Load(nullptr, 0, nullptr));
    empty->Release();
}

TEST(MotionData, ParentsResolveByIdAndRingsBecomeRoots)
{
    SMOTFile file;
    file.frameCount = 1;
    // a and b name each other, c names itself, d hangs off a, e names no
    // bone, f hangs off d.
    for (const auto& [name, id, parent] : std::initializer_list<std::tuple<const char*, int, int>>{
             {"a", 1, 2}, {"b", 2, 1}, {"c", 3, 3}, {"d", 4, 1}, {"e", 5, 99}, {"f", 6, 4}})
        file.bones.push_back({name, id, parent, {Key(1.0f, 0.0f)}});
    SLoaded motion(file);
    ASSERT_TRUE(motion.loaded);
    std::vector<std::int32_t> parents;
    for (const SMotionBone& bone : motion->GetBones())
        parents.push_back(bone.parentIndex);
    // The entries are positions in the list, or -1 for a root. The ring of a and b is cut at both,
    // c loses its link to itself, and e's 99 matches nothing. d names id 1, which is position 0,
    // and f names id 4, which is position 3.
    EXPECT_EQ(parents, (std::vector<std::int32_t>{-1, -1, -1, 0, -1, 3}));
    EXPECT_EQ(motion->FindBone("d"), 3);
    EXPECT_EQ(motion->FindBone("D"), -1);
    // Every bone's matrix comes out: no walk goes round a ring.
    std::vector<math3d::SMatrix> matrices;
    motion->GetBlendedBoneMatrices(0.0f, *motion.motion, 0.0f, 0.5f, matrices);
    EXPECT_EQ(matrices.size(), 6u);
}

TEST(MotionData, PosesSampleTheKeys)
{
    const SMOTFile file = ThreeFrames();
    SLoaded motion(file);
    ASSERT_TRUE(motion.loaded);
    EXPECT_EQ(motion->GetFrameCount(), 3);
    std::vector<SMotionKey> pose;
    // Converting NaN, an infinity or 1e30 to an integer is undefined in C++, so such frames have
    // to be caught before the conversion. Positive infinity gives key 0, while the finite 1e30
    // gives the last key.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Frame 0 and below, and frames that are no number, are key 0; past
    // the last frame the last key holds.
    for (const auto& [frame, key] : std::initializer_list<std::pair<float, int>>{
             {-3.0f, 0}, {0.0f, 0}, {nan, 0}, {infinity, 0}, {-infinity, 0}, {2.5f, 2}, {1e30f, 2}}) {
        motion->GetPose(frame, pose);
        ASSERT_EQ(pose.size(), 2u);
        for (std::size_t bone = 0; bone < 2; ++bone)
            ExpectKey(pose[bone], file.bones[bone].keys[static_cast<std::size_t>(key)]);
    }
    // Between keys: positions linear, rotations by slerp.
    motion->GetPose(1.25f, pose);
    // A quarter of the way from 10 to 20 is 12.5 inches. Blending rounds, hence the tolerance.
    EXPECT_NEAR(pose[0].position.x, 12.5f * formats::kInchesToMetres, 1e-6f);
    math3d::SFloat4 expected;
    math3d::QuaternionSlerp(expected, file.bones[0].keys[1].rotation, file.bones[0].keys[2].rotation, 0.25f);
    EXPECT_NEAR(pose[0].rotation.z, expected.z, 1e-6f);
    EXPECT_NEAR(pose[0].rotation.w, expected.w, 1e-6f);

    SMOTFile still;
    still.frameCount = 1;
    still.bones.push_back({"root", 0, -1, {Key(3.0f, 30.0f)}});
    SLoaded one(still);
    // With a single frame there is no next key, and a frame between 0 and 1 still gives key 0
    // exactly.
    one->GetPose(0.5f, pose);
    ExpectKey(pose[0], still.bones[0].keys[0]);
}

TEST(MotionData, NoFramesGiveBonesWithDefaultKeys)
{
    // A count of zero or below is a valid file: the bones load without keys, and sampling must not
    // index into the empty lists.
    for (const std::int32_t frames : {0, -4}) {
        SMOTFile file;
        file.frameCount = frames;
        file.bones.push_back({"root", 0, -1, {}});
        SLoaded motion(file);
        ASSERT_TRUE(motion.loaded);
        ASSERT_EQ(motion->GetBones().size(), 1u);
        EXPECT_TRUE(motion->GetBones()[0].keys.empty());
        std::vector<SMotionKey> pose;
        motion->GetPose(5.0f, pose);
        // The default key is no rotation, w = 1, at the origin, so the matrix below starts with
        // the 1 of an identity.
        EXPECT_EQ(pose[0].rotation.w, 1.0f);
        EXPECT_EQ(pose[0].position.x, 0.0f);
        std::vector<math3d::SMatrix> matrices;
        motion->GetBlendedBoneMatrices(5.0f, *motion.motion, 1.0f, 0.5f, matrices);
        EXPECT_EQ(matrices[0].m[0], 1.0f);
    }
}

// The blend as a chain of products: for each bone, the blended local
// matrices of the bone and then of each ancestor, multiplied on in turn.
std::vector<math3d::SMatrix> ReferenceBlend(const CMotionData& a, float frameA, const CMotionData& b, float frameB,
                                            float rate)
{
    // Needs at least one frame, or the clamp bounds would cross. The fraction itself is not
    // clamped: frame -0.5 gives key 0 with a fraction of -0.5, and frame 9 of three gives key 2 on
    // both sides with a fraction of 7.
    const auto sample = [](const SMotionBone& bone, std::int32_t frames, float frame) {
        const std::int32_t f0 = std::clamp(static_cast<std::int32_t>(frame), 0, frames - 1);
        const std::int32_t f1 = std::clamp(f0 + 1, 0, frames - 1);
        return InterpolateMotionKey(bone.keys[static_cast<std::size_t>(f0)], bone.keys[static_cast<std::size_t>(f1)],
                                    frame - static_cast<float>(f0));
    };
    std::vector<math3d::SMatrix> out;
    for (std::size_t i = 0; i < a.GetBones().size(); ++i) {
        math3d::SMatrix running;
        math3d::MatrixIdentity(running);
        // Climbs from the bone to its root, where the parent is -1.
        for (std::int32_t j = static_cast<std::int32_t>(i); j != -1; j = a.GetBones()[static_cast<std::size_t>(j)].parentIndex) {
            const SMotionKey keyA = sample(a.GetBones()[static_cast<std::size_t>(j)], a.GetFrameCount(), frameA);
            // The parent links come from a and the same index is used in b, so both motions need
            // the same bones in the same order.
            const SMotionKey keyB = sample(b.GetBones()[static_cast<std::size_t>(j)], b.GetFrameCount(), frameB);
            // The two keys are blended first and then turned into a matrix; blending finished
            // matrices would give a different result. The order of the factors matters too, as
            // matrix products do not commute.
            math3d::MatrixMultiply(running, running, InterpolateMotionKey(keyA, keyB, rate).ToMatrix());
        }
        out.push_back(running);
    }
    return out;
}

TEST(MotionData, BlendedMatricesFollowTheChain)
{
    SLoaded a(modeltool::MakeChainMotion(4, 5));
    SMOTFile other = modeltool::MakeChainMotion(4, 3);
    // Shifts and turns the second motion, so that the rate makes a visible difference.
    for (SMOTBone& bone : other.bones) {
        for (SMotionKey& key : bone.keys) {
            key.position.x += 2.0f;
            math3d::EulerDegreesToQuaternion(key.rotation, {30.0f, 0.0f, 10.0f});
        }
    }
    SLoaded b(other);
    ASSERT_TRUE(a.loaded && b.loaded);
    // Starts with nine entries for four bones, so the call has to set the size itself.
    std::vector<math3d::SMatrix> matrices(9);
    // The rows cover a alone at rate 0, an even blend, b alone at rate 1 with frame 9 past its
    // three frames, and frames before the start.
    for (const auto& [frameA, frameB, rate] : std::initializer_list<std::tuple<float, float, float>>{
             {1.5f, 0.25f, 0.0f}, {2.75f, 1.5f, 0.5f}, {3.0f, 9.0f, 1.0f}, {-0.5f, -1.5f, 0.5f}}) {
        a->GetBlendedBoneMatrices(frameA, *b.motion, frameB, rate, matrices);
        const auto expected = ReferenceBlend(*a.motion, frameA, *b.motion, frameB, rate);
        ASSERT_EQ(matrices.size(), expected.size());
        for (std::size_t bone = 0; bone < expected.size(); ++bone)
            for (int e = 0; e < 16; ++e)
                EXPECT_NEAR(matrices[bone].m[e], expected[bone].m[e], 1e-5f)
                    << frameA << " " << frameB << " " << rate << " bone " << bone << " element " << e;
    }
}

TEST(MotionRef, AnEmptyNameLoadsNothing)
{
    CMotionRef reference(nullptr);
    // An empty name means that no motion is wanted, which counts as success although nothing is
    // loaded.
    EXPECT_TRUE(reference.Load("chara\\hero", ""));
    EXPECT_FALSE(reference.IsLoaded());
    EXPECT_EQ(reference.FindBone("root"), -1);
    // The reference was made with a null pointer, so a real name has nothing to load from and the
    // call returns false.
    EXPECT_FALSE(reference.Load("chara\\hero", "walk"));
}

} // namespace

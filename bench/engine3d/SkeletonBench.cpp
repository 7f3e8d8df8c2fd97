// Posing a crowd: 100 skeletons of 64 bones, each frame one step with the
// physics of the last 8 bones and a blend of two motions, against
// straight-line code computing the same matrices on flat arrays in the same
// run. Each iteration is one frame of all 100.
#include "bench/engine3d/BenchArchive.h"
#include "engine3d/core/MotionRef.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/Skeleton.h"
#include "engine3d/scene/SceneGeometry.h"
#include "foundation/math3d/Quaternion.h"
#include "tests/engine3d/core/IKReference.h"
#include "tools/model/ModelWriter.h"
#include "tools/model/MotionFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using math3d::S3D;
using sealengine::SMotionKey;

constexpr int kSkeletons = 100;
constexpr int kBones = 64;
// The last bones of the chain, 56 to 63 of 64, are the ones given physics. Entries() and the flat
// code both derive that range from this constant.
constexpr int kPhysicsBones = 8;
constexpr int kFrames = 60;
constexpr float kElapsed = 16.0f;

// The chain model with its bone file and two motions, under the names SCrowd loads. The angle
// limits of 45 degrees set here are repeated as literals in SolveIK, so a change to one needs the
// other for both cases to pose under the same limits.
std::vector<obkpack::SPackEntry> Entries()
{
    sealengine::SBONFile bon;
    bon.bones.resize(kBones);
    for (int i = kBones - kPhysicsBones; i < kBones; ++i) {
        bon.bones[i].enabled = true;
        bon.bones[i].minAngles = {-45.0f, -45.0f, -45.0f};
        bon.bones[i].maxAngles = {45.0f, 45.0f, 45.0f};
    }
    // The second motion gets one fixed rotation in each key, so it can differ from the walk it is
    // blended with.
    modeltool::SMOTFile run = modeltool::MakeChainMotion(kBones, kFrames);
    for (auto& bone : run.bones)
        for (SMotionKey& key : bone.keys)
            math3d::EulerDegreesToQuaternion(key.rotation, {10.0f, 5.0f, 0.0f});
    return {{"chain\\chain.pol.zlb",
             modeltool::WriteZlbContainer(sealengine::WritePOLFile(modeltool::MakeChainModel(kBones), 1.0f))},
            {"chain\\chain.bone.zlb", modeltool::WriteZlbContainer(sealengine::WriteBONFile(bon))},
            {"chain\\walk.mot.zlb",
             modeltool::WriteZlbContainer(modeltool::WriteMOTFile(modeltool::MakeChainMotion(kBones, kFrames), 1.0f))},
            {"chain\\run.mot.zlb", modeltool::WriteZlbContainer(modeltool::WriteMOTFile(run, 1.0f))}};
}

// The model, motions and skeletons. The archive is declared first because the initialisers of the
// two motions read its manager, and it is destroyed last for the same reason of order. A failed
// load or build ends the program.
struct SCrowd {
    SCrowd()
    {
        model = archive.manager->GetPolyData("chain", false);
        if (!model || !walk.Load("chain", "walk") || !run.Load("chain", "run"))
            std::abort();
        skeletons.resize(kSkeletons);
        for (sealengine::CSkeleton& skeleton : skeletons) {
            if (!skeleton.Build(model.Get(), archive.manager.get()) || !skeleton.HasPhysics())
                std::abort();
        }
    }

    bench::CBenchArchive archive{Entries()};
    common::CCountedRef<sealengine::CPolyData> model;
    sealengine::CMotionRef walk{archive.manager.get()};
    sealengine::CMotionRef run{archive.manager.get()};
    std::vector<sealengine::CSkeleton> skeletons;
};

// Built on the first call and shared from then on, so a later run of a case does not load the
// files again.
SCrowd& Crowd()
{
    static SCrowd crowd;
    return crowd;
}

// Half a motion frame per step, with each skeleton shifted by 0.37 so that the crowd is not in one
// pose. The result stays below 59: frame 100 of skeleton 30 gives 50 + 11.1 = 61.1, which wraps to
// 2.1.
float FrameOf(int frame, int skeleton)
{
    return std::fmod(static_cast<float>(frame) * 0.5f + static_cast<float>(skeleton) * 0.37f,
                     static_cast<float>(kFrames - 1));
}

void PoseMerel(benchmark::State& state)
{
    SCrowd& crowd = Crowd();
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSkeletons; ++i) {
            sealengine::CSkeleton& skeleton = crowd.skeletons[static_cast<std::size_t>(i)];
            const float at = FrameOf(frame, i);
            skeleton.ApplyMotion(at, crowd.walk, kElapsed);
            benchmark::DoNotOptimize(skeleton.GetMatrices().data());
            // The second motion is read at half the frame and weighted 0.5; the end of PoseFlat
            // uses the same figures.
            skeleton.ApplyMotionBlend(at, crowd.walk, crowd.run, at * 0.5f, 0.5f);
            benchmark::DoNotOptimize(skeleton.GetMatrices().data());
        }
        ++frame;
    }
}

// One skeleton as flat arrays.
struct SFlatSkeleton {
    math3d::SFloat4 rotation[kBones];
    S3D position[kBones];
    S3D velocity[kBones];
    S3D previous[kBones];
    math3d::SMatrix world[kBones];
    math3d::SMatrix blend[kBones];
};

// The key at a fractional frame: 2.25 mixes keys 2 and 3 by 0.25. Both indices stop at key 59, so
// a bone needs kFrames keys; a negative frame is not caught.
SMotionKey Sample(const sealengine::SMotionBone& bone, float frame)
{
    const int f0 = std::min(static_cast<int>(frame), kFrames - 1);
    const int f1 = std::min(f0 + 1, kFrames - 1);
    if (f0 == f1)
        return bone.keys[f0];
    return sealengine::InterpolateMotionKey(bone.keys[f0], bone.keys[f1], frame - static_cast<float>(f0));
}

S3D PositionOf(const math3d::SMatrix& m)
{
    return {m(3, 0), m(3, 1), m(3, 2)};
}

// The joints of a chain above bone, turned towards target with the world
// matrices of the last update.
void SolveIK(SFlatSkeleton& s, int bone, const S3D& target)
{
    // Read once, before the passes: within them only the joints' rotations are updated, not the
    // position being turned.
    const S3D end = PositionOf(s.world[bone]);
    const S3D miss{end.x - target.x, end.y - target.y, end.z - target.z};
    if (std::sqrt(miss.x * miss.x + miss.y * miss.y + miss.z * miss.z) <= 0.00001f)
        return;
    for (int pass = 0; pass < 5; ++pass) {
        // From the nearest joint back to the first physics bone: bone 63 goes through 62 down to
        // 56, while bone 56 has no joint to turn.
        for (int j = bone - 1; j >= kBones - kPhysicsBones; --j)
            engine3dtest::ReferenceJointTurn(s.world[j], end, target, {-45.0f, -45.0f, -45.0f}, {45.0f, 45.0f, 45.0f},
                                             s.rotation[j]);
    }
}

// One step on the state of the last call, then the blend. World still holds the last call's
// matrices until the loop that rebuilds it, and the physics before that loop depends on this.
void PoseFlat(SFlatSkeleton& s, const sealengine::CMotionData& walk, const sealengine::CMotionData& run, float at)
{
    const float dt = kElapsed * 0.001f;
    const auto& walkBones = walk.GetBones();
    const auto& runBones = run.GetBones();
    for (int i = 0; i < kBones - kPhysicsBones; ++i) {
        const SMotionKey key = Sample(walkBones[i], at);
        s.rotation[i] = key.rotation;
        s.position[i] = key.position;
    }
    for (int i = kBones - kPhysicsBones; i < kBones; ++i) {
        // Gravity on a mass of 1 with damping 0.5.
        S3D& v = s.velocity[i];
        // From rest, with dt 0.016, the y speed becomes -9.8 * 0.016 = -0.1568, which puts the
        // target about 0.0025 below the previous position.
        v = {v.x + (-0.5f * v.x) * dt, v.y + (-9.8f - 0.5f * v.y) * dt, v.z + (-0.5f * v.z) * dt};
        SolveIK(s, i, {s.previous[i].x + v.x * dt, s.previous[i].y + v.y * dt, s.previous[i].z + v.z * dt});
    }
    // The speed just integrated only served to set the target. It is replaced by the distance
    // really covered between the last two updates, so this must come before previous is
    // overwritten, or every speed would be zero.
    for (int i = kBones - kPhysicsBones; i < kBones; ++i) {
        const S3D p = PositionOf(s.world[i]);
        s.velocity[i] = {(p.x - s.previous[i].x) / dt, (p.y - s.previous[i].y) / dt, (p.z - s.previous[i].z) / dt};
    }
    for (int i = 0; i < kBones; ++i)
        s.previous[i] = PositionOf(s.world[i]);
    for (int i = 0; i < kBones; ++i) {
        const math3d::SMatrix local = sealengine::MatrixFromQuaternionTranslation(s.rotation[i], s.position[i]);
        // Bone i hangs on bone i - 1, so going upwards in index finds the parent's matrix already
        // made.
        if (i == 0)
            s.world[i] = local;
        else
            math3d::MatrixMultiply(s.world[i], local, s.world[i - 1]);
    }
    // The blend: each bone's blended key onto its parent's matrix.
    for (int i = 0; i < kBones; ++i) {
        // Sampled afresh for all bones, the physics ones included, so the solved rotations do not
        // reach the blend and the blend does not reach the next step.
        const SMotionKey key =
            sealengine::InterpolateMotionKey(Sample(walkBones[i], at), Sample(runBones[i], at * 0.5f), 0.5f);
        const math3d::SMatrix local = key.ToMatrix();
        if (i == 0)
            s.blend[i] = local;
        else
            math3d::MatrixMultiply(s.blend[i], local, s.blend[i - 1]);
    }
}

void PoseReference(benchmark::State& state)
{
    SCrowd& crowd = Crowd();
    std::vector<SFlatSkeleton> flat(kSkeletons);
    for (SFlatSkeleton& s : flat) {
        // PoseFlat reads this state before it writes it. Identity matrices put each bone at the
        // origin, equal to previous, so the first measured speed is zero.
        for (int i = 0; i < kBones; ++i) {
            s.rotation[i] = {0.0f, 0.0f, 0.0f, 1.0f};
            s.position[i] = {};
            s.velocity[i] = {};
            s.previous[i] = {};
            math3d::MatrixIdentity(s.world[i]);
        }
    }
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSkeletons; ++i) {
            PoseFlat(flat[static_cast<std::size_t>(i)], *crowd.walk.Get(), *crowd.run.Get(), FrameOf(frame, i));
            benchmark::DoNotOptimize(flat[static_cast<std::size_t>(i)].world);
            // Nothing reads the blend matrices afterwards, so without this the compiler could drop
            // the work being timed.
            benchmark::DoNotOptimize(flat[static_cast<std::size_t>(i)].blend);
        }
        ++frame;
    }
}

} // namespace

BENCHMARK(PoseMerel)->Name("PoseCrowdFrame/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(PoseReference)->Name("PoseCrowdFrame/reference")->Unit(benchmark::kMillisecond);

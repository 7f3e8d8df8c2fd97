// Reads arbitrary bytes as the MOT file of the motion chara\hero/walk, with
// a definition tree that gives the motion keys of every kind; a loaded
// motion is posed and blended at odd frames and its keys read again.
#include "engine3d/core/MotionData.h"
#include "engine3d/core/MotionDefinitionKeys.h"
#include "engine3d/core/VuzaEXReader.h"
#include "fuzz/Engine3DFuzz.h"
#include "tools/model/MotionFiles.h"

#include <cmath>
#include <limits>

namespace {

namespace keys = sealengine::keys;

// The reader is held beside the tree found in it, so both last as long as the fixture. The fixture
// is static, and its second motion is shared by all inputs.
struct SFixture {
    common::CCountedRef<sealengine::CVuzaEXReader> definitions;
    sealengine::SEXTree tree;
    sealengine::CMotionData* other = nullptr;
};

const SFixture& Fixture()
{
    static const SFixture fixture = [] {
        engine3dfuzz::MakeManager({}, false);
        SFixture made;
        auto* reader = new sealengine::CVuzaEXReader;
        made.definitions = common::CCountedRef<sealengine::CVuzaEXReader>::Attach(reader);
        // Each further star is one level deeper: a key under its frame, then a mesh name under the
        // key. The values come as lists of three, two and one numbers and as plain numbers, so the
        // reading of each form is reached.
        const std::string frame = std::string("*** ") + keys::kObjectDiffuseMultiply + " = [0.5, 0.25, 1]\n*** " +
                                  keys::kObjectAmbientAdd + " = [0.1]\n*** " + keys::kObjectAlphaMultiply +
                                  " = 0.5\n*** " + keys::kMeshDiffuseMultiply + "\n**** body = [1, 0, 0]\n**** arm = 2\n*** " +
                                  keys::kMeshAmbientAdd + "\n**** body = [0, 1]\n*** " + keys::kMeshAlphaMultiply +
                                  "\n**** body = 0.5\n*** " + keys::kMeshTextureAnimation + "\n**** body = 3\n";
        // The frames are out of order, and "15x" is not a plain number; all three carry the same
        // keys.
        const std::string text = std::string(keys::kMotionAdditionalData) + "\n* walk\n** \"30\"\n" + frame +
                                 "** \"0\"\n" + frame + "** \"15x\"\n" + frame;
        reader->AddFromText("chara\\hero", text);
        made.tree = reader->FindTree("chara\\hero");
        const auto image = modeltool::WriteMOTFile(modeltool::MakeChainMotion(3, 4), 1.0f);
        made.other = new sealengine::CMotionData("chara\\hero/run", nullptr);
        made.other->Load(image.data(), static_cast<int>(image.size()), nullptr);
        return made;
    }();
    return fixture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The limit of 1048576 bytes also keeps the size within an int for the load.
    if (size > 1 << 20)
        return 0;
    const SFixture& fixture = Fixture();
    auto* motion = new sealengine::CMotionData("chara\\hero/walk", nullptr);
    if (motion->Load(data, static_cast<int>(size), fixture.tree.tree)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float infinity = std::numeric_limits<float>::infinity();
        // Half a frame below the count: a motion of 4 frames gives 3.5, past its last whole frame,
        // 3.
        const float last = static_cast<float>(motion->GetFrameCount()) - 0.5f;
        std::vector<sealengine::SMotionKey> pose;
        std::vector<math3d::SMatrix> matrices;
        // Negative, fractional, huge and non-finite frames all have to give one pose entry per
        // bone. The two vectors are reused, so each call meets what the previous frame left in
        // them.
        for (const float frame : {-3.0f, 0.0f, 0.5f, 1.75f, last, 1e9f, -1e9f, nan, infinity}) {
            motion->GetPose(frame, pose);
            if (pose.size() != motion->GetBones().size())
                std::abort();
            // First a blend with itself at half the frame, then with the fixture's motion at the
            // negated frame: 1.75 pairs with 0.875, then with -1.75. The other motion's bones need
            // not match the input's, yet the result must have this motion's bone count.
            motion->GetBlendedBoneMatrices(frame, *motion, frame * 0.5f, 0.5f, matrices);
            motion->GetBlendedBoneMatrices(frame, *fixture.other, -frame, 0.25f, matrices);
            if (matrices.size() != motion->GetBones().size())
                std::abort();
        }
        for (const auto& bone : motion->GetBones())
            motion->FindBone(bone.name);
        motion->ReloadAdditionalData(fixture.tree.tree);
        // The keys are read after the reload, at frames 10 and 20, which both lie between the
        // definition's 0 and 30.
        sealengine::GetVectorKeyOrOne(motion->GetObjectDiffuseKeys(), 10.0f);
        for (const auto& entry : motion->GetMeshTextureAnimationKeys())
            sealengine::GetIntKeyValue(entry.second, 20.0f);
    }
    motion->Release();
    engine3dfuzz::ForgetBoxes();
    return 0;
}

// Reads arbitrary bytes as the BON file of a chain model with as many bones
// as the file claims (up to 64), builds the skeleton, poses it with
// physics steps of odd lengths and a blend, and writes the file back.
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/MotionRef.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/Skeleton.h"
#include "fuzz/Engine3DFuzz.h"
#include "tools/model/MotionFiles.h"

#include <cstring>
#include <map>

namespace {

// Both the models made up front and the range check on each input use this bound, so every folder
// an input can pick has its model.
constexpr int kMostBones = 64;

// The static is filled on the first call and kept for later inputs, so the 65 models and motions
// (0 to 64 bones) are written once. A null manager is kept too, and the caller then skips every
// input.
sealengine::CModelResourceManager* Manager()
{
    static const std::unique_ptr<sealengine::CModelResourceManager> manager = [] {
        for (int bones = 0; bones <= kMostBones; ++bones) {
            const std::string folder = "chain" + std::to_string(bones);
            engine3dfuzz::WriteLoose(folder + "/" + folder + ".pol",
                                     sealengine::WritePOLFile(modeltool::MakeChainModel(bones), 1.0f));
            engine3dfuzz::WriteLoose(folder + "/walk.mot",
                                     modeltool::WriteMOTFile(modeltool::MakeChainMotion(bones, 4), 1.0f));
        }
        auto made = engine3dfuzz::MakeManager({}, true);
        if (made)
            made->SetTextureCache(std::make_unique<sealengine::CGameTextureCache>(made.get()));
        return made;
    }();
    return manager.get();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    sealengine::CModelResourceManager* manager = Manager();
    if (!manager)
        return 0;
    // The claim is the four bytes at offset 8; an input under 12 bytes leaves it 0 and goes to
    // "chain0".
    std::int32_t claimed = 0;
    if (size >= 12)
        std::memcpy(&claimed, data + 8, 4);
    // A claim of 64 is kept, while 65 or -1 falls back to "chain4", so the file then claims
    // another count than its model has.
    const int bones = claimed >= 0 && claimed <= kMostBones ? claimed : 4;
    const std::string folder = "chain" + std::to_string(bones);
    // Written before the model is asked for, replacing what an earlier input with the same count
    // left.
    engine3dfuzz::WriteLoose(folder + "/" + folder + ".bone", engine3dfuzz::Bytes(data, data + size));
    const auto model = manager->GetPolyData(folder, false);
    if (!model)
        return 0;
    sealengine::CSkeleton skeleton;
    if (skeleton.Build(model.Get(), manager)) {
        sealengine::CMotionRef walk(manager);
        walk.Load(folder, "walk");
        // The first argument runs 1.6, 0, 3.3, -0.1, 100, 1.6: a standstill, a step back and a
        // long jump between ordinary steps.
        for (const float elapsed : {16.0f, 0.0f, 33.0f, -1.0f, 1000.0f, 16.0f})
            skeleton.ApplyMotion(elapsed * 0.1f, walk, elapsed);
        // Posing must leave exactly one matrix for each bone.
        if (skeleton.GetMatrices().size() != skeleton.GetBones().size())
            std::abort();
        skeleton.ApplyMotionBlend(1.5f, walk, walk, 2.5f, 0.5f);
        skeleton.ResetTransforms();
        skeleton.UpdateMatrices();
        skeleton.SaveBONFile();
    }
    engine3dfuzz::ForgetBoxes();
    return 0;
}

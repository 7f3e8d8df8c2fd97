// Reads arbitrary bytes as a 3-D layer's instance table, with a resource
// manager that finds nothing, so every named load fails inline. A table
// that reads saves as an image that reads back to the same save; one that
// does not keeps what it read and still steps and saves.
#include "engine3d/scene/2DDetection.h"
#include "engine3d/scene/Instance.h"
#include "engine3d/scene/InstanceTable.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "fuzz/Engine3DFuzz.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::uint8_t> Saved(const sealengine::CInstanceTable& table)
{
    fileimage::CFileImageMaker maker;
    table.Save(maker);
    return maker.GetImage();
}

bool Load(sealengine::CInstanceTable& table, sealengine::C2DDetection& detection, const std::uint8_t* data,
          std::size_t size)
{
    fileimage::CFileImageAnalyser reader(data, data + size);
    return table.Load(reader, &detection);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<sealengine::CModelResourceManager> manager = engine3dfuzz::MakeManager({}, false);
    if (!manager)
        std::abort();
    engine3dfuzz::ForgetBoxes();
    sealengine::C2DDetection detection;
    sealengine::CInstanceTable table(manager.get(), nullptr);
    const bool read = Load(table, detection, data, size);
    table.AdvanceClocks(16, 1);
    for (int i = 0; i < table.GetCount(); ++i) {
        if (const auto instance = table.Get(i)) {
            instance->BuildCollisionLines(0, 1);
            instance->GetTargetInstance(0);
        }
    }
    if (read) {
        const std::vector<std::uint8_t> saved = Saved(table);
        sealengine::C2DDetection otherDetection;
        sealengine::CInstanceTable again(manager.get(), nullptr);
        if (!Load(again, otherDetection, saved.data(), saved.size()) || Saved(again) != saved)
            std::abort();
    }
    Saved(table);
    engine3dfuzz::ForgetBoxes();
    return 0;
}

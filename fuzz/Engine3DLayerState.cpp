// Reads arbitrary bytes as a 3-D layer's state image. An image that reads
// saves as an image that reads back to the same save; one that does not
// leaves the layer's settings as they were (the instances read before a
// failure stay).
#include "engine3d/core/vuza/LayerScene.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::uint8_t> Saved(const sealengine::CLayerScene& scene)
{
    fileimage::CFileImageMaker maker;
    scene.Save(maker);
    return maker.GetImage();
}

std::vector<std::uint8_t> SavedSettings(const sealengine::CLayerScene& scene)
{
    fileimage::CFileImageMaker maker;
    scene.Settings().Save(maker);
    return maker.GetImage();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sealengine::CLayerScene scene(nullptr, nullptr, nullptr, nullptr);
    scene.Settings().camera.position.x = 42.0f;
    const std::vector<std::uint8_t> before = SavedSettings(scene);
    fileimage::CFileImageAnalyser analyser(data, data + size);
    if (!scene.Load(analyser)) {
        if (SavedSettings(scene) != before)
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> saved = Saved(scene);
    sealengine::CLayerScene again(nullptr, nullptr, nullptr, nullptr);
    fileimage::CFileImageAnalyser reader(saved.data(), saved.data() + saved.size());
    if (!again.Load(reader) || Saved(again) != saved)
        std::abort();
    return 0;
}

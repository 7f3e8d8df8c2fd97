#pragma once

#include <array>
#include <cstdint>

namespace sealengine {

// What a layer's debug display asks of its views and its renderer, kept by
// the layer as seven words in this order.
struct SDisplaySettings {
    bool showNormals = false;
    bool showCollision = false;
    bool showBoundingSpheres = false;
    bool skipEffectCameras = false;
    bool showShadowMaps = false;
    // 0 to 4 go to the shaders; 5 shows the ambient occlusion alone.
    std::int32_t debugMode = 0;
    bool showSkeleton = false;

    static SDisplaySettings FromWords(const std::array<std::int32_t, 7>& words)
    {
        return {words[0] != 0, words[1] != 0, words[2] != 0, words[3] != 0, words[4] != 0, words[5], words[6] != 0};
    }
};

} // namespace sealengine

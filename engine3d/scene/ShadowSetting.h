#pragma once

#include <cstdint>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace sealengine {

// A layer's shadow: whether it casts one, how the map is fitted and sized,
// and the values the passes take. Saved with the layer.
struct ShadowSetting {
    std::int32_t Enabled = 0;
    // 0 around the casters, 1 along slices of the camera's view.
    std::int32_t FitType = 0;
    float LightDirection[3] = {0.0f, -1.0f, 0.0f};
    float Bias = 0.007f;
    // The map's edge is 4096 shifted right by this.
    std::int32_t SizeLevel = 2;
    std::vector<float> NearDistances = DefaultNearDistances();
    std::vector<float> SliceDepths = DefaultSliceDepths();
    float ShadowFactor = 0.5f;
    float MinRadius = 0.1f;

    static std::vector<float> DefaultNearDistances() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static std::vector<float> DefaultSliceDepths() { return {0.0f, 0.965f, 0.975f, 1.0f}; }

    void Save(fileimage::CFileImageMaker& maker) const;
    // False as soon as the next value is not all there. A list shorter
    // than its default is filled up from the default, so that every entry
    // the passes read exists.
    bool Load(fileimage::CFileImageAnalyser& reader);
};

} // namespace sealengine

#pragma once

#include <cstdint>
#include <map>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace sealengine {

// The switches that steer a layer's passes: a map by key (0 edges, 1
// lighting, 2 depth of field) and eight further values numbered 1 to 8
// (1 the highest bump mode, 4 fog, 5 specular, 6 light map, 7 soft fog
// edge, 8 ambient occlusion). Saved with the layer.
struct RenderSwitches {
    std::map<std::int32_t, std::int32_t> Map{{0, 0}, {1, 1}, {2, 0}};
    std::int32_t ExtraValues[8] = {};

    void Save(fileimage::CFileImageMaker& maker) const;
    // The map is emptied first; false when the announced pairs and the
    // eight values are not all there. A count with its top bit set reads
    // as no pairs; a repeated key keeps its last value.
    bool Load(fileimage::CFileImageAnalyser& reader);
};

} // namespace sealengine

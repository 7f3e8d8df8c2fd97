#pragma once

#include <cstdint>

namespace partsengine {

// One step of a transform chain: a part's own placement, or an animation
// key's. Positions are floats, so that a part placed between pixels keeps
// its place when its chain is captured.
struct SPartsTransformStep {
    bool horizontalFlip = false;
    bool verticalFlip = false;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
};

} // namespace partsengine

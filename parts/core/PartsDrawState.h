#pragma once

#include "parts/core/PartsModelBlender.h"
#include "parts/core/PartsTransform.h"

#include <cstdint>
#include <vector>

namespace partsengine {

// One step of a transform chain: a part's or an animation key's own
// placement.
struct SPartsTransformStep {
    bool horizontalFlip = false;
    bool verticalFlip = false;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
};

// Which of a part's values an emitted picture follows (1 = linked).
struct SPartsLinkFlags {
    std::int32_t position = 0;
    std::int32_t origin = 0;
    std::int32_t alpha = 0;
    std::int32_t rotation = 0;
    std::int32_t scale = 0;
    std::int32_t addColor = 0;
    std::int32_t multiplyColor = 0;
    std::int32_t drawFilter = 0;
    std::int32_t horizontalFlip = 0;
    std::int32_t verticalFlip = 0;
};

// A part's drawing state captured for what an animation or a particle
// emitter draws on its behalf: the blender and the chain of transform steps
// from the root down, with only the linked values kept.
class CPartsDrawState {
public:
    CPartsDrawState() = default;
    virtual ~CPartsDrawState() = default;

    // A default blender and no steps.
    void Reset();
    // Takes a chain as it was collected, innermost step first (an animation
    // key, its enclosing layers, then the owning part and its owners up to
    // the root; the layer view collects it): the steps are kept root first
    // with the unlinked values neutral, the blender is copied and its
    // unlinked values reset, with the transform of the kept steps.
    void CaptureFromChain(const std::vector<SPartsTransformStep>& innermostFirst, const CPartsModelBlender& blender,
                          const SPartsLinkFlags& links);
    // Follows another state: the linked values of its innermost steps and
    // of its blender replace this state's.
    void InheritFrom(const CPartsDrawState& other, const SPartsLinkFlags& links);
    // The steps applied root first with the blender's camera.
    void ComputeTransform(SPartsTransform& out) const;

    const CPartsModelBlender& GetBlender() const { return m_blender; }
    const std::vector<SPartsTransformStep>& GetSteps() const { return m_steps; }

private:
    CPartsModelBlender m_blender;
    std::vector<SPartsTransformStep> m_steps;
};

} // namespace partsengine

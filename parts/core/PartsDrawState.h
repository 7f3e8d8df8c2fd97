#pragma once

#include "parts/core/PartsModelBlender.h"
#include "parts/core/PartsTransform.h"
#include "parts/core/PartsTransformStep.h"

#include <cstdint>
#include <vector>

namespace partsengine {

// How an emitted picture treats each of its part's values: 0 not at all
// (the value stays neutral), 1 follows the part as it is now, any other
// value keeps what the part had when the picture was made.
struct SPartsLinkFlags {
    static constexpr std::int32_t kNone = 0;
    static constexpr std::int32_t kFollow = 1;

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
// from the root down.
class CPartsDrawState {
public:
    CPartsDrawState() = default;
    virtual ~CPartsDrawState() = default;

    // A default blender and no steps.
    void Reset();
    // The blender as it is, without steps: a state that is only re-applied,
    // never followed.
    void Hold(const CPartsModelBlender& blender);
    // Takes a chain as it was collected, innermost step first (an animation
    // key, its enclosing layers, then the owning part and its owners up to
    // the root; the layer view collects it): the steps are kept root first
    // with every value whose link is 0 neutral, the blender is copied and
    // its values of link 0 reset, with the transform of the kept steps.
    void CaptureFromChain(const std::vector<SPartsTransformStep>& innermostFirst, const CPartsModelBlender& blender,
                          const SPartsLinkFlags& links);
    // Follows another state: its values whose link is 1 replace this
    // state's, in the innermost steps both have and in the blender.
    void InheritFrom(const CPartsDrawState& other, const SPartsLinkFlags& links);
    // The steps applied root first with the blender's camera, about the
    // blender's vanishing point.
    void ComputeTransform(SPartsTransform& out) const;

    const CPartsModelBlender& GetBlender() const { return m_blender; }
    const std::vector<SPartsTransformStep>& GetSteps() const { return m_steps; }

private:
    CPartsModelBlender m_blender;
    std::vector<SPartsTransformStep> m_steps;
};

} // namespace partsengine

#include "parts/core/PartsDrawState.h"

#include <algorithm>

namespace partsengine {

namespace {

// The linked values of from written over to.
void CopyLinkedStep(SPartsTransformStep& to, const SPartsTransformStep& from, const SPartsLinkFlags& links)
{
    if (links.position == 1) {
        to.x = from.x;
        to.y = from.y;
    }
    if (links.origin == 1) {
        to.originX = from.originX;
        to.originY = from.originY;
    }
    if (links.rotation == 1) {
        to.rotationX = from.rotationX;
        to.rotationY = from.rotationY;
        to.rotationZ = from.rotationZ;
    }
    if (links.scale == 1) {
        to.scaleX = from.scaleX;
        to.scaleY = from.scaleY;
    }
    if (links.horizontalFlip == 1)
        to.horizontalFlip = from.horizontalFlip;
    if (links.verticalFlip == 1)
        to.verticalFlip = from.verticalFlip;
}

// The step with each value that is not linked put back to its neutral one.
SPartsTransformStep KeepLinked(const SPartsTransformStep& step, const SPartsLinkFlags& links)
{
    SPartsTransformStep kept;
    CopyLinkedStep(kept, step, links);
    return kept;
}

} // namespace

void CPartsDrawState::Reset()
{
    m_blender = CPartsModelBlender();
    m_steps.clear();
}

void CPartsDrawState::CaptureFromChain(const std::vector<SPartsTransformStep>& innermostFirst,
                                       const CPartsModelBlender& blender, const SPartsLinkFlags& links)
{
    m_steps.assign(innermostFirst.rbegin(), innermostFirst.rend());
    for (SPartsTransformStep& step : m_steps)
        step = KeepLinked(step, links);
    m_blender = blender;
    SPartsTransform transform;
    ComputeTransform(transform);
    m_blender.ResetUnlinked(transform, links.alpha == 1, links.addColor == 1, links.multiplyColor == 1,
                            links.drawFilter == 1);
}

void CPartsDrawState::InheritFrom(const CPartsDrawState& other, const SPartsLinkFlags& links)
{
    if (m_steps.size() < other.m_steps.size())
        m_steps.insert(m_steps.begin(), other.m_steps.size() - m_steps.size(), SPartsTransformStep());
    const std::size_t shared = std::min(m_steps.size(), other.m_steps.size());
    for (std::size_t i = 1; i <= shared; ++i)
        CopyLinkedStep(m_steps[m_steps.size() - i], other.m_steps[other.m_steps.size() - i], links);
    SPartsTransform transform;
    ComputeTransform(transform);
    m_blender.CopyLinked(other.m_blender, transform, links.alpha == 1, links.addColor == 1, links.multiplyColor == 1,
                         links.drawFilter == 1);
}

void CPartsDrawState::ComputeTransform(SPartsTransform& out) const
{
    out = SPartsTransform();
    const CProjection& projection = m_blender.GetProjection();
    for (const SPartsTransformStep& step : m_steps) {
        out.ApplyStep(static_cast<float>(step.x), static_cast<float>(step.y), projection, step.scaleX, step.scaleY,
                      step.rotationX, step.rotationY, step.rotationZ, step.originX, step.originY,
                      step.horizontalFlip, step.verticalFlip);
    }
}

} // namespace partsengine

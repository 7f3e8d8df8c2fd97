/*
 * Keeps a snapshot of a part's blender and transform steps, and lets a later state of the part
 * flow into it value by value. CaptureFromChain fills the snapshot, InheritFrom then overwrites
 * the followed values, and both finish by recomputing the transform from the merged steps and
 * handing it to the blender. The steps are stored root first, so two states are matched from the
 * back, where the innermost steps are.
 */
#include "parts/core/PartsDrawState.h"

#include <algorithm>

namespace partsengine {

namespace {

// The values of from whose link passes the test written over to.
template <class LinkTest>
void CopyStepValues(SPartsTransformStep& to, const SPartsTransformStep& from, const SPartsLinkFlags& links,
                    LinkTest copies)
{
    if (copies(links.position)) {
        to.x = from.x;
        to.y = from.y;
    }
    if (copies(links.origin)) {
        to.originX = from.originX;
        to.originY = from.originY;
    }
    if (copies(links.rotation)) {
        to.rotationX = from.rotationX;
        to.rotationY = from.rotationY;
        to.rotationZ = from.rotationZ;
    }
    if (copies(links.scale)) {
        to.scaleX = from.scaleX;
        to.scaleY = from.scaleY;
    }
    if (copies(links.horizontalFlip))
        to.horizontalFlip = from.horizontalFlip;
    if (copies(links.verticalFlip))
        to.verticalFlip = from.verticalFlip;
}

// Includes kFollow: a followed value is captured too, and holds until InheritFrom replaces it.
bool IsKept(std::int32_t link) { return link != SPartsLinkFlags::kNone; }
bool IsFollowed(std::int32_t link) { return link == SPartsLinkFlags::kFollow; }

} // namespace

void CPartsDrawState::Reset()
{
    m_blender = CPartsModelBlender();
    m_steps.clear();
}

void CPartsDrawState::Hold(const CPartsModelBlender& blender)
{
    m_blender = blender;
    m_steps.clear();
}

void CPartsDrawState::CaptureFromChain(const std::vector<SPartsTransformStep>& innermostFirst,
                                       const CPartsModelBlender& blender, const SPartsLinkFlags& links)
{
    m_steps.resize(innermostFirst.size());
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        m_steps[i] = SPartsTransformStep();
        // Reads the source from its end: with three steps, kept step 0 comes from source step 2,
        // the root. Values that are not linked stay as the fresh step has them.
        CopyStepValues(m_steps[i], innermostFirst[innermostFirst.size() - 1 - i], links, IsKept);
    }
    // Must come before ComputeTransform, which reads the centre and the camera from m_blender.
    m_blender = blender;
    SPartsTransform transform;
    ComputeTransform(transform);
    m_blender.ResetUnlinked(transform, IsKept(links.alpha), IsKept(links.addColor), IsKept(links.multiplyColor),
                            IsKept(links.drawFilter));
}

void CPartsDrawState::InheritFrom(const CPartsDrawState& other, const SPartsLinkFlags& links)
{
    // Missing steps are added at the root end, so the innermost steps stay aligned. With two steps
    // here and three in the other state, one neutral step goes to the front and the old two become
    // steps 1 and 2.
    if (m_steps.size() < other.m_steps.size())
        m_steps.insert(m_steps.begin(), other.m_steps.size() - m_steps.size(), SPartsTransformStep());
    const std::size_t shared = std::min(m_steps.size(), other.m_steps.size());
    // Counts back from the end, so i = 1 is the innermost step; extra root steps of this state are
    // left alone.
    for (std::size_t i = 1; i <= shared; ++i)
        CopyStepValues(m_steps[m_steps.size() - i], other.m_steps[other.m_steps.size() - i], links, IsFollowed);
    SPartsTransform transform;
    // Worked out before CopyLinked, thus with this state's own centre and camera and not the
    // other's.
    ComputeTransform(transform);
    m_blender.CopyLinked(other.m_blender, transform, IsFollowed(links.alpha), IsFollowed(links.addColor),
                         IsFollowed(links.multiplyColor), IsFollowed(links.drawFilter));
}

void CPartsDrawState::ComputeTransform(SPartsTransform& out) const
{
    out = SPartsTransform();
    // A Flat shown through its own camera turns about that camera's centre.
    out.centreX = m_blender.transform.centreX;
    out.centreY = m_blender.transform.centreY;
    const CProjection& projection = m_blender.GetProjection();
    // Each step builds on the result of the one before, so the root-first order matters.
    for (const SPartsTransformStep& step : m_steps) {
        out.ApplyStep(step.x, step.y, projection, step.scaleX, step.scaleY, step.rotationX, step.rotationY,
                      step.rotationZ, step.originX, step.originY, step.horizontalFlip, step.verticalFlip);
    }
}

} // namespace partsengine

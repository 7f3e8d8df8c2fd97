/*
 * Tests a point against a part's rectangle, projecting its corners again only after a change;
 * unlike a stamped record, it compares the inputs on every call.
 */
#include "parts/core/PartRectHitTest.h"

#include "parts/core/PartsModelBlender.h"

namespace partsengine {

bool CPartRectHitTest::Contains(float x, float y, const CPartsModelBlender& blender, int width, int height)
{
    if (width < 1 || height < 1)
        return false;
    // Kept out of the condition below so that it runs whatever the size compare says.
    const bool moved = m_inputs.Refresh(blender.transform.matrix, blender.GetProjection());
    if (moved || m_originMode != blender.originMode || m_width != width || m_height != height) {
        PartRectScreenQuad(blender, width, height, m_corners);
        m_originMode = blender.originMode;
        m_width = width;
        m_height = height;
    }
    return IsPointInQuad(x, y, m_corners);
}

} // namespace partsengine

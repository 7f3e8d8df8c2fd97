#pragma once

#include "parts/core/PartsMatrix.h"
#include "parts/core/ScreenProjectionInputs.h"

namespace partsengine {

class CPartsModelBlender;

// The rectangle hit test of a part (IsPointInPartRect) that keeps the
// rectangle's screen quad between tests: the quad is projected again only
// when the part's matrix, camera, origin mode or size differ from the last
// test. The input step tests the parts under the cursor every frame, while
// most of them stay where they were.
class CPartRectHitTest {
public:
    bool Contains(float x, float y, const CPartsModelBlender& blender, int width, int height);

private:
    CScreenProjectionInputs m_inputs;
    int m_originMode = 0;
    int m_width = 0;
    int m_height = 0;
    SScreenPoint m_corners[4] = {};
};

} // namespace partsengine

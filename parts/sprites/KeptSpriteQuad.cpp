/*
 * Tells whether a sprite's quad has to be projected again, by gathering the inputs of the
 * projection into one flat key and comparing it with the key of the last call.
 */
#include "parts/sprites/KeptSpriteQuad.h"

#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"

#include <cstring>

namespace partsengine {

bool CKeptSpriteQuad::Refresh(const CPartsModelBlender& blender, int width, int height, float u, float v)
{
    const SPartsTransform& transform = blender.transform;
    const CProjection& projection = blender.GetProjection();
    SKey key;
    key.matrix = transform.matrix;
    key.camera = projection.GetMatrix();
    key.planeUnitsX = projection.GetPlaneUnitsPerPixelX();
    key.planeUnitsY = projection.GetPlaneUnitsPerPixelY();
    key.centreX = transform.centreX;
    key.centreY = transform.centreY;
    key.pixelToDeviceX = projection.GetPixelToDeviceX();
    key.pixelToDeviceY = projection.GetPixelToDeviceY();
    key.u = u;
    key.v = v;
    key.width = width;
    key.height = height;
    key.viewWidth = projection.GetWidth();
    key.viewHeight = projection.GetHeight();
    key.originMode = blender.originMode;
    // One bit each, so a part flipped horizontally and turned gives 1 + 4 = 5.
    key.flags = (transform.horizontalFlip ? 1 : 0) | (transform.verticalFlip ? 2 : 0) | (transform.rotated ? 4 : 0);
    // Comparing bytes treats 0.0 and -0.0 as different, which costs no more than a needless
    // projection.
    if (m_kept && std::memcmp(&key, &m_key, sizeof(SKey)) == 0)
        return false;
    m_key = key;
    m_kept = true;
    return true;
}

} // namespace partsengine

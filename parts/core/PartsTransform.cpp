#include "parts/core/PartsTransform.h"

#include "parts/core/PartsMatrix.h"
#include "parts/core/Projection.h"
#include "parts/core/ViewMetrics.h"

namespace partsengine {

SPartsTransform::SPartsTransform()
{
    const SViewSize view = GetViewSize();
    centreX = view.width * 0.5f;
    centreY = view.height * 0.5f;
}

void SPartsTransform::ApplyStep(float x, float y, const CProjection& projection, float stepScaleX,
                                float stepScaleY, float rotationX, float rotationY, float rotationZ, int originX,
                                int originY, bool stepHorizontalFlip, bool stepVerticalFlip)
{
    horizontalFlip ^= stepHorizontalFlip;
    verticalFlip ^= stepVerticalFlip;
    scaleX *= stepScaleX;
    scaleY *= stepScaleY;
    rotated = rotated || rotationX != 0.0f || rotationY != 0.0f || rotationZ != 0.0f;

    SPartsMatrix step = SPartsMatrix::Scaling(stepHorizontalFlip ? -1.0 : 1.0, stepVerticalFlip ? -1.0 : 1.0, 1.0);
    if (originX != 0 || originY != 0) {
        // The origin is a pixel of the part's own picture; it moves to the
        // part's position. Negated as doubles: an origin read from a file
        // may be the lowest int.
        step(3, 0) = -double(originX) * projection.GetPlaneUnitsPerPixelX();
        step(3, 1) = -double(originY) * projection.GetPlaneUnitsPerPixelY();
    }
    SPartsMatrix placement;
    BuildPartMatrix(placement, projection, x, y, stepScaleX, stepScaleY, rotationX, rotationY, rotationZ);
    MultiplyPartsMatrices(step, step, placement);
    MultiplyPartsMatrices(matrix, step, matrix);
}

void SPartsTransform::Combine(const SPartsTransform& parent)
{
    horizontalFlip ^= parent.horizontalFlip;
    verticalFlip ^= parent.verticalFlip;
    scaleX *= parent.scaleX;
    scaleY *= parent.scaleY;
    rotated = rotated || parent.rotated;
    MultiplyPartsMatrices(matrix, parent.matrix, matrix);
}

void SPartsTransform::Translate(float x, float y, const CProjection& projection)
{
    SPartsMatrix move;
    BuildPartMatrix(move, projection, x, y, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    MultiplyPartsMatrices(matrix, move, matrix);
}

} // namespace partsengine

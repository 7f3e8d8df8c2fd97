#include "parts/core/PartsTransform.h"

#include "parts/core/KeptTransformStep.h"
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
                                int originY, bool stepHorizontalFlip, bool stepVerticalFlip,
                                CKeptTransformStep* kept)
{
    horizontalFlip ^= stepHorizontalFlip;
    verticalFlip ^= stepVerticalFlip;
    scaleX *= stepScaleX;
    scaleY *= stepScaleY;
    rotated = rotated || rotationX != 0.0f || rotationY != 0.0f || rotationZ != 0.0f;

    CKeptTransformStep::SInputs inputs{};
    if (kept) {
        inputs = {matrix,
                  projection.GetPlaneUnitsPerPixelX(),
                  projection.GetPlaneUnitsPerPixelY(),
                  x,
                  y,
                  stepScaleX,
                  stepScaleY,
                  rotationX,
                  rotationY,
                  rotationZ,
                  originX,
                  originY,
                  (stepHorizontalFlip ? 1 : 0) | (stepVerticalFlip ? 2 : 0)};
        if (const SPartsMatrix* result = kept->Find(inputs)) {
            matrix = *result;
            return;
        }
    }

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
    if (kept)
        kept->Keep(inputs, matrix);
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
    // The move's matrix times this one, term by term as the full product
    // works it (the zero and one terms too, so that the result is the same
    // to the bit), with the move's constant entries known to the compiler:
    // every glyph of a text is placed this way.
    const double tx = x * projection.GetPlaneUnitsPerPixelX();
    const double ty = y * projection.GetPlaneUnitsPerPixelY();
    const double move[4][4] = {{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}, {tx, ty, 0.0, 1.0}};
    SPartsMatrix product;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            product(i, j) = move[i][0] * matrix(0, j) + move[i][1] * matrix(1, j) + move[i][2] * matrix(2, j) +
                            move[i][3] * matrix(3, j);
    }
    matrix = product;
}

} // namespace partsengine

#pragma once

#include "parts/core/PartsMatrix.h"

namespace partsengine {

class CKeptTransformStep;
class CProjection;

// The draw transform a part has gathered from its ancestors and itself.
struct SPartsTransform {
    // The vanishing point (view pixels) of what is turned out of the plane:
    // the view's centre, or a part's screen place for a subtree that turns
    // about it.
    float centreX = 0.0f;
    float centreY = 0.0f;
    SPartsMatrix matrix = SPartsMatrix::Identity();
    bool verticalFlip = false;
    bool horizontalFlip = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Some turn on the chain is not zero.
    bool rotated = false;

    // The identity about the centre of the current view.
    SPartsTransform();

    // Puts one part's own step in front of the gathered ones: its flips,
    // its origin offset (view pixels), its scale, turns and position. With
    // a kept step, the matrix comes from it when nothing changed, and the
    // new one is kept otherwise.
    void ApplyStep(float x, float y, const CProjection& projection, float stepScaleX, float stepScaleY,
                   float rotationX, float rotationY, float rotationZ, int originX, int originY,
                   bool stepHorizontalFlip, bool stepVerticalFlip, CKeptTransformStep* kept = nullptr);
    // Folds the parent's transform in: matrix = parent's x own.
    void Combine(const SPartsTransform& parent);
    // A move by (x, y) view pixels in front of the gathered steps.
    void Translate(float x, float y, const CProjection& projection);
};

} // namespace partsengine

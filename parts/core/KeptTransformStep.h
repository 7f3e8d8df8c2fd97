#pragma once

#include "parts/core/PartsMatrix.h"

namespace partsengine {

// A part's own step of the draw transform as last worked out: the matrix it
// came to and everything it came from (the gathered matrix above the part,
// the step's position, scale, turns, origin and flips, and the camera's
// units per pixel). A part that keeps its place under a parent that keeps
// its own takes the kept product instead of two matrix products: equal bits
// in give the very matrix the products would.
class CKeptTransformStep {
public:
    // The inputs of one step.
    struct SInputs {
        SPartsMatrix matrix;
        double planeUnitsX;
        double planeUnitsY;
        float x;
        float y;
        float scaleX;
        float scaleY;
        float rotationX;
        float rotationY;
        float rotationZ;
        int originX;
        int originY;
        // Horizontal flip 1, vertical flip 2.
        int flips;
    };
    static_assert(sizeof(SInputs) == sizeof(SPartsMatrix) + 2 * sizeof(double) + 7 * sizeof(float) +
                                         3 * sizeof(int),
                  "the inputs have no padding, so that two compare as bytes");

    // The kept result when the inputs are the same bits as the kept ones,
    // else null.
    const SPartsMatrix* Find(const SInputs& inputs) const;
    void Keep(const SInputs& inputs, const SPartsMatrix& result);

private:
    struct SKept {
        SInputs inputs;
        SPartsMatrix result;
    };
    // Left unwritten until the first Keep, which writes it whole: a part
    // made costs no cache lines for it before its first update.
    union UKept {
        UKept() {}
        SKept step;
    };
    UKept m_store;
    bool m_kept = false;
};

} // namespace partsengine

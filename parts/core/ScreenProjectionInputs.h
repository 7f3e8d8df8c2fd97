#pragma once

#include "parts/core/PartsMatrix.h"

namespace partsengine {

class CProjection;

// What carries a part's points to the screen (its matrix and the camera's
// values the projection reads), kept so that a point projected once need
// not be projected again while they stay the same: most parts keep their
// place from frame to frame, and the input order and the hit tests ask for
// the same points every frame.
class CScreenProjectionInputs {
public:
    // Whether the matrix and the camera differ, bit for bit, from the kept
    // ones (always the first time); the new ones are kept. Equal bits give
    // the very points a fresh projection would.
    bool Refresh(const SPartsMatrix& matrix, const CProjection& projection);

private:
    // The camera's values that the projection to the screen reads; no
    // padding, so that two compare as bytes.
    struct SCameraValues {
        double planeUnitsX;
        double planeUnitsY;
        double planeW;
        float cameraW;
        float cameraOffset;
    };
    static_assert(sizeof(SCameraValues) == 3 * sizeof(double) + 2 * sizeof(float));
    struct SInputs {
        SPartsMatrix matrix;
        SCameraValues camera;
    };
    // First, so that a new record writes only the line it lies on.
    bool m_kept = false;
    // Left unwritten until the first Refresh, which writes them whole: a
    // part made costs no cache lines for them before its first update.
    union UInputs {
        UInputs() {}
        SInputs inputs;
    };
    UInputs m_store;
};

} // namespace partsengine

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
    SPartsMatrix m_matrix;
    double m_planeUnitsX = 0.0;
    double m_planeUnitsY = 0.0;
    double m_planeW = 0.0;
    float m_cameraW = 0.0f;
    float m_cameraOffset = 0.0f;
    bool m_kept = false;
};

} // namespace partsengine

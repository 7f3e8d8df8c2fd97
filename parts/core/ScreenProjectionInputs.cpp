#include "parts/core/ScreenProjectionInputs.h"

#include "parts/core/Projection.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace partsengine {

namespace {

template <class T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// All sixteen elements at once, without a branch for each: a resting part
// compares equal in every one.
bool SameBits(const SPartsMatrix& a, const SPartsMatrix& b)
{
    std::uint64_t differ = 0;
    for (int i = 0; i < 16; ++i)
        differ |= std::bit_cast<std::uint64_t>(a.m[i]) ^ std::bit_cast<std::uint64_t>(b.m[i]);
    return differ == 0;
}

} // namespace

bool CScreenProjectionInputs::Refresh(const SPartsMatrix& matrix, const CProjection& projection)
{
    // The camera's values that the projection to the screen reads.
    const math3d::SMatrix& camera = projection.GetMatrix();
    const double planeUnitsX = projection.GetPlaneUnitsPerPixelX();
    const double planeUnitsY = projection.GetPlaneUnitsPerPixelY();
    const double planeW = projection.GetPlaneW();
    const float cameraW = camera(2, 3);
    const float cameraOffset = camera(3, 3);
    if (m_kept && SameBits(m_matrix, matrix) && SameBits(m_planeUnitsX, planeUnitsX) &&
        SameBits(m_planeUnitsY, planeUnitsY) && SameBits(m_planeW, planeW) && SameBits(m_cameraW, cameraW) &&
        SameBits(m_cameraOffset, cameraOffset))
        return false;
    m_matrix = matrix;
    m_planeUnitsX = planeUnitsX;
    m_planeUnitsY = planeUnitsY;
    m_planeW = planeW;
    m_cameraW = cameraW;
    m_cameraOffset = cameraOffset;
    m_kept = true;
    return true;
}

} // namespace partsengine

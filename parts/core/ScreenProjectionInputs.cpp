/*
 * Tells whether a part's points must be projected again, by comparing the bits of its matrix and
 * of five camera values with the kept copies. Refresh gathers the camera values, compares them
 * through the SameBits overloads and overwrites the copies only when something differs.
 */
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
    // Bytes decide, so T must have no padding; 0 and -0 count as different.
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
    const math3d::SMatrix& cameraMatrix = projection.GetMatrix();
    const SCameraValues camera{projection.GetPlaneUnitsPerPixelX(), projection.GetPlaneUnitsPerPixelY(),
                               projection.GetPlaneW(), cameraMatrix(2, 3), cameraMatrix(3, 3)};
    SInputs& kept = m_store.inputs;
    // m_kept comes first: until the first call has written them, the kept values must not be read.
    if (m_kept && SameBits(kept.matrix, matrix) && SameBits(kept.camera, camera))
        return false;
    kept.matrix = matrix;
    kept.camera = camera;
    m_kept = true;
    return true;
}

} // namespace partsengine

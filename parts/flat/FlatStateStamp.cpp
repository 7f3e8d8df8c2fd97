/*
 * Hands out the same stamp for as long as a draw state stays the same, by holding each unstamped
 * state against a kept copy and taking a new stamp on the first difference.
 */
#include "parts/flat/FlatStateStamp.h"

#include "parts/core/Projection.h"
#include "parts/core/SameBlenderValues.h"

#include <bit>

namespace partsengine {

std::uint64_t CFlatStateStamp::Name(const CPartsModelBlender& state)
{
    if (state.GetAlphaClipper())
        return 0;
    if (state.GetStamp() != 0)
        return state.GetStamp();
    const CProjection& camera = state.GetProjection();
    // The field of view is compared bit by bit, so that even a NaN angle matches itself.
    const bool sameCamera = camera.GetWidth() == m_cameraWidth && camera.GetHeight() == m_cameraHeight &&
                            std::bit_cast<std::uint32_t>(camera.GetFieldOfView()) ==
                                std::bit_cast<std::uint32_t>(m_cameraFieldOfView);
    if (m_stamp != 0 && sameCamera && HaveSameBlenderValues(state, m_kept))
        return m_stamp;
    m_kept = state;
    m_cameraWidth = camera.GetWidth();
    m_cameraHeight = camera.GetHeight();
    m_cameraFieldOfView = camera.GetFieldOfView();
    m_stamp = CPartsModelBlender::NewStamp();
    return m_stamp;
}

} // namespace partsengine

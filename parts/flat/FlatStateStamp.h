#pragma once

#include "parts/core/PartsModelBlender.h"

#include <cstdint>

namespace partsengine {

// Names the draw state a Flat's layers are stepped under by a stamp, so
// that a layer whose keys and state stay the same keeps what it folded and
// its picture what it was given. A stamped state is named by its stamp. An
// unstamped one (the copy of its part's blender a Flat view holds) keeps
// the stamp of the last state named here while its values and its camera
// stay the same. A state with an alpha clipper gets no stamp: the
// clipper's picture is asked afresh every step.
class CFlatStateStamp {
public:
    // 0 for a state that is to be folded afresh.
    std::uint64_t Name(const CPartsModelBlender& state);

private:
    CPartsModelBlender m_kept;
    // The camera m_kept was folded under, by what a camera is made from:
    // an unstamped state may read the default camera, which may change.
    int m_cameraWidth = 0;
    int m_cameraHeight = 0;
    float m_cameraFieldOfView = 0.0f;
    std::uint64_t m_stamp = 0;
};

} // namespace partsengine

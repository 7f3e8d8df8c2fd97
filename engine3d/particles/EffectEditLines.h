#pragma once

#include "engine3d/particles/ParticleFrame.h"
#include "engine3d/scene/DebugLine.h"

#include <vector>

namespace sealengine {

class CParticleEffect;

// The guide lines of an effect being edited, at a frame: for every object
// whose path is marked, its keys, its emitter's place, its start-direction
// cone and its spawn shape; for every marked object's particles seen this
// frame, their outlines, centres and flight directions. up is the view's
// third row, across which flight arrows get their barbs.
std::vector<SDebugLine> CollectEffectEditLines(const CParticleEffect& effect, const EmitterViewList& topLevel,
                                               float frame, const math3d::S3D& up);

} // namespace sealengine

#pragma once

#include "tools/flat/FlatPayloads.h"

namespace flattool {

// A Flat whose layers show emitters of every emission shape, direction
// type and path type, one following its layer, one moving along a curve
// to a mask's opaque pixels, one throwing a stop motion: the playback
// fuzz target's way into the particles.
Bytes EmitterPlayingFlat();

} // namespace flattool

#pragma once

#include "foundation/math/GFSRRand.h"
#include "foundation/math/MTRand.h"

#include <cstdint>

namespace math {

// The program-wide generators, used on the main thread only. They are null
// until CreateRandomGenerators runs.
CGFSRRand* GetGlobalGFSRRand();
CMTRand* GetGlobalMTRand();

// Replaces both program-wide generators with fresh, unseeded ones (each
// creation of the components, so a reload starts over). Always true.
bool CreateRandomGenerators();

// Seed the program-wide generator with a reading of the monotonic
// millisecond clock, taken by the caller. Nothing happens before the
// generators exist.
void SeedGFSRRandFromTime(std::uint32_t clockMilliseconds);
void SeedMTRandFromTime(std::uint32_t clockMilliseconds);

} // namespace math

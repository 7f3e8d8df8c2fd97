#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sealengine {

class CGameTextureCache;
class CModelResourceManager;
class CParticleEffect;
class CSurfaceTextureCache;

// A view holds at most this many emitter views and particles together:
// counts and loop copies come from the effect file, and emitter references
// multiply them.
inline constexpr std::size_t kMaxParticleViewElements = 1048576;

// What one effect view's set-up hands down to every emitter view and
// particle it makes, children of emitter references included.
struct SParticleSetup {
    const CParticleEffect* effect = nullptr;
    std::int32_t instanceNumber = -1;
    CModelResourceManager* resources = nullptr;
    CGameTextureCache* textures = nullptr;
    // The card's textures of the models' materials.
    CSurfaceTextureCache* surfaces = nullptr;
    // Emitter views and particles made so far for the whole view, and how
    // many it may hold.
    std::size_t elements = 0;
    std::size_t limit = kMaxParticleViewElements;
    // The objects of the emitter views above the one being set up, so that
    // references that loop back make no child.
    std::vector<int> ancestors;

    // Whether n more elements stay within the limit.
    bool Fits(std::int64_t n) const
    {
        return n >= 0 && elements <= limit && static_cast<std::uint64_t>(n) <= limit - elements;
    }
    // Counts n more elements; false, counting nothing, past the limit.
    bool Reserve(std::int64_t n)
    {
        if (!Fits(n))
            return false;
        elements += static_cast<std::size_t>(n);
        return true;
    }
};

} // namespace sealengine

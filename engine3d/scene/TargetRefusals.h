#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sealengine {

// The sizes (width, height, multisample level) at which the engine refused
// one of the layer's targets, the latest few. A refused size is neither
// asked for nor told again, so that a layer going back and forth between
// sizes the device cannot make tells each of them once.
class CTargetRefusals {
public:
    using Size = std::array<std::int32_t, 3>;

    bool Has(const Size& size) const;
    // Kept with the latest; the oldest is forgotten past kKept.
    void Add(const Size& size);
    // Another device may make what this one refused.
    void Clear() { m_sizes.clear(); }

    static constexpr std::size_t kKept = 16;

private:
    std::vector<Size> m_sizes;
};

} // namespace sealengine

#pragma once

#include "platform/GpuDevice.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace platform {

// Textures the engine let go of, kept for the next texture of the same
// shape instead of being deleted. A game that shows a new CG every frame,
// or a text whose glyph pages come back in looks they had before, lets go
// of a texture and makes one of the same size a moment later: the driver
// (llvmpipe) allocates each texture's storage from the C library's heap
// and clears it, and frees it again, so every frame left a hole of
// megabytes in the heap that stayed resident, and cost the time of
// touching fresh memory. A kept texture is taken whole by the next one
// made of its shape with all its levels given, which overwrites every
// texel of every level: what it showed before never shows again.
//
// Only plain textures are kept (single-sample, not render targets): their
// contents always come from the engine. The pool holds at most kMaxBytes
// (four pictures of 1920 x 1080), the oldest going first, and a texture
// not taken within kMaxFrames presents is deleted: a game that stops
// making textures keeps none of them for long. The pool makes no GL call:
// the device deletes the names it hands back.
class CGlTexturePool {
public:
    static constexpr std::size_t kMaxBytes = std::size_t(32) << 20;
    static constexpr int kMaxFrames = 60;

    // Whether a texture of the shape may be kept.
    static bool IsKept(const SGpuTextureDesc& desc);
    // The bytes of its levels.
    static std::size_t BytesOf(const SGpuTextureDesc& desc);

    // A kept texture of the shape, no longer kept; 0 when there is none.
    std::uint32_t Take(const SGpuTextureDesc& desc);
    // Keeps the texture (IsKept), adding to `deleted` the names that no
    // longer fit, oldest first: one larger than the whole pool at once.
    void Keep(const SGpuTextureDesc& desc, std::uint32_t name, std::vector<std::uint32_t>& deleted);
    // After each present: adds to `deleted` the textures kept kMaxFrames
    // presents without being taken.
    void AfterPresent(std::vector<std::uint32_t>& deleted);
    // Every kept texture goes to `deleted`.
    void Empty(std::vector<std::uint32_t>& deleted);

    std::size_t GetBytes() const { return m_bytes; }
    std::size_t GetCount() const { return m_entries.size(); }

private:
    struct SEntry {
        SGpuTextureDesc desc;
        std::uint32_t name = 0;
        std::size_t bytes = 0;
        // The present after which it was kept.
        std::uint64_t present = 0;
    };

    // Oldest first.
    std::deque<SEntry> m_entries;
    std::size_t m_bytes = 0;
    std::uint64_t m_presents = 0;
};

} // namespace platform

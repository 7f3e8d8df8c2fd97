#pragma once

#include "foundation/graphics/SurfaceFactory.h"
#include "images/decodecg/CGSurface.h"

#include <cstdint>

namespace decodecg {

// Uncompressed BMP of 8 bits (alpha only: the palette index is the alpha),
// 24 bits (colour only) or 32 bits (colour only in effect: alpha 255),
// rows stored bottom-up.
class CDecodeBMP {
public:
    virtual ~CDecodeBMP() = default;

    bool ReadHeader(const void* data, int size);
    bool Decode(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    int m_bitCount = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    // Offsets from the start of the file, in 64 bits: a colours-used field
    // near 2^32 must not wrap them.
    std::uint64_t m_pixelOffset = 0;
    std::uint64_t m_paletteOffset = 0;
    std::uint64_t m_paletteCount = 0;
};

} // namespace decodecg

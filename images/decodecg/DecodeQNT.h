#pragma once

#include "foundation/graphics/SurfaceFactory.h"
#include "images/decodecg/CGSurface.h"
#include "images/decodecg/DecodeScratch.h"

#include <cstdint>

namespace decodecg {

// Reads one QNT file: a header, then the colour planes and the alpha plane
// as two zlib streams of prediction residuals over the size rounded up to
// even sides, colour in 2 x 2 blocks. The planes are inflated into the
// scratch given (not owned), else into a block of the picture's own.
class CDecodeQNT {
public:
    explicit CDecodeQNT(CDecodeScratch* scratch = nullptr) : m_scratch(scratch) {}
    virtual ~CDecodeQNT() = default;

    bool ReadHeader(const void* data, int size);
    bool Decode(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    CDecodeScratch* m_scratch;
    std::uint32_t m_headerSize = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_bitsPerPixel = 0;
    std::int32_t m_offsetX = 0;
    std::int32_t m_offsetY = 0;
    std::uint32_t m_colorSize = 0;
    std::uint32_t m_alphaSize = 0;
    bool m_hasColor = false;
    bool m_hasAlpha = false;
};

} // namespace decodecg

#pragma once

#include "foundation/graphics/SurfaceFactory.h"
#include "images/decodecg/CGSurface.h"
#include "images/decodecg/DecodeScratch.h"

#include <cstddef>
#include <cstdint>

namespace decodecg {

// PNG through libpng, from memory. Accepted: greyscale 8 and 16 bits and
// palette 8 bits (alpha only: the grey level or the palette index becomes
// the alpha), RGB 8 and 16 bits (colour only, the high bytes), RGBA 8 bits.
// The rows of a one-byte picture are read into the scratch given (not
// owned), else into a block of the picture's own.
class CDecodePNG {
public:
    explicit CDecodePNG(CDecodeScratch* scratch = nullptr) : m_scratch(scratch) {}
    virtual ~CDecodePNG() = default;

    bool Decode(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory);

    // The big-endian width and height of the header chunk (24 bytes needed).
    static bool GetImageSize(const void* data, int size, int* width, int* height);

    // Hands the library the next bytes; a read past the end is a library
    // error. Public for the library's read callback.
    bool Read(std::uint8_t* out, std::size_t count);

private:
    CDecodeScratch* m_scratch;
    const std::uint8_t* m_cursor = nullptr;
    std::size_t m_left = 0;
};

} // namespace decodecg

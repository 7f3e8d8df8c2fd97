#pragma once

#include "foundation/graphics/SurfaceFactory.h"
#include "images/decodecg/CGSurface.h"

#include <cstdint>

namespace decodecg {

// True-colour TGA of 24 or 32 bits, plain (type 2) or run-length (type 10),
// rows taken bottom-up. The image ID and any colour map are skipped.
class CDecodeTGA {
public:
    virtual ~CDecodeTGA() = default;

    bool Decode(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory);

    // Width and height as stored (17 bytes needed), whatever the type.
    static bool GetImageSize(const void* data, int size, int* width, int* height);

private:
    bool ReadRows(ISurface* surface, const std::uint8_t* pixels, const std::uint8_t* end);

    int m_imageType = 0;
    int m_width = 0;
    int m_height = 0;
    int m_pixelDepth = 0;
};

} // namespace decodecg

#pragma once

#include "foundation/graphics/SurfaceFactory.h"
#include "images/decodecg/CGSurface.h"
#include "images/decodecg/ImageBytes.h"

#include <cstdint>

namespace decodecg {

// Decodes a JPEG of three components (greyscale and four-component files
// fail) into a new colour-only surface, alpha 255, held by the image.
// Library errors fail the decode; nothing of the library's survives it.
bool DecodeJPEGImage(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory);
// The same into a new surface of the kind (ColorOnly or ColorAlpha) with one
// reference for the caller, or null.
ISurface* DecodeJPEGSurface(const std::uint8_t* data, int size, ISurfaceFactory* factory, ESurfaceKind kind);

} // namespace decodecg

#pragma once

#include "foundation/graphics/SurfaceFactory.h"
#include "images/decodecg/CGSurface.h"

namespace decodecg {

// Decodes a JPEG of three components (greyscale and four-component files
// fail) into a new colour-only surface, alpha 255, held by the image.
// Library errors fail the decode; nothing of the library's survives it.
bool DecodeJPEGImage(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory);

} // namespace decodecg

#pragma once

#include "foundation/graphics/SurfaceFactory.h"
#include "images/decodecg/CGSurface.h"
#include "images/decodecg/DecodeScratch.h"

#include <cstdint>

namespace decodecg {

// AJP: a JPEG colour picture and a zlib alpha mask, the first 16 bytes of
// each part XORed with our key. The caller's bytes are never written: each
// part is unscrambled in a copy, so any thread may decode the same buffer.
// The copies and the inflated mask are made in the scratch given (not
// owned), else in blocks of the picture's own.
bool DecodeAJP(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory,
               CDecodeScratch* scratch = nullptr);

// Width and height from the header (at least 20 bytes; no version check).
bool GetAJPImageSize(const void* data, int size, int* width, int* height);

// XORs the first min(count, 16) bytes with the key; undoes itself.
void ScrambleAJPHead(std::uint8_t* bytes, int count);

} // namespace decodecg

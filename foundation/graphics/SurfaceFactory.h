#pragma once

#include "foundation/graphics/Surface.h"

// Makes 32-bit surfaces: 4 bytes a pixel (red, green, blue, alpha), the
// pitch width * 4 rounded up to a multiple of 16, the pixels zero-filled and
// the pixel base 8-byte aligned. Each answer is a new surface with one
// reference, the caller's. The factory keeps no state and may be used from
// any thread.
class ISurfaceFactory : public IInterface {
public:
    // Colour and alpha. Null unless bitsPerPixel is 32 and both sizes are at
    // least 1, and when the pixels would not fit in memory.
    virtual ISurface* Create(int width, int height, int bitsPerPixel) = 0;
    // Colour only; the same checks.
    virtual ISurface* CreateColorOnly(int width, int height, int bitsPerPixel) = 0;
    // Alpha only (still 4 bytes a pixel; only byte 3 means something).
    virtual ISurface* CreateAlphaOnly(int width, int height) = 0;

protected:
    ~ISurfaceFactory() = default;
};

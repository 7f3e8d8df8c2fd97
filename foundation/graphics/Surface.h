#pragma once

#include "foundation/common/Interface.h"

#include <cstdint>

// The engine's CPU picture: a block of pixels with a known pitch, row 0 at
// the top. Surfaces of 32 bits per pixel keep 4 bytes a pixel in the order
// red, green, blue, alpha; whether the colour bytes, the alpha byte or both
// mean something is told by HasColor and HasAlpha. Surfaces made by the
// surface factory have no separate alpha plane (GetAlphaAddress answers
// null and GetAlphaPitch 0).
class ISurface : public IInterface {
public:
    // The address of pixel (x, y): the pixel base + x * bytes per pixel +
    // y * pitch. Surfaces of the factory check nothing; others answer null
    // where they hold no pixels.
    virtual std::uint8_t* GetPixelAddress(int x, int y) = 0;
    virtual std::uint8_t* GetAlphaAddress(int x, int y) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetBitsPerPixel() = 0;
    // Bytes from one row to the next.
    virtual int GetPitch() = 0;
    virtual int GetAlphaPitch() = 0;
    virtual bool HasColor() = 0;
    virtual bool HasAlpha() = 0;

protected:
    ~ISurface() = default;
};

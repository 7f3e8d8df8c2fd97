#pragma once

#include "foundation/common/Interface.h"

#include <cstdint>

// A block of pixels the graphics code reads and writes directly: row 0 at
// the top, rows one pitch apart, with an optional alpha plane of its own.
class ISurface : public IInterface {
public:
    // Null when there are no pixels there.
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

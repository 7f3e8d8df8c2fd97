#pragma once

#include "foundation/common/Memory.h"
#include "foundation/graphics/Surface.h"

#include <cstdint>

// A decoded image: a surface with the position its file gave it.
class ICGSurface : public ISurface {
public:
    // Every decoded image answers 0.
    virtual int GetInfo(std::uint32_t what) = 0;
    virtual int GetOffsetX() = 0;
    virtual int GetOffsetY() = 0;

protected:
    ~ICGSurface() = default;
};

// Image kinds, as GetFormat tells them from the first bytes of a file.
namespace cgformat {
inline constexpr int kUnknown = -1;
inline constexpr int kPM = 0; // recognised, never decoded
inline constexpr int kBMP = 1;
inline constexpr int kQNT = 2;
inline constexpr int kJPEG = 3;
inline constexpr int kAJP = 4;
inline constexpr int kPNG = 5;
inline constexpr int kTGA = 6;
} // namespace cgformat

// Turns an image file in memory into a decoded image. The bytes are only
// read, never kept; any thread may decode.
class IDecodeCG : public IInterface {
public:
    // A new image with one reference, the caller's, or null.
    virtual ICGSurface* Decode(const void* data, int size) = 0;
    virtual int GetFormat(const void* data, int size) = 0;

protected:
    ~IDecodeCG() = default;
};

class IDecodeCG2 : public IDecodeCG {
public:
    // Width and height from the header alone; both 0 and false when they
    // cannot be read (JPEG sizes are never answered here).
    virtual bool GetImageSize(const void* data, int size, int* width, int* height) = 0;

protected:
    ~IDecodeCG2() = default;
};

// Writes a surface as an image file.
class IEncodeCG : public IInterface {
public:
    // The whole file as a new block with one reference, or null. The option
    // is 0 from every caller and means nothing yet.
    virtual IMemory* Encode(ISurface* surface, int option) = 0;

protected:
    ~IEncodeCG() = default;
};

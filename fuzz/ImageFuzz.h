#pragma once

// Shared by the image targets: the surface factory and the image decoder
// made once, and a walk over every pixel of what a decoder made, so that a
// surface smaller than it claims shows under ASan.
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/CGSurface.h"
#include "images/decodecg/DecodeCG.h"

#include <cstdint>

namespace imagefuzz {

inline ISurfaceFactory* Factory()
{
    static ISurfaceFactory* factory = [] {
        CreateSurfaceFactory();
        CreateDecodeCG();
        return GetSurfaceFactory();
    }();
    return factory;
}

// The first and last byte of every row: enough for ASan to see a row that
// ends outside its surface, and cheap on the largest pictures a small file
// may declare.
inline unsigned Touch(ISurface* surface)
{
    unsigned sum = 0;
    if (!surface || surface->GetWidth() < 1)
        return sum;
    const int last = surface->GetWidth() * 4 - 1;
    for (int y = 0; y < surface->GetHeight(); ++y) {
        const std::uint8_t* row = surface->GetPixelAddress(0, y);
        sum += row[0] + row[last];
    }
    return sum;
}

// Runs the size query and then one decoder on a fresh image, walks the
// result and lets it go. Pictures the header declares above 16M pixels are
// not decoded: a few header bytes may ask for a legal picture of a gigabyte,
// and filling it under the sanitizers outlasts the run's time limit.
template <class Decode>
void DecodeAndTouch(const std::uint8_t* data, std::size_t size, Decode decode)
{
    if (size > 1 << 22)
        return;
    ISurfaceFactory* factory = Factory();
    IDecodeCG2* decoder = GetDecodeCG();
    int width = 0;
    int height = 0;
    decoder->GetImageSize(data, static_cast<int>(size), &width, &height);
    decoder->Release();
    if (std::int64_t(width) * height > std::int64_t(1) << 24)
        return;
    auto* image = new decodecg::CCGSurface;
    if (decode(image, data, static_cast<int>(size), factory))
        Touch(image);
    image->Release();
}

} // namespace imagefuzz

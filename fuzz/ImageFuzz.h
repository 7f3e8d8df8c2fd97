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

inline unsigned Touch(ISurface* surface)
{
    unsigned sum = 0;
    if (!surface)
        return sum;
    for (int y = 0; y < surface->GetHeight(); ++y) {
        const std::uint8_t* row = surface->GetPixelAddress(0, y);
        for (int x = 0; x < surface->GetWidth() * 4; ++x)
            sum += row[x];
    }
    return sum;
}

// Runs one decoder on a fresh image, walks the result and lets it go; the
// size query runs on the same bytes.
template <class Decode>
void DecodeAndTouch(const std::uint8_t* data, std::size_t size, Decode decode)
{
    if (size > 1 << 22)
        return;
    ISurfaceFactory* factory = Factory();
    auto* image = new decodecg::CCGSurface;
    if (decode(image, data, static_cast<int>(size), factory))
        Touch(image);
    image->Release();
    IDecodeCG2* decoder = GetDecodeCG();
    int width = 0;
    int height = 0;
    decoder->GetImageSize(data, static_cast<int>(size), &width, &height);
    decoder->Release();
}

} // namespace imagefuzz

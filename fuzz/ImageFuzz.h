#pragma once

// Shared by the image targets: the surface factory and the image decoder
// made once, and a walk over every pixel of what a decoder made, so that a
// surface smaller than it claims shows under ASan.
#include "foundation/common/RefCounter.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/CGSurface.h"
#include "images/decodecg/DecodeCG.h"
#include "images/decodecg/DecodeScratch.h"

#include <cstdint>

namespace imagefuzz {

// The program's factory, but pictures above 16M pixels are refused: a few
// header bytes may legally ask for a picture of a gigabyte, and filling it
// under the sanitizers outlasts the run's time limit.
class CCappedFactory final : public common::SuicideRefCounter<ISurfaceFactory> {
public:
    explicit CCappedFactory(ISurfaceFactory* factory) : m_factory(factory) {}
    ISurface* Create(int width, int height, int bits) override
    {
        return Fits(width, height) ? m_factory->Create(width, height, bits) : nullptr;
    }
    ISurface* CreateColorOnly(int width, int height, int bits) override
    {
        return Fits(width, height) ? m_factory->CreateColorOnly(width, height, bits) : nullptr;
    }
    ISurface* CreateAlphaOnly(int width, int height) override
    {
        return Fits(width, height) ? m_factory->CreateAlphaOnly(width, height) : nullptr;
    }

private:
    static bool Fits(int width, int height) { return std::int64_t(width) * height <= std::int64_t(1) << 24; }
    ISurfaceFactory* m_factory;
};

inline ISurfaceFactory* Factory()
{
    static ISurfaceFactory* factory = [] {
        CreateSurfaceFactory();
        CreateDecodeCG();
        auto* capped = new CCappedFactory(GetSurfaceFactory());
        capped->AddRef();
        return capped;
    }();
    return factory;
}

// The working memory every input's decoder is lent in turn, as the
// program's decoder lends its own: what one input left there is what the
// next one finds.
inline decodecg::CDecodeScratch& Scratch()
{
    static decodecg::CDecodeScratch scratch;
    return scratch;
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

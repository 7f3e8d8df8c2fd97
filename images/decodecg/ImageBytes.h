#pragma once

#include "foundation/graphics/SurfaceFactory.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "images/ImageConstants.h"

#include <cstdint>
#include <cstring>

// Small helpers the image decoders share.
namespace decodecg {

inline std::uint32_t ReadLE32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline std::int32_t ReadLE32Signed(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(ReadLE32(p));
}

inline std::uint16_t ReadLE16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t ReadBE32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Whether the size is one a decoder may make a surface of: not empty, and
// within the surface limits.
inline bool IsDecodableSize(std::int64_t width, std::int64_t height)
{
    return width >= 1 && height >= 1 && graphics::IsWithinSurfaceLimit(width, height);
}

enum class ESurfaceKind { ColorAlpha, ColorOnly, AlphaOnly };

// A new surface of the kind from the factory, or null (also for sizes that
// IsDecodableSize refuses, before anything is allocated).
inline ISurface* CreateImageSurface(ISurfaceFactory* factory, ESurfaceKind kind, std::int64_t width,
                                    std::int64_t height)
{
    if (!factory || !IsDecodableSize(width, height))
        return nullptr;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    switch (kind) {
    case ESurfaceKind::ColorAlpha:
        return factory->Create(w, h, 32);
    case ESurfaceKind::ColorOnly:
        return factory->CreateColorOnly(w, h, 32);
    case ESurfaceKind::AlphaOnly:
        return factory->CreateAlphaOnly(w, h);
    }
    return nullptr;
}

} // namespace decodecg

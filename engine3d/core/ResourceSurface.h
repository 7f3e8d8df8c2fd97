#pragma once

#include "engine3d/core/ResourceCache.h"
#include "foundation/common/CountedRef.h"
#include "foundation/graphics/Surface.h"

#include <string>

namespace sealengine {

class CResourceSurface;
using CResourceSurfaceCache = CResourceCache<CResourceSurface>;

// A texture image that the resource manager keeps in its surface cache:
// every surface operation goes to the wrapped image, and when only the
// cache still holds it, it becomes a release candidate of the cache.
class CResourceSurface final : public CResourceCacheObject<CResourceSurface, ISurface> {
public:
    // Holds the image (adding a reference); the owner may be null.
    CResourceSurface(ISurface* image, std::string name, CResourceSurfaceCache* owner);

    std::uint8_t* GetPixelAddress(int x, int y) override { return m_image.Get()->GetPixelAddress(x, y); }
    std::uint8_t* GetAlphaAddress(int x, int y) override { return m_image.Get()->GetAlphaAddress(x, y); }
    int GetWidth() override { return m_image.Get()->GetWidth(); }
    int GetHeight() override { return m_image.Get()->GetHeight(); }
    int GetBitsPerPixel() override { return m_image.Get()->GetBitsPerPixel(); }
    int GetPitch() override { return m_image.Get()->GetPitch(); }
    int GetAlphaPitch() override { return m_image.Get()->GetAlphaPitch(); }
    bool HasColor() override { return m_image.Get()->HasColor(); }
    bool HasAlpha() override { return m_image.Get()->HasAlpha(); }

private:
    ~CResourceSurface() override = default;

    // Set once when made and never replaced, so the calls that every pixel
    // operation makes on the surface take no lock.
    const common::CCountedRef<ISurface> m_image;
};

} // namespace sealengine

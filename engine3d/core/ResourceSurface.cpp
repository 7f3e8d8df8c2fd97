/*
 * Hands the name to the cache base as key and holds the image.
 */
#include "engine3d/core/ResourceSurface.h"

namespace sealengine {

CResourceSurface::CResourceSurface(ISurface* image, std::string name, CResourceSurfaceCache* owner)
    : CResourceCacheObject(std::move(name), owner), m_image(image)
{
}

} // namespace sealengine

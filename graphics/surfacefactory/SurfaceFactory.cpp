/*
 * Makes 32-bit surfaces of three kinds and keeps the program-wide factory that callers share. The
 * global pointer owns one reference, and GetSurfaceFactory adds another for each caller.
 */
#include "graphics/surfacefactory/SurfaceFactory.h"

#include "graphics/surfacefactory/Surface.h"

namespace surfacefactory {

namespace {

CSurfaceFactory* g_factory = nullptr;

} // namespace

ISurface* CSurfaceFactory::Create(int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel != 32)
        return nullptr;
    return CreateSurface(width, height, true, true);
}

ISurface* CSurfaceFactory::CreateColorOnly(int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel != 32)
        return nullptr;
    return CreateSurface(width, height, true, false);
}

ISurface* CSurfaceFactory::CreateAlphaOnly(int width, int height)
{
    return CreateSurface(width, height, false, true);
}

} // namespace surfacefactory

bool CreateSurfaceFactory()
{
    // Gives up the old factory's reference before the pointer is overwritten, which would
    // otherwise leak it.
    DestroySurfaceFactory();
    surfacefactory::g_factory = new surfacefactory::CSurfaceFactory;
    return true;
}

void DestroySurfaceFactory()
{
    if (surfacefactory::g_factory) {
        surfacefactory::g_factory->Release();
        // With the pointer null, a second call does nothing and GetSurfaceFactory returns null.
        surfacefactory::g_factory = nullptr;
    }
}

ISurfaceFactory* GetSurfaceFactory()
{
    if (!surfacefactory::g_factory)
        return nullptr;
    surfacefactory::g_factory->AddRef();
    return surfacefactory::g_factory;
}

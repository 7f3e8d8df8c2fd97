/*
 * Passes a surface's pixel memory to the PNG writer and gives back the path.
 */
#include "tests/support/SurfacePng.h"

#include "tests/support/PngWriter.h"

namespace testsupport {

std::string SaveSurfacePng(ISurface* surface, const std::string& name)
{
    // WritePng reads four bytes per pixel, so other depths are turned away.
    if (!surface || surface->GetBitsPerPixel() != 32)
        return {};
    const std::string path = FrameFolder() + "/" + name + ".png";
    const bool written = WritePng(path, surface->GetPixelAddress(0, 0), surface->GetWidth(), surface->GetHeight(),
                                  surface->GetPitch());
    return written ? path : std::string();
}

} // namespace testsupport

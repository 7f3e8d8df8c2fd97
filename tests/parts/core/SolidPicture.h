/*
 * Makes the bytes of a one-colour picture file in memory, so tests can register a CG without a
 * file on disk: a temporary surface is filled, encoded, and released before the bytes are
 * returned.
 */
#pragma once

#include "graphics/surfacefactory/Surface.h"
#include "tools/cg/CGWriters.h"

#include <cstdint>
#include <vector>

namespace partstest {

// A QNT picture of one opaque colour.
inline std::vector<std::uint8_t> SolidPicture(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    ISurface* surface = surfacefactory::CreateSurface(width, height, true, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = surface->GetPixelAddress(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    std::vector<std::uint8_t> file = cgtool::WriteQNT(surface);
    surface->Release();
    return file;
}

} // namespace partstest

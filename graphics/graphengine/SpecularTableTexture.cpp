/*
 * Computes a table of powers into a surface and makes a texture from it. Build first lets go of
 * the previous pair, takes over the new surface, has Fill write the pixels and only then creates
 * the texture from them.
 */
#include "graphics/graphengine/SpecularTableTexture.h"

#include "foundation/graphics/Surface.h"

#include <algorithm>
#include <cmath>

namespace graphengine {

void CSpecularTableTexture::Release()
{
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
    if (m_surface)
        m_surface->Release();
    m_surface = nullptr;
}

bool CSpecularTableTexture::Fill(ISurface& surface, float power)
{
    if (surface.GetWidth() < 256 || surface.GetHeight() < 256)
        return false;
    for (int i = 0; i < 256; ++i) {
        std::uint8_t* row = surface.GetPixelAddress(0, i);
        if (!row)
            return false;
        // With power 32, row 8 has exponent 1, so column 128 holds 0.5 * 255, cut to 127. Row 0
        // has exponent 0 and is 255 throughout, column 0 included, because pow(0, 0) is 1.
        const double exponent = double(i) / 256.0 * power;
        for (int j = 0; j < 256; ++j) {
            const double v = std::clamp(std::pow(double(j) / 256.0, exponent), 0.0, 1.0);
            const auto byte = static_cast<std::uint8_t>(v * 255.0);
            row[4 * j] = row[4 * j + 1] = row[4 * j + 2] = byte;
            row[4 * j + 3] = 0;
        }
    }
    return true;
}

bool CSpecularTableTexture::Build(ISurface* surface, IGraphEngine& engine)
{
    Release();
    if (!surface)
        return false;
    // Stored before Fill can fail, so Release gives the reference back in that case too.
    m_surface = surface;
    if (!Fill(*surface, m_power))
        return false;
    m_texture = engine.CreateTexture();
    return m_texture && m_texture->Create(surface, false);
}

} // namespace graphengine

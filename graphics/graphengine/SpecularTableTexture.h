#pragma once

#include "foundation/graphics/GraphEngine.h"

class ISurface;

namespace graphengine {

// The 256 x 256 grey table the 3-D shading looks specular light up in:
// row i, column j holds (j / 256) ^ (i / 256 * power).
class CSpecularTableTexture {
public:
    CSpecularTableTexture() = default;
    CSpecularTableTexture(const CSpecularTableTexture&) = delete;
    CSpecularTableTexture& operator=(const CSpecularTableTexture&) = delete;
    virtual ~CSpecularTableTexture() { Release(); }

    // surface is a new 256 x 256 colour-only surface (the caller's
    // reference is taken over); false when it is missing or has no pixels.
    bool Build(ISurface* surface, IGraphEngine& engine);
    void Release();

    // Fills the table's pixels: bytes 0-2 the value, byte 3 zero.
    static bool Fill(ISurface& surface, float power);

    ITexture* GetTexture() const { return m_texture; }
    float GetPower() const { return m_power; }

private:
    ISurface* m_surface = nullptr;
    ITexture* m_texture = nullptr;
    float m_power = 32.0f;
};

} // namespace graphengine

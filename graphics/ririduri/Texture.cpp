/*
 * Holds a reference to a texture and a surface until destroyed, and records the texture's size
 * once; either may be null, and without a texture the size is 0 by 0.
 */
#include "graphics/ririduri/Texture.h"

namespace ririduri {

CTexture::CTexture(ITexture* texture, ISurface* surface, std::uint8_t option)
    : m_texture(texture), m_surface(surface), m_option(option)
{
    if (m_texture) {
        m_texture->AddRef();
        m_width = m_texture->GetWidth();
        m_height = m_texture->GetHeight();
    }
    if (m_surface)
        m_surface->AddRef();
}

CTexture::~CTexture()
{
    if (m_surface)
        m_surface->Release();
    if (m_texture)
        m_texture->Release();
    m_option = 0;
}

} // namespace ririduri

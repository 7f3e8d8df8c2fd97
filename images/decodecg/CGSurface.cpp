/*
 * Passes pixel, size and format queries on to one inner surface, and answers 0, null or false
 * while there is none. SetSurface keeps the caller's reference without adding one, and the
 * destructor gives it back.
 */
#include "images/decodecg/CGSurface.h"

namespace decodecg {

CCGSurface::~CCGSurface()
{
    if (m_surface)
        m_surface->Release();
}

void CCGSurface::SetSurface(ISurface* surface)
{
    // The old reference is dropped first, so the surface passed must bring a reference of its own
    // even if it is the one already held.
    if (m_surface)
        m_surface->Release();
    m_surface = surface;
}

std::uint8_t* CCGSurface::GetPixelAddress(int x, int y)
{
    return m_surface ? m_surface->GetPixelAddress(x, y) : nullptr;
}

std::uint8_t* CCGSurface::GetAlphaAddress(int x, int y)
{
    return m_surface ? m_surface->GetAlphaAddress(x, y) : nullptr;
}

int CCGSurface::GetWidth()
{
    return m_surface ? m_surface->GetWidth() : 0;
}

int CCGSurface::GetHeight()
{
    return m_surface ? m_surface->GetHeight() : 0;
}

int CCGSurface::GetBitsPerPixel()
{
    return m_surface ? m_surface->GetBitsPerPixel() : 0;
}

int CCGSurface::GetPitch()
{
    return m_surface ? m_surface->GetPitch() : 0;
}

int CCGSurface::GetAlphaPitch()
{
    return m_surface ? m_surface->GetAlphaPitch() : 0;
}

bool CCGSurface::HasColor()
{
    return m_surface && m_surface->HasColor();
}

bool CCGSurface::HasAlpha()
{
    return m_surface && m_surface->HasAlpha();
}

int CCGSurface::GetInfo(std::uint32_t)
{
    return 0;
}

} // namespace decodecg

#include "images/cgmanager/ThreadSurface.h"

#include "images/cgmanager/CGManager.h"

#include <utility>

namespace cgmanager {

CThreadSurface::CThreadSurface(CCGManager* manager, std::string name) : m_manager(manager), m_name(std::move(name))
{
}

CThreadSurface::~CThreadSurface()
{
    if (ICGSurface* surface = m_surface.load(std::memory_order_acquire))
        surface->Release();
}

bool CThreadSurface::Build()
{
    ICGSurface* surface = m_manager ? m_manager->GetCG(m_name.c_str()) : nullptr;
    if (!surface)
        return false;
    if (ICGSurface* previous = m_surface.exchange(surface, std::memory_order_acq_rel))
        previous->Release();
    return true;
}

std::uint8_t* CThreadSurface::GetPixelAddress(int x, int y)
{
    ICGSurface* s = m_surface.load(std::memory_order_acquire);
    return s ? s->GetPixelAddress(x, y) : nullptr;
}

std::uint8_t* CThreadSurface::GetAlphaAddress(int x, int y)
{
    ICGSurface* s = m_surface.load(std::memory_order_acquire);
    return s ? s->GetAlphaAddress(x, y) : nullptr;
}

int CThreadSurface::GetWidth()
{
    ICGSurface* s = m_surface.load(std::memory_order_acquire);
    return s ? s->GetWidth() : 0;
}

int CThreadSurface::GetHeight()
{
    ICGSurface* s = m_surface.load(std::memory_order_acquire);
    return s ? s->GetHeight() : 0;
}

int CThreadSurface::GetBitsPerPixel()
{
    ICGSurface* s = m_surface.load(std::memory_order_acquire);
    return s ? s->GetBitsPerPixel() : 0;
}

int CThreadSurface::GetPitch()
{
    ICGSurface* s = m_surface.load(std::memory_order_acquire);
    return s ? s->GetPitch() : 0;
}

int CThreadSurface::GetAlphaPitch()
{
    ICGSurface* s = m_surface.load(std::memory_order_acquire);
    return s ? s->GetAlphaPitch() : 0;
}

bool CThreadSurface::HasColor()
{
    ICGSurface* s = m_surface.load(std::memory_order_acquire);
    return s && s->HasColor();
}

bool CThreadSurface::HasAlpha()
{
    ICGSurface* s = m_surface.load(std::memory_order_acquire);
    return s && s->HasAlpha();
}

} // namespace cgmanager

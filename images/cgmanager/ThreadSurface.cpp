/*
 * Fetches a CG from the manager by name and publishes it as this surface's content; without a
 * manager or a CG, Build publishes nothing.
 */
#include "images/cgmanager/ThreadSurface.h"

#include "images/cgmanager/CGManager.h"

#include <utility>

namespace cgmanager {

CThreadSurface::CThreadSurface(CCGManager* manager, std::string name) : m_manager(manager), m_name(std::move(name))
{
}

bool CThreadSurface::Build()
{
    ICGSurface* surface = m_manager ? m_manager->GetCG(m_name.c_str()) : nullptr;
    if (!surface)
        return false;
    Publish(surface);
    return true;
}

} // namespace cgmanager

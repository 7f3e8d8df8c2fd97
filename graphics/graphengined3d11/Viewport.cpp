/*
 * Swaps a viewport into the device and puts the previous one back on Restore or destruction;
 * values given to Set reach the device at the next successful Apply.
 */
#include "graphics/graphengined3d11/GraphEngine.h"

namespace graphengined3d11 {

CViewport::~CViewport()
{
    Restore();
}

bool CViewport::Apply()
{
    platform::IGpuDevice* gpu = Gpu();
    // A second Apply before Restore would overwrite m_saved with this object's own viewport.
    if (m_applied || !gpu)
        return false;
    m_saved = gpu->GetViewport();
    gpu->SetViewport(m_viewport);
    m_applied = true;
    return true;
}

bool CViewport::Restore()
{
    if (m_applied) {
        if (platform::IGpuDevice* gpu = Gpu())
            gpu->SetViewport(m_saved);
        m_applied = false;
    }
    return true;
}

void CViewport::Set(int x, int y, int width, int height, float minDepth, float maxDepth)
{
    m_viewport = {float(x), float(y), float(width), float(height), minDepth, maxDepth};
}

} // namespace graphengined3d11

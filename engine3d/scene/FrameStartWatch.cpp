/*
 * Keeps at most one engine registration and turns its frame starts into a flag that TakeStarted
 * reads and clears.
 */
#include "engine3d/scene/FrameStartWatch.h"

namespace sealengine {

bool CFrameStartWatch::Watch(IGraphEngine& engine)
{
    Stop();
    if (!engine.AddPlugin(this))
        return false;
    m_engine = &engine;
    return true;
}

void CFrameStartWatch::Stop()
{
    if (m_engine)
        m_engine->RemovePlugin(this);
    m_engine = nullptr;
    // The first TakeStarted after a new Watch thus answers true.
    m_started = true;
}

bool CFrameStartWatch::TakeStarted()
{
    const bool started = m_started || !m_engine;
    m_started = false;
    return started;
}

} // namespace sealengine

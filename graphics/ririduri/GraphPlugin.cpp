/*
 * Ties the sprite engine's drawing to the graph engine's frame, and owns one graph engine
 * reference from Register until Unregister. Once detached from its owner it draws nothing and
 * reports success.
 */
#include "graphics/ririduri/GraphPlugin.h"

#include "graphics/ririduri/SpriteEngine.h"

namespace ririduri {

CGraphPlugin::~CGraphPlugin()
{
    ReleaseResources();
}

bool CGraphPlugin::Draw()
{
    return m_owner ? m_owner->DrawView() : true;
}

void CGraphPlugin::ReleaseResources()
{
    // Cleared first, so the view's vertex buffers go while the graph engine is still held.
    if (m_owner && m_owner->GetSceneView())
        m_owner->GetSceneView()->Clear();
    Unregister();
}

bool CGraphPlugin::Register(IGraphEngine* engine)
{
    Unregister();
    // The reference is kept even when registering fails; the next Unregister releases it.
    m_engine = engine;
    if (!m_engine)
        return false;
    if (!m_engine->CreateIfNeeded() || !m_engine->AddPlugin(this))
        return false;
    m_registered = true;
    return true;
}

void CGraphPlugin::Unregister()
{
    // Must precede Release, which may drop the last reference to the engine.
    if (m_engine && m_registered)
        m_engine->RemovePlugin(this);
    m_registered = false;
    if (m_engine)
        m_engine->Release();
    m_engine = nullptr;
}

} // namespace ririduri

/*
 * Makes the graph engine once, on the first Create, keeps the creator's reference and hands each
 * caller one more; params are ignored while an engine is held.
 */
#include "host/mainwindow/GraphEngineFactory.h"

#include "graphics/graphengined3d11/GraphEngine.h"

namespace mainwindow {

CGraphEngineFactory::CGraphEngineFactory()
    : CGraphEngineFactory([](const SParams& p) {
          return graphengined3d11::CreateGraphEngine(p.viewSize, p.outputSize, p.window, p.instance, p.options,
                                                     p.debugMode);
      })
{
}

CGraphEngineFactory::CGraphEngineFactory(Creator creator) : m_creator(std::move(creator)) {}

CGraphEngineFactory::~CGraphEngineFactory()
{
    Release();
}

IGraphEngine* CGraphEngineFactory::Create(const SParams& params)
{
    if (!m_engine)
        m_engine = m_creator(params);
    if (m_engine)
        m_engine->AddRef();
    return m_engine;
}

void CGraphEngineFactory::Release()
{
    if (!m_engine)
        return;
    IGraphEngine* engine = m_engine;
    // Cleared first, so that Get returns null and a nested Release does nothing while the plug-ins
    // let go.
    m_engine = nullptr;
    engine->ReleasePluginResources();
    engine->Release();
}

} // namespace mainwindow

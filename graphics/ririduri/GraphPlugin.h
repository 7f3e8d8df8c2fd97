#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/GraphEngine.h"

namespace ririduri {

class CSpriteEngine;

// The sprite engine's part in the graph engine's frame. Holds the graph
// engine (counted) while registered with it.
class CGraphPlugin final : public IGraphPlugin, public common::SuicideRefCounter<common::detail::EmptyClass> {
public:
    explicit CGraphPlugin(CSpriteEngine* owner) : m_owner(owner) {}

    bool Prepare() override { return true; }
    bool Draw() override;
    // Clears the scene view (and with it the transition) and leaves the
    // graph engine.
    void ReleaseResources() override;
    bool WantsToDraw() override { return true; }

    // Keeps the engine (taking over the caller's reference) and registers
    // with it; false when it is already registered or refuses.
    bool Register(IGraphEngine* engine);
    IGraphEngine* GetGraphEngine() const { return m_engine; }
    // The engine is going away before this plug-in.
    void Detach() { m_owner = nullptr; }

private:
    ~CGraphPlugin() override;
    void Unregister();

    CSpriteEngine* m_owner;
    IGraphEngine* m_engine = nullptr;
    bool m_registered = false;
};

} // namespace ririduri

#pragma once

#include "engine3d/core/vuza/LayerScene.h"
#include "foundation/common/RefCounter.h"
#include "foundation/graphics/DrawD3DPlugin.h"

namespace sealengine {

// A 3-D layer as the parts engine draws it: the plug-in that a 3-D layer
// part's sprite builds and draws each frame, owning the layer's scene.
// Counted: the application object's table and the sprite that shows it
// each hold a reference.
class CPlugin final : public common::SuicideRefCounter<IDrawD3DPlugin> {
public:
    CPlugin(ITimer* timer, IGraphEngine* graphEngine, CModelResourceManager* resources,
            thread::CWorkerThreadManager* worker)
        : m_scene(timer, graphEngine, resources, worker)
    {
    }

    // The view is built only while the layer draws.
    bool Build() override { return m_scene.GetDrawMode() <= 0 || m_scene.BuildView(); }
    bool Draw() override { return m_scene.Draw(); }

    CLayerScene& GetScene() { return m_scene; }
    // -1 while unbound.
    int GetPartNumber() const { return m_partNumber; }
    void SetPartNumber(int number) { m_partNumber = number; }

private:
    ~CPlugin() override = default;

    int m_partNumber = -1;
    CLayerScene m_scene;
};

} // namespace sealengine

#pragma once

#include "engine3d/core/zudodo/ZudodoModelEngine.h"
#include "foundation/common/CountedRef.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/graphics/LayerPluginEngine.h"
#include "foundation/thread/WorkerThreadManager.h"

#include <deque>
#include <memory>
#include <string>

class IComponentSupplier;
class IDrawD3DPluginManager;
class ITimer;

namespace sealengine {

class CInstance;
class CLayerScene;
class CModelResourceManager;
class CParticleEffect;
class CParticleEffectObject;
class CPlugin;
class CPolyData;

// The program's one 3-D engine: its table of layers, its loader and the
// worker that loads for them. It steps the layers as a model of the model
// engine, takes part in the graph engine's frames while a layer draws, and
// hands the parts engine the plug-ins of its layers. Layers are numbered
// by their slot; a deleted layer's number goes to the next one made.
// Main thread.
class CApp final : public IGraphPlugin, public IZudodoModel, public ILayerPluginEngine {
public:
    // The supplier is borrowed. Registers as the parts' 3-D engine.
    explicit CApp(IComponentSupplier* supplier);
    ~CApp();
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // The first layer brings the graph engine, the loader, the worker, the
    // model engine and the plug-in manager. -1 when a service is missing.
    int CreateLayer();
    // True for a slot already empty; false outside the table.
    bool DeleteLayer(int layer);
    bool BindLayer(int layer, int partNumber);
    bool UnbindLayer(int layer);
    // Mode 0 or below takes every layer out of the parts; a mode above 0
    // makes this a graph plug-in and, coming from 0, puts every layer
    // back. False, reported, when there is no device to draw with.
    bool SetDrawMode(int layer, int mode);
    bool SaveLayerState(int layer, fileimage::CFileImageMaker& maker);
    bool LoadLayerState(int layer, fileimage::CFileImageAnalyser& reader);

    // The layer's scene; null for a number outside the table or an empty
    // slot.
    CLayerScene* GetScene(int layer) const;
    int GetLayerSlotCount() const { return static_cast<int>(m_layers.size()); }
    // Null before the first layer.
    CModelResourceManager* GetResourceManager() const { return m_resources.get(); }
    // The instance of the layer's table at the number; empty for a bad
    // layer, a number outside the table or an empty entry.
    std::shared_ptr<CInstance> GetInstance(int layer, int number) const;
    // Whether the file a resource of the kind takes for the name is there:
    // the model file for models, the name itself for light blocks, the
    // effect file for effects; false for other kinds and before the first
    // layer.
    bool ExistsResource(const std::string& name, int kind) const;
    // The particle effect the instance shows; empty for a bad address, an
    // instance of another kind and while its effect loads.
    std::shared_ptr<CParticleEffect> GetInstanceEffect(int layer, int instance) const;
    // The model of an effect's polygon object, folder-relative in the
    // effect's folder; empty for other objects and before the first layer.
    common::CCountedRef<CPolyData> GetEffectObjectModel(const CParticleEffect& effect,
                                                        const CParticleEffectObject& object) const;
    // The model's motion entries: their count (0 without a model) and the
    // name of one ("" without a model or for an index outside).
    int GetEffectObjectMotionCount(const CParticleEffect& effect, const CParticleEffectObject& object) const;
    std::string GetEffectObjectMotionName(const CParticleEffect& effect, const CParticleEffectObject& object,
                                          int index) const;
    // Copies the object of the source instance's effect with the id over
    // the object at the index of the destination's, named apart from the
    // destination's other objects, then its picture or model folder
    // between the effects' folders when these differ. False, with nothing
    // changed, for a bad address and for a folder or file name that would
    // leave the 3-D loose-file folder; false after the object was copied
    // when its picture is missing or a file does not copy.
    bool CopyEffectObject(int layer, int destination, int object, int source, std::int32_t sourceId);
    // The worker every layer's loads run on.
    thread::CWorkerThreadManager& GetWorker() { return m_worker; }

    // IZudodoModel: every layer's model build, then the caches' sweep.
    bool Update() override;

    // IGraphPlugin: the layers draw through their own plug-ins.
    bool Prepare() override { return true; }
    bool Draw() override { return true; }
    // The device goes: the layers and this object let the graph engine go.
    void ReleaseResources() override;
    bool WantsToDraw() override { return false; }

    // ILayerPluginEngine.
    int CreatePlugin() override { return CreateLayer(); }
    bool BindPlugin(int index, int partNumber) override { return BindLayer(index, partNumber); }
    bool UnbindPlugin(int index) override { return UnbindLayer(index); }
    bool ReleasePlugin(int index) override { return DeleteLayer(index); }
    bool SavePluginLayerState(int index, fileimage::CFileImageMaker& maker) override
    {
        return SaveLayerState(index, maker);
    }
    bool LoadPluginLayerState(int index, fileimage::CFileImageAnalyser& reader) override
    {
        return LoadLayerState(index, reader);
    }

private:
    CPlugin* GetPlugin(int layer) const;
    bool CreateResourceManager();
    bool RegisterGraphPlugin();
    // Every layer into or out of the parts under its part number.
    void AttachAll(bool attach);

    IComponentSupplier* m_supplier;
    common::CInterfacePtr<IGraphEngine> m_graphEngine;
    bool m_isGraphPlugin = false;
    std::unique_ptr<CModelResourceManager> m_resources;
    IZudodoModelEngine* m_modelEngine = nullptr;
    // Slot n holds layer n; the table never shrinks.
    std::deque<common::CInterfacePtr<CPlugin>> m_layers;
    // Held for the object's life and never released: the parts engine that
    // owns it goes first, and its count never frees it anyway.
    IDrawD3DPluginManager* m_pluginManager = nullptr;
    // Last, so that it is joined before anything its jobs use goes.
    thread::CWorkerThreadManager m_worker;
};

} // namespace sealengine

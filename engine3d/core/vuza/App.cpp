/*
 * Brings up the 3-D engine's services when a layer is first asked for, keeps the layers in a slot
 * table and moves their plug-ins in and out of the parts. CreateLayer has to succeed before the
 * other layer calls find anything, and GetPlugin is the lookup that GetScene and GetInstance build
 * on. BindLayer gives a plug-in its part number, which SetDrawMode later uses through AttachAll.
 * ReleaseResources drops the graph engine but keeps the layers, and the next CreateLayer fetches
 * that engine again.
 */
#include "engine3d/core/vuza/App.h"

#include "data/obkfactory/OBKFactory.h"
#include "data/obkfactory/OBKInterface.h"
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/core/vuza/LayerTexts.h"
#include "engine3d/core/vuza/Plugin.h"
#include "engine3d/scene/Instance.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/filesystem/FilePath.h"
#include "foundation/graphics/DrawD3DPluginManager.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/DecodeCGInterface.h"

namespace sealengine {

namespace {

constexpr int k3DArchiveId = 8;
constexpr char k3DArchiveName[] = "3D.obk";

} // namespace

CApp::CApp(IComponentSupplier* supplier) : m_supplier(supplier)
{
    SetLayerPluginEngine(this);
}

CApp::~CApp()
{
    // Another engine may have registered itself since, and its entry must stay.
    if (GetLayerPluginEngine() == this)
        SetLayerPluginEngine(nullptr);
    // The order matters: jobs may still use the scenes and the loader, so the worker is cleared
    // first. The plug-ins hold a plain pointer to the loader, so the layers go before it.
    m_worker.Clear();
    m_layers.clear();
    if (m_modelEngine)
        m_modelEngine->RemoveModel(this);
    m_resources.reset();
    // The graph engine must not call a plug-in that is gone.
    if (IGraphEngine* engine = m_graphEngine.Get(); engine && m_isGraphPlugin)
        engine->RemovePlugin(this);
    m_graphEngine.Release();
}

int CApp::CreateLayer()
{
    IMainSystem* mainSystem = m_supplier ? m_supplier->GetMainSystem() : nullptr;
    if (!mainSystem)
        return -1;
    // Each service stays in its member once obtained, so a call that fails halfway leaves the
    // earlier ones in place and the next call carries on from there.
    if (!m_graphEngine.IsSet()) {
        // The main system answers with a reference of ours.
        auto* engine = static_cast<IGraphEngine*>(mainSystem->QueryInterface(IID_IGraphEngine));
        if (!engine)
            return -1;
        m_graphEngine.Reset(engine);
    }
    if (!m_resources && !CreateResourceManager())
        return -1;
    if (!m_worker.IsRunning() && !m_worker.Start())
        return -1;
    if (!m_modelEngine) {
        m_modelEngine = static_cast<IZudodoModelEngine*>(m_supplier->QueryInterface(IID_IZudodoModelEngine));
        if (!m_modelEngine)
            return -1;
        // Runs once per object, since m_modelEngine stays set afterwards; a second entry would
        // step the layers twice.
        m_modelEngine->AddModel(this);
    }
    if (!m_pluginManager) {
        m_pluginManager = static_cast<IDrawD3DPluginManager*>(m_supplier->QueryInterface(IID_IDrawD3DPluginManager));
        if (!m_pluginManager)
            return -1;
    }
    auto* timer = static_cast<ITimer*>(mainSystem->QueryInterface(IID_ITimer));
    if (!timer)
        return -1;
    CPlugin* layer = new CPlugin(timer, m_graphEngine.Get(), m_resources.get(), &m_worker);
    // The lowest empty slot is used first. With slots 0 to 2 and slot 1 empty the new layer is 1;
    // with none empty the table grows to four and the result is 4 - 1 = 3.
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (!m_layers[i].IsSet()) {
            m_layers[i].Reset(layer);
            return static_cast<int>(i);
        }
    }
    m_layers.emplace_back().Reset(layer);
    return static_cast<int>(m_layers.size()) - 1;
}

bool CApp::CreateResourceManager()
{
    IMainSystem* mainSystem = m_supplier->GetMainSystem();
    auto* debugMode = static_cast<IDebugMode*>(mainSystem->QueryInterface(IID_IDebugMode));
    common::CInterfacePtr<ISurfaceFactory> factory = common::CInterfacePtr<ISurfaceFactory>::Attach(GetSurfaceFactory());
    if (!factory.IsSet())
        return false;
    auto* decoder = static_cast<IDecodeCG*>(m_supplier->QueryInterface(IID_IDecodeCG));
    if (!decoder)
        return false;
    IGraph* graph = graph::GetGraph();
    if (!graph || !m_supplier->QueryInterface(IID_IZudodoModelEngine)) {
        // No manager exists yet to take the decoder, so this exit gives its reference back by
        // hand.
        decoder->Release();
        return false;
    }
    filesystem::CFilePath folder;
    folder.SetDebugFirstFolder();
    folder.Append("3D");
    // A game without 3-D archive runs on loose files alone.
    IOBKFile* archive = OpenGameFolderArchive(k3DArchiveId, k3DArchiveName);
    // A missing archive and one without entries are treated alike: the user is told, and the
    // manager is built with a null archive.
    if (!archive || archive->GetCount() == 0) {
        usernotice::Error(layertexts::kArchiveOpenFailed);
        archive = nullptr;
    }
    auto manager = std::make_unique<CModelResourceManager>(archive, factory.Get(), graph, decoder,
                                                           debugMode && debugMode->IsDebugMode());
    // On failure the local manager is destroyed and m_resources stays empty, so the next
    // CreateLayer tries again from the start.
    if (!manager->Initialize(folder.Get()))
        return false;
    m_resources = std::move(manager);
    return true;
}

CPlugin* CApp::GetPlugin(int layer) const
{
    if (layer < 0 || static_cast<std::size_t>(layer) >= m_layers.size())
        return nullptr;
    // Null for an empty slot too, so a caller that must tell that from a bad number has to check
    // the range itself, as DeleteLayer does.
    return m_layers[static_cast<std::size_t>(layer)].Get();
}

CLayerScene* CApp::GetScene(int layer) const
{
    CPlugin* plugin = GetPlugin(layer);
    return plugin ? &plugin->GetScene() : nullptr;
}

std::shared_ptr<CInstance> CApp::GetInstance(int layer, int number) const
{
    CLayerScene* scene = GetScene(layer);
    return scene ? scene->GetInstances().Get(number) : std::shared_ptr<CInstance>();
}

bool CApp::ExistsResource(const std::string& name, int kind) const
{
    if (!m_resources)
        return false;
    switch (kind) {
    case CInstance::kPolygonModel:
    case CInstance::kMotionModel:
    case CInstance::kPolygonModelApart:
    case CInstance::kMotionModelApart: return m_resources->Exists(GetPolygonFilePath(name));
    case CInstance::kLightParams: return m_resources->Exists(name);
    case CInstance::kParticleEffect: return m_resources->Exists(GetEffectFilePath(name));
    default: return false;
    }
}

bool CApp::DeleteLayer(int layer)
{
    if (layer < 0 || static_cast<std::size_t>(layer) >= m_layers.size())
        return false;
    CPlugin* plugin = GetPlugin(layer);
    if (!plugin)
        return true;
    // One call goes by part number, the other by the plug-in itself. Both come before the slot
    // lets go of its reference, while the pointer is still good.
    if (IDrawD3DPluginManager* manager = m_pluginManager) {
        manager->RemovePlugin(plugin->GetPartNumber());
        manager->DetachPluginEverywhere(plugin);
    }
    // The slot is emptied, not erased, so other layers keep their numbers: after deleting layer 1,
    // layer 2 is still 2.
    m_layers[static_cast<std::size_t>(layer)].Release();
    return true;
}

bool CApp::BindLayer(int layer, int partNumber)
{
    CPlugin* plugin = GetPlugin(layer);
    if (!plugin)
        return false;
    if (IDrawD3DPluginManager* manager = m_pluginManager) {
        // The plug-in still carries its former part number here. Once SetPartNumber has run, that
        // number is lost and the old place could no longer be cleared.
        manager->RemovePlugin(plugin->GetPartNumber());
        manager->AddPlugin(partNumber, plugin);
    }
    // Kept even when the part refused it: a later switch of draw mode
    // offers it again.
    plugin->SetPartNumber(partNumber);
    return true;
}

bool CApp::UnbindLayer(int layer)
{
    CPlugin* plugin = GetPlugin(layer);
    if (!plugin)
        return false;
    // The part number stays in the plug-in, so a later AttachAll(true) adds it under that number
    // again.
    if (IDrawD3DPluginManager* manager = m_pluginManager)
        manager->RemovePlugin(plugin->GetPartNumber());
    return true;
}

bool CApp::SetDrawMode(int layer, int mode)
{
    CPlugin* plugin = GetPlugin(layer);
    if (!plugin)
        return false;
    // Read before the mode changes, because the switch below depends on where the layer came from.
    const int previous = plugin->GetScene().GetDrawMode();
    if (mode <= 0) {
        plugin->GetScene().SetDrawMode(mode);
        AttachAll(false);
        return true;
    }
    // Registration comes before the mode is set, so without a device the scene keeps its previous
    // mode.
    if (!RegisterGraphPlugin())
        return ReportError(layertexts::kDrawModeSwitchFailed);
    if (!plugin->GetScene().SetDrawMode(mode))
        return ReportError(layertexts::kDrawModeSwitchFailed);
    // Going from 0 to 1 adds every layer; going from 1 to 2 adds nothing, as this layer was
    // already drawing.
    if (previous <= 0)
        AttachAll(true);
    return true;
}

void CApp::AttachAll(bool attach)
{
    IDrawD3DPluginManager* manager = m_pluginManager;
    if (!manager)
        return;
    for (const auto& slot : m_layers) {
        CPlugin* plugin = slot.Get();
        // Deleted layers leave empty slots behind, which have no part to join or leave.
        if (!plugin)
            continue;
        if (attach)
            manager->AddPlugin(plugin->GetPartNumber(), plugin);
        else
            manager->RemovePlugin(plugin->GetPartNumber());
    }
}

bool CApp::RegisterGraphPlugin()
{
    IGraphEngine* engine = m_graphEngine.Get();
    if (!engine || !engine->CreateIfNeeded())
        return false;
    engine->AddPlugin(this);
    // Tells the destructor and ReleaseResources that there is an entry in the graph engine to take
    // back.
    m_isGraphPlugin = true;
    return true;
}

bool CApp::SaveLayerState(int layer, fileimage::CFileImageMaker& maker)
{
    CLayerScene* scene = GetScene(layer);
    if (!scene)
        return false;
    scene->Save(maker);
    return true;
}

bool CApp::LoadLayerState(int layer, fileimage::CFileImageAnalyser& reader)
{
    CLayerScene* scene = GetScene(layer);
    return scene && scene->Load(reader);
}

bool CApp::Update()
{
    for (const auto& slot : m_layers) {
        if (CPlugin* plugin = slot.Get())
            plugin->GetScene().BuildModel();
    }
    if (m_resources)
        m_resources->SweepCaches();
    return true;
}

void CApp::ReleaseResources()
{
    // The scenes let go of their device objects while this object still holds the graph engine.
    for (const auto& slot : m_layers) {
        if (CPlugin* plugin = slot.Get())
            plugin->GetScene().ReleaseDevice();
    }
    if (IGraphEngine* engine = m_graphEngine.Get(); engine && m_isGraphPlugin)
        engine->RemovePlugin(this);
    // Without this, the destructor would try to remove the plug-in from an engine fetched later,
    // to which it was never added.
    m_isGraphPlugin = false;
    m_graphEngine.Release();
}

} // namespace sealengine

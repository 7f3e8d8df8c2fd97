#include "foundation/common/InterfaceIds.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/host/MainSystem.h"
#include "parts/core/ComponentList3DLayers.h"
#include "parts/core/DrawD3DPluginManager.h"
#include "parts/core/GUIEngineService.h"
#include "parts/core/GUIScene.h"
#include "parts/core/PartsStateEnvelope.h"

namespace partsengine {

namespace {

using EList = CGUIMessageList::EList;

// The graphics resources the replaced parts held and nothing holds any
// longer go at once, not at some later collection.
void CollectUnusedGraphics()
{
    if (IGraphEngine* graphics = host::QueryMainSystem<IGraphEngine>(IID_IGraphEngine)) {
        graphics->CollectUnusedResources();
        graphics->Release();
    }
}

} // namespace

bool CGUIScene::Save(fileimage::CFileImageMaker& maker, bool savableOnly) const
{
    if (!GetStackConst().Save(maker, savableOnly))
        return false;
    GetMessagesConst().Save(EList::Queue, maker);
    GetMessagesConst().Save(EList::Pending, maker);
    if (const IActivityRegistry* activities = GetActivities())
        return activities->Save(maker);
    // No activity service: an empty registry.
    maker.WriteInt32(0);
    return true;
}

bool CGUIScene::ReadContents(SContents& contents, int version, fileimage::CFileImageAnalyser& reader)
{
    if (!contents.stack.Load(version, reader))
        return RefusePartsImage("its layers and parts cannot be read");
    // What the parts raised while they were read is no message of the image.
    contents.messages.Clear(EList::Queue);
    contents.messages.Clear(EList::Pending);
    if (!contents.messages.Load(EList::Queue, reader) ||
        (version > 5 && !contents.messages.Load(EList::Pending, reader)))
        return RefusePartsImage("its message lists cannot be read");
    return true;
}

bool CGUIScene::ReadActivities(int version, fileimage::CFileImageAnalyser& reader)
{
    if (IActivityRegistry* activities = GetActivities())
        return activities->Load(version, reader, this);
    // Without an activity service an image that holds activities cannot be
    // restored whole.
    std::int32_t count = 0;
    return reader.ReadInt32(count) && count <= 0;
}

void CGUIScene::Discard(std::unique_ptr<SContents> contents, CDrawD3DPluginManager* plugins)
{
    // 3-D layer parts let their plug-ins go by part number: the numbers must
    // reach these parts, not those of the scene that stays.
    CComponentList3DLayers layers(contents->stack.GetList());
    if (plugins)
        plugins->SetScene(&layers);
    contents->stack.Clear();
    contents.reset();
}

bool CGUIScene::Load(int version, fileimage::CFileImageAnalyser& reader, CDrawD3DPluginManager* plugins,
                     const std::function<bool()>& then)
{
    I3DLayerScene* addressed = plugins ? plugins->GetScene() : nullptr;
    auto fresh = std::make_unique<SContents>(m_factory, m_activityService);
    CComponentList3DLayers freshLayers(fresh->stack.GetList());
    if (plugins)
        plugins->SetScene(&freshLayers);
    bool read = ReadContents(*fresh, version, reader);
    if (read) {
        // The restore makes, links and deletes the parts being loaded: they
        // are the scene's while it runs, and go again when anything fails.
        m_contents.swap(fresh);
        read = (ReadActivities(version, reader) || RefusePartsImage("its activities cannot be restored")) &&
               (!then || then());
        if (!read)
            m_contents.swap(fresh);
    }
    Discard(std::move(fresh), plugins);
    if (plugins)
        plugins->SetScene(addressed);
    if (read)
        CollectUnusedGraphics();
    return read;
}

} // namespace partsengine

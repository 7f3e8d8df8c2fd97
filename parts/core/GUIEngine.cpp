/*
 * Holds the one global engine object, which joins a main scene, a system scene, optional services
 * and a table of named motions. CreatePartsEngine builds it and InitPartsEngine must follow, since
 * the services and motions are only set up there. Init also registers a finalizer with the main
 * system, whose Release empties the scenes while the engine object lives on. UpdateParts runs both
 * scenes between the start and end of a draw list refill. Most of the remaining methods look up a
 * part, layer or message of the main scene and fall back to a neutral value when there is none.
 */
#include "parts/core/GUIEngine.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "images/cgmanager/CGManager.h"
#include "parts/core/FrameServices.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIMessage.h"
#include "parts/core/PartsDebugMode.h"
#include "parts/core/PartsTexts.h"
#include "parts/core/Projection.h"
#include "parts/core/ViewMetrics.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SpriteSurface.h"
#include "graphics/ririduri/Sprite.h"

#include <algorithm>
#include <cmath>

namespace partsengine {

namespace detail {

CGUIEngine* g_engine = nullptr;

} // namespace detail

// The pointer is cleared before the reset, so a second or nested Release does nothing.
int CGUIEngine::CFinalizer::Release()
{
    if (CGUIEngine* engine = m_engine) {
        m_engine = nullptr;
        engine->Reset();
        WriteDebugLogLine("partsengine: finalised");
    }
    return 0;
}

// A kind without a creator leaves its slot empty, which is why Init and IsPartsEngineBusy test
// each service before using it.
CGUIEngine::Services CGUIEngine::MakeServices(CLLPartsFactory& factory)
{
    Services services;
    for (int kind = 0; kind < kGUIEngineServiceKinds; ++kind) {
        if (GUIEngineServiceCreator creator = FindGUIEngineServiceCreator(static_cast<EGUIEngineService>(kind)))
            services[kind] = creator(factory);
    }
    return services;
}

std::unique_ptr<CGUIScene> CGUIEngine::MakeScene()
{
    return std::make_unique<CGUIScene>(&m_factory, GetService(EGUIEngineService::Activity));
}

// Both scenes are handed the activity service, so the services must be built before them. The
// order in which the class declares its members decides that, not the order of this list.
CGUIEngine::CGUIEngine()
    : m_services(MakeServices(m_factory)), m_mainScene(&m_factory, GetService(EGUIEngineService::Activity)),
      m_systemScene(MakeScene()), m_scriptNumbers(1, 999999998)
{
    m_pluginManager.SetScene(&m_mainLayers);
}

// One busy source is enough: the image manager, if there is one, the construction maker or any
// service that exists.
bool CGUIEngine::IsPartsEngineBusy()
{
    cgmanager::CCGManager* cgs = GetCGManager();
    if ((cgs && cgs->IsBusy()) || m_constructionMaker.IsBusy())
        return true;
    for (const auto& service : m_services) {
        if (service && service->IsBusy())
            return true;
    }
    return false;
}

CGUIEngine::~CGUIEngine()
{
    // Parts that go now may release plug-ins whose engine calls back.
    m_pluginManager.SetScene(nullptr);
    m_finalizer.Forget();
    // Dropped here rather than with the other members, so the system scene goes while the rest of
    // the engine still stands.
    m_systemScene.reset();
}

// Everything that can fail comes before the finalizer is registered, so a failed Init leaves no
// callback behind and m_initialised unset.
bool CGUIEngine::Init()
{
    // Without a sound engine the parts are silent, which is no failure.
    CSoundManager::SetChannelSetOptions();
    // In kind order: the Flat engine, then the activity engine.
    static constexpr const char* kServiceFailed[kGUIEngineServiceKinds] = {texts::kFlatEngineFailed,
                                                                           texts::kActivityEngineFailed};
    for (int kind = 0; kind < kGUIEngineServiceKinds; ++kind) {
        if (m_services[kind] && !m_services[kind]->Initialize())
            return usernotice::Error(kServiceFailed[kind]);
    }
    if (!LoadPartsMotions(m_motions))
        return usernotice::Error(texts::kMotionsFailed);
    if (!host::GetMainSystem())
        return false;
    auto* callbacks = host::QueryMainSystem<ISetCallback>(IID_ISetCallback);
    if (!callbacks)
        return false;
    callbacks->Add(&m_finalizer);
    // Optional, unlike the callback interface: without it the engine runs with debug mode off.
    auto* debugMode = host::QueryMainSystem<IDebugMode>(IID_IDebugMode);
    m_debugMode = debugMode && debugMode->IsDebugMode();
    SetPartsDebugMode(m_debugMode);
    // The stack constructor makes a base layer without naming its parts, whereas InsertController
    // names those of stacked layers, so the base ones are named here.
    for (CGUIScene* scene : {&m_mainScene, m_systemScene.get()}) {
        if (CGUIController* base = scene->GetStack().GetBaseController())
            base->NameLayerParts();
    }
    m_initialised = true;
    return true;
}

// The main scene is a member and is emptied in place, which leaves it without a base layer; the
// system scene is replaced by a new one. Plug-in resources and draw plug-ins are released last,
// after the parts have gone.
void CGUIEngine::Reset()
{
    m_mainScene.GetStack().Clear();
    m_mainScene.GetMessages().Clear(CGUIMessageList::EList::Queue);
    m_mainScene.GetMessages().Clear(CGUIMessageList::EList::Pending);
    m_systemScene = MakeScene();
    if (ririduri::CSpriteEngine* sprites = ririduri::GetSpriteEngine()) {
        if (ririduri::CGraphPlugin* plugin = sprites->GetGraphPlugin())
            plugin->ReleaseResources();
    }
    if (ririduri::CDrawSpriteList* list = ririduri::GetCurrentDrawList())
        list->ReleaseDrawPlugins();
}

void CGUIEngine::UpdateParts(int t0, int t1, bool messageWindowShown, float effect1, float effect2)
{
    // Named so that it lives until the function returns and spans both scene updates; a nameless
    // temporary would be destroyed at once.
    const CFrameServices services;
    // The sprites of the last frame that are listed again keep the list's
    // references to them.
    ririduri::CDrawSpriteList* list = ririduri::GetCurrentDrawList();
    if (list)
        list->Refill();
    m_systemScene->Update(t0, t1, messageWindowShown, effect1, effect2);
    m_mainScene.Update(t0, t1, messageWindowShown, effect1, effect2);
    // The current list is asked for again because it may have changed during the updates. The
    // refill is ended only on the list that began it, and only if that one is still current.
    if (list && list == ririduri::GetCurrentDrawList())
        list->EndRefill();
}

int CGUIEngine::IndexOfController(int rootNumber) const
{
    return m_mainScene.GetStackConst().IndexOfController(rootNumber);
}

// A negative index means the current layer and one past the end the top: with three layers, 7
// becomes 2. An empty stack gives -1, and no layer is created for the question.
int CGUIEngine::GetControllerNumber(int index) const
{
    const CGUIControllerStack& stack = m_mainScene.GetStackConst();
    const int count = stack.GetControllerCount();
    if (count == 0)
        return -1;
    if (index < 0)
        index = stack.IndexOfCurrent();
    index = std::min(index, count - 1);
    return stack.GetController(index)->GetRootNumber();
}

// The state returned is the number of the clicked part in the current layer. An empty stack gets a
// layer first.
int CGUIEngine::GetCurrentControllerState()
{
    CGUIController* controller = m_mainScene.GetStack().GetCurrentController();
    return controller ? controller->GetInputController().GetClickedPartNumber() : 0;
}

bool CGUIEngine::RemoveController(int rootNumber, std::vector<int>& userValues)
{
    std::vector<int> values;
    m_mainScene.GetStack().RemoveController(values, rootNumber);
    // The result tells whether any user values were collected. Without them the caller's vector
    // keeps its old contents.
    if (values.empty())
        return false;
    userValues = std::move(values);
    return true;
}

// A motion name that is not in the table leaves the part's model unchanged.
void CGUIEngine::ApplyPartsMotion(int number, const std::string& name, int time, float fps)
{
    CGUIComponent* part = m_mainScene.GetComponent(number);
    const auto it = m_motions.find(name);
    if (part && it != m_motions.end())
        it->second.Apply(time, fps, &part->EditModel());
}

// The first frame plus the number of stored frames: a start of 10 with 5 frames gives 15. An
// unknown name gives 0.
int CGUIEngine::GetPartsMotionEndFrame(const std::string& name) const
{
    const auto it = m_motions.find(name);
    return it == m_motions.end() ? 0 : it->second.GetFirstFrame() + int(it->second.GetFrames().size());
}

CGUIComponent* CGUIEngine::GetMainScenePart(int number)
{
    return m_mainScene.GetComponent(number);
}

void CGUIEngine::SetPartUserValue(int number, int value)
{
    if (CGUIComponent* part = m_mainScene.GetComponent(number))
        part->EditModel().userValue = value;
}

CGUIComponent* CGUIEngine::FindSystemScenePart(int number) const
{
    return m_systemScene->GetStackConst().GetListConst().FindComponent(number);
}

// The new scene is built before the old one is destroyed. Pointers that FindSystemScenePart gave
// out earlier are stale afterwards.
void CGUIEngine::ResetSystemScene()
{
    m_systemScene = MakeScene();
    if (CGUIController* base = m_systemScene->GetStack().GetBaseController())
        base->NameLayerParts();
}

void CGUIEngine::ReleasePartsId(int id)
{
    // Ids below 1 are ignored and never reach the allocator.
    if (id >= 1)
        m_scriptNumbers.Free(id);
}

// Note the argument order, y before x. All four stay 0 when the part does not exist or none of its
// surfaces has a sprite.
void CGUIEngine::GetPartBoundingRect(int number, int& minY, int& maxY, int& minX, int& maxX, int state) const
{
    minY = maxY = minX = maxX = 0;
    CGUIComponent* part = m_mainScene.GetStackConst().GetListConst().FindComponent(number);
    if (!part)
        return;
    std::vector<CSpriteSurface*> sprites;
    part->CollectSprites(sprites, state);
    // The first corner sets the box instead of widening it. Starting from the zeros above would
    // stretch a part lying at x 100 to 200 back to 0.
    bool first = true;
    const auto truncate = [](float v) {
        // Converting a float outside the int range is undefined, so such values are clamped: -5e9
        // gives INT32_MIN. The negated comparison also catches NaN, which becomes 0. Other values
        // are cut towards zero, so -3.7 gives -3.
        if (!(std::fabs(v) < 2147483520.0f))
            return std::isnan(v) ? 0 : (v < 0 ? INT32_MIN : INT32_MAX);
        return int(v);
    };
    for (const CSpriteSurface* surface : sprites) {
        const ririduri::CSprite* sprite = surface->GetSprite();
        if (!sprite)
            continue;
        for (const ririduri::SCorner& corner : sprite->projected) {
            const int x = truncate(corner.x);
            const int y = truncate(corner.y);
            if (first) {
                minX = maxX = x;
                minY = maxY = y;
                first = false;
                continue;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
}

// Null when no message waits or the index is outside its values. The pointer leads into the front
// message, so it must be used before that message is removed.
const CGUIMessageVariable* CGUIEngine::FrontValue(int index) const
{
    const CGUIMessage* message = m_mainScene.GetMessagesConst().GetFront();
    if (!message || index < 0 || index >= int(message->GetValues().size()))
        return nullptr;
    return &message->GetValues()[index];
}

int CGUIEngine::GetMessageVariableType(int index) const
{
    const CGUIMessageVariable* value = FrontValue(index);
    return value ? value->GetKind() : 0;
}

// A missing value reads as 0, so the result alone does not tell it from a stored 0.
int CGUIEngine::GetMessageVariableInt(int index) const
{
    const CGUIMessageVariable* value = FrontValue(index);
    return value ? value->GetInt() : 0;
}

float CGUIEngine::GetMessageVariableFloat(int index) const
{
    const CGUIMessageVariable* value = FrontValue(index);
    return value ? value->GetFloat() : 0.0f;
}

bool CGUIEngine::GetMessageVariableBool(int index) const
{
    const CGUIMessageVariable* value = FrontValue(index);
    return value && value->GetBool();
}

} // namespace partsengine

bool CreatePartsEngine()
{
    // Must come first: it removes an earlier engine, and it also sets the projection to 0 by 0,
    // which would undo the size set below.
    DestroyPartsEngine();
    const partsengine::SViewSize view = partsengine::GetViewSize();
    partsengine::SetDefaultProjection(view.width, view.height);
    partsengine::detail::g_engine = new partsengine::CGUIEngine;
    WriteDebugLogLine("partsengine: created");
    return true;
}

void DestroyPartsEngine()
{
    if (partsengine::detail::g_engine)
        WriteDebugLogLine("partsengine: destroyed");
    // The global is cleared only after the delete, so code that runs during the destructor still
    // finds it set. With no engine the delete does nothing.
    delete partsengine::detail::g_engine;
    partsengine::detail::g_engine = nullptr;
    partsengine::SetDefaultProjection(0, 0);
}

bool InitPartsEngine()
{
    partsengine::CGUIEngine* engine = partsengine::GetGUIEngine();
    // Init reports failed services and motions itself but returns silently when the main system or
    // its callback interface is absent; this general notice covers every case, including a missing
    // engine.
    if (!engine || !engine->Init())
        return usernotice::Error(partsengine::texts::kEngineInitFailed);
    WriteDebugLogLine("partsengine: initialised");
    return true;
}

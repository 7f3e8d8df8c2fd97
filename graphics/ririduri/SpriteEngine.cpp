/*
 * Holds the one sprite engine and drives a frame from sprite list to screen: FrameUpdate or
 * BuildTransitionFrame builds the scene view, and DrawView draws it. Creating and starting are
 * separate steps; until StartSpriteEngine has made the plug-in and the scene view, builds and
 * transitions answer false. The graph engine is reached through the plug-in, except that Capture
 * and the plug-in's registration query the main system for it.
 */
#include "graphics/ririduri/SpriteEngine.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/host/MainSystem.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/viewtrans/ViewTransition.h"

#include <atomic>

namespace ririduri {

namespace {

// "ビューの構築に失敗しました"
constexpr const char* kBuildFailed =
    "\x83\x72\x83\x85\x81\x5b\x82\xcc\x8d\x5c\x92\x7a\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "ビューの描画に失敗しました"
constexpr const char* kDrawFailed =
    "\x83\x72\x83\x85\x81\x5b\x82\xcc\x95\x60\x89\xe6\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

std::unique_ptr<CSpriteEngine> s_engine;

// The main system's graph engine with a reference for the caller, or null.
IGraphEngine* QueryGraphEngine()
{
    return host::QueryMainSystem<IGraphEngine>(IID_IGraphEngine);
}

} // namespace

CSpriteEngine* GetSpriteEngine()
{
    return s_engine.get();
}

CDrawSpriteList* GetCurrentDrawList()
{
    // The list belongs to the scene view, so the pointer must be fetched anew after
    // CreateSceneView or DestroySpriteEngine.
    CSceneView* view = s_engine ? s_engine->GetSceneView() : nullptr;
    return view ? &view->GetCurrentList() : nullptr;
}

CSpriteEngine::~CSpriteEngine()
{
    m_sceneView.reset();
    ReleasePlugin();
    m_mainWindow = nullptr;
}

void CSpriteEngine::ReleasePlugin()
{
    if (!m_plugin)
        return;
    // The plug-in gives up its resources before it is detached, and the engine's own reference
    // goes last; nulling the pointer makes a second call return early.
    m_plugin->ReleaseResources();
    m_plugin->Detach();
    m_plugin->Release();
    m_plugin = nullptr;
}

bool CSpriteEngine::Start()
{
    auto* window = host::QueryMainSystem<IMainWindow>(IID_IMainWindow);
    auto* timer = host::QueryMainSystem<ITimer>(IID_ITimer);
    if (!window || !timer)
        return false;
    m_mainWindow = window;
    m_fps.Start(timer);
    m_skipper.Start(window, timer);
    CreateSceneView();
    return true;
}

bool CSpriteEngine::CreateSceneView()
{
    m_sceneView.reset();
    ReleasePlugin();
    m_plugin = new CGraphPlugin(this);
    if (!host::GetMainSystem())
        return false;
    // On failure the plug-in stays but there is no scene view: BuildView then answers false, and
    // DrawView answers true without drawing.
    if (!m_plugin->Register(QueryGraphEngine()))
        return false;
    m_sceneView = std::make_unique<CSceneView>();
    m_sceneView->Clear();
    // Without a transition the function answers false, yet the scene view stays, so plain frames
    // can still be built and only the transition calls fail.
    m_sceneView->SetTransition(viewtrans::CreateViewTransition());
    return m_sceneView->GetTransition() != nullptr;
}

common::CRect CSpriteEngine::ViewRect() const
{
    const int width = m_mainWindow ? m_mainWindow->GetViewWidth() : 0;
    const int height = m_mainWindow ? m_mainWindow->GetViewHeight() : 0;
    return {m_viewOffset, {width, height}};
}

void CSpriteEngine::CountFrame()
{
    m_fps.CountFrame();
    m_skipper.CountFrame();
}

int CSpriteEngine::FrameUpdate()
{
    CountFrame();
    if (!m_skipSuspended && m_skipPermitted && m_skipEnabled) {
        // With a period of 10, the counter runs from 1 to 9 on calls that build nothing and answer
        // 1; the tenth call sets it back to 0 and builds. CountFrame has already run, so skipped
        // frames are counted too.
        if (++m_skipCounter < kSkipPeriod) {
            m_skipper.RestartPeriod();
            return 1;
        }
        m_skipCounter = 0;
    }
    return BuildView(m_keepPreviousFrame) ? 1 : 0;
}

bool CSpriteEngine::BuildView(bool keepCurrent)
{
    IGraphEngine* engine = GetGraphEngine();
    if (!m_sceneView || !engine || !engine->HasDevice())
        return false;
    if (!m_sceneView->Build(engine, ViewRect(), keepCurrent))
        return usernotice::Error(kBuildFailed);
    return true;
}

bool CSpriteEngine::BeginTransition(int type)
{
    IViewTransition* transition = m_sceneView ? m_sceneView->GetTransition() : nullptr;
    IGraphEngine* engine = GetGraphEngine();
    if (!transition || !engine)
        return false;
    auto* options = host::QueryMainSystem<IDXOption>(IID_IDXOption);
    const int antiAlias = options ? options->GetOption(0) : 0;
    const common::CRect view = ViewRect();
    // Begin runs only after Prepare has succeeded for the present view size; without an option
    // service the anti-alias value is 0.
    return transition->Prepare(engine, view.size.cx, view.size.cy, antiAlias) && transition->Begin(type);
}

bool CSpriteEngine::BuildTransitionFrame(float progress)
{
    if (!m_sceneView || !m_plugin)
        return false;
    CountFrame();
    IViewTransition* transition = m_sceneView->GetTransition();
    IGraphEngine* engine = GetGraphEngine();
    if (!transition || !engine || !m_sceneView->Build(engine, ViewRect()))
        return false;
    // The progress moves only after a successful build; a failed frame leaves the transition's old
    // value.
    transition->SetProgress(progress);
    return true;
}

bool CSpriteEngine::EndTransition()
{
    IViewTransition* transition = m_sceneView ? m_sceneView->GetTransition() : nullptr;
    return transition && transition->End();
}

void CSpriteEngine::SetKeepPreviousFrame(bool keep)
{
    // Only the change from on to off clears the saved list; switching off again does nothing more.
    if (m_keepPreviousFrame && !keep && m_sceneView)
        m_sceneView->ClearSavedList();
    m_keepPreviousFrame = keep;
}

bool CSpriteEngine::KeepPreviousFrame()
{
    if (!m_keepPreviousFrame)
        return true;
    if (!m_sceneView)
        return false;
    m_sceneView->GetSavedList().CopyFrom(m_sceneView->GetCurrentList());
    return true;
}

bool CSpriteEngine::DrawView()
{
    IGraphEngine* engine = GetGraphEngine();
    if (!m_sceneView)
        return true;
    // A missing scene view is no error, but a scene view without a graph engine raises the notice.
    if (!engine || !m_sceneView->Draw(engine))
        return usernotice::Error(kDrawFailed);
    return true;
}

bool CSpriteEngine::Capture(ISurface* surface)
{
    if (!surface || !host::GetMainSystem())
        return false;
    IGraphEngine* engine = QueryGraphEngine();
    if (!engine)
        return false;
    bool captured = false;
    // A capture in the middle of a transition must not make the picture
    // being faded out the new one.
    IViewTransition* transition = m_sceneView ? m_sceneView->GetTransition() : nullptr;
    if (BuildView(m_keepPreviousFrame && (!transition || !transition->IsRunning())))
        captured = engine->CaptureFrame(surface);
    // Balances the reference from QueryGraphEngine, also when the build failed and nothing was
    // captured.
    engine->Release();
    return captured;
}

} // namespace ririduri

bool CreateSpriteEngine()
{
    // The old engine is destroyed before the new one is constructed, so the two never exist side
    // by side.
    ririduri::s_engine.reset();
    ririduri::s_engine = std::make_unique<ririduri::CSpriteEngine>();
    return true;
}

void DestroySpriteEngine()
{
    ririduri::s_engine.reset();
}

bool StartSpriteEngine()
{
    ririduri::CSpriteEngine* engine = ririduri::GetSpriteEngine();
    return engine && engine->Start();
}

bool CaptureSceneToSurface(ISurface* surface)
{
    ririduri::CSpriteEngine* engine = ririduri::GetSpriteEngine();
    return engine && engine->Capture(surface);
}

namespace {
std::atomic<QNTSurfaceEncoder> g_qntEncoder{nullptr};
} // namespace

void SetQNTSurfaceEncoder(QNTSurfaceEncoder encoder)
{
    g_qntEncoder = encoder;
}

bool SaveSurfaceAsQNT(const char* fileName, ISurface* surface)
{
    // One load into a local, so that the null check and the call use the same pointer even if
    // another thread sets the encoder in between.
    const QNTSurfaceEncoder encode = g_qntEncoder;
    if (!surface || !fileName || !encode)
        return false;
    IMemory* file = encode(surface);
    if (!file)
        return false;
    const bool written = WriteWholeFile(fileName, file->GetBuffer(), file->GetSize());
    file->Release();
    return written;
}

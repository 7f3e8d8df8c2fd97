/*
 * Keeps one program-wide object between the script and its host window: window events go into its
 * queue, and numbered script calls arrive through SystemServiceDispatch. The methods that need the
 * host's services call Acquire first and fall back to a neutral answer until it has found them. An
 * event is cut into cells that are queued whole or not at all and taken one by one from the front,
 * with the count of text bytes kept in step. The free functions at the end forward to the object,
 * or give the same neutral answers when there is none.
 */
#include "host/systemservice/SystemService.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/graphics/Graph.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/graphics/Surface.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/InputServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/host/WindowServices.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace systemservice {

namespace {

std::unique_ptr<CApp> g_app;

// A power of two has a single bit set, so clearing its lowest set bit leaves zero: 8 & 7 is 0, but
// 6 & 5 is 4. Zero would pass that test too, hence the check for a positive value.
bool IsPositivePowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// A surface from the program-wide factory; null without one.
ISurface* NewSurface(int width, int height)
{
    // The factory makes nothing beyond a picture's budget, silently; a
    // script is told why its capture failed.
    if (!graphics::AcceptSurfaceSize(width, height))
        return nullptr;
    ISurfaceFactory* factory = GetSurfaceFactory();
    if (!factory)
        return nullptr;
    // The reference to the new surface goes to the caller, who must release it; the one to the
    // factory is given back at once.
    ISurface* surface = factory->Create(width, height, 32);
    factory->Release();
    return surface;
}

// Every pixel of the surface, rows from the top, into the int array, which
// is only resized once everything else succeeded.
bool FillArray(tarnvm::IVMArray& array, ISurface& surface)
{
    const int width = surface.GetWidth();
    const int height = surface.GetHeight();
    // Resizing comes before GetIntPtr, since the pointer has to refer to the resized storage.
    if (!array.Realloc(width * height))
        return false;
    int* element = array.GetIntPtr(0);
    if (!element)
        return false;
    // Asking for each row's address keeps the copy independent of how far apart the surface's rows
    // lie. The array is packed, so element moves on by exactly width ints.
    for (int y = 0; y < height; ++y, element += width)
        std::memcpy(element, surface.GetPixelAddress(0, y), static_cast<std::size_t>(width) * 4);
    return true;
}

} // namespace

CApp::CApp() : CApp(CaptureSceneToSurface) {}

CApp::CApp(SceneCapture capture) : m_captureScene(std::move(capture))
{
    mainwindow::SetWindowEventQueue(this);
}

CApp::~CApp()
{
    // Another object may have registered itself since; its registration must outlast this one.
    if (mainwindow::GetWindowEventQueue() == this)
        mainwindow::SetWindowEventQueue(nullptr);
}

// The lookups are repeated on each call until one pass finds them all. A pass stops at the first
// missing service, so some slots may be filled while m_ready is still false: go by this method's
// answer, not by a slot being non-null.
bool CApp::Acquire()
{
    if (m_ready)
        return true;
    IMainSystem* mainSystem = host::GetMainSystem();
    if (!mainSystem)
        return false;
    // The cast is unchecked, so each IID must name the interface type of the slot it is paired
    // with.
    auto ask = [mainSystem]<class T>(T*& slot, const GUID& iid) {
        slot = static_cast<T*>(mainSystem->QueryInterface(iid));
        return slot != nullptr;
    };
    m_mainSystem = mainSystem;
    if (!ask(m_gameVersion, IID_IGameVersion))
        return false;
    m_graph = graph::GetGraph();
    if (!m_graph || !ask(m_dxOption, IID_IDXOption) || !ask(m_ini, IID_IFennIni) || !ask(m_quillPath, IID_IQuillPath) ||
        !ask(m_windowSetting, IID_IWindowSetting) || !ask(m_cursorConfig, IID_IMouseCursorConfig) ||
        !ask(m_screensaver, IID_IDisableScreensaver) || !ask(m_mainWindow, IID_IMainWindow) ||
        !ask(m_openWeb, IID_IOpenWeb) || !ask(m_systemVariable, IID_ISystemVariable))
        return false;
    // Runs once, on the first success. PushEventCells queues nothing before that, so no event is
    // lost here.
    m_events.clear();
    m_eventTextBytes = 0;
    m_scriptHandlesClose = false;
    m_ready = true;
    return true;
}

// All checks come before the first push, so a refused event leaves the queue untouched and the
// script never meets half of one.
bool CApp::PushEventCells(std::vector<mainwindow::EventCell> cells)
{
    if (!Acquire())
        return false;
    std::size_t textBytes = 0;
    for (const mainwindow::EventCell& cell : cells) {
        if (const std::string* text = std::get_if<std::string>(&cell))
            textBytes += text->size();
    }
    // Not a full queue: no room the script makes would take it.
    if (cells.size() > kMaxEventCells) {
        WriteDebugLogLine("systemservice: a window event of " + std::to_string(cells.size()) +
                          " cells is dropped: their queue holds at most " + std::to_string(kMaxEventCells));
        return false;
    }
    if (textBytes > kMaxEventTextBytes) {
        WriteDebugLogLine("systemservice: a window event with " + std::to_string(textBytes) +
                          " bytes of text is dropped: their queue holds at most " + std::to_string(kMaxEventTextBytes));
        return false;
    }
    const std::optional<std::size_t> room = GetTextRoom(cells.size());
    if (!room || textBytes > *room) {
        RefuseForRoom();
        return false;
    }
    // Must rise by exactly what TakeCell subtracts later: the sizes of the texts. Int cells carry
    // an empty text and count 0.
    m_eventTextBytes += textBytes;
    for (mainwindow::EventCell& cell : cells) {
        if (std::string* text = std::get_if<std::string>(&cell))
            m_events.push_back({0, std::move(*text)});
        else
            m_events.push_back({std::get<int>(cell), {}});
    }
    return true;
}

void CApp::RefuseForRoom()
{
    m_refusedEvents.Refuse([] {
        return "systemservice: the window events the script has not taken fill their queue; events that do not fit "
               "are dropped";
    });
}

// No value means that the cells do not fit or the services are missing. A value of 0 means that
// they fit, but only without text.
std::optional<std::size_t> CApp::GetTextRoom(std::size_t cells)
{
    // A close may have taken the queue past its count of cells.
    const std::size_t cellsLeft = kMaxEventCells - std::min(m_events.size(), kMaxEventCells);
    // With a close past the bound, at 65537 cells, cellsLeft is 65536 - 65536 = 0; the bare
    // unsigned difference would wrap to a huge number.
    if (!Acquire() || cells > cellsLeft)
        return std::nullopt;
    return kMaxEventTextBytes - m_eventTextBytes;
}

// False comes only from missing services. Below the bound a single cell without text fits; at
// 65536 cells one more is added, and at 65537 a further close adds nothing.
bool CApp::PushCloseRequested()
{
    if (!Acquire())
        return false;
    if (m_events.size() < kMaxEventCells)
        return PushEventCells({mainwindow::event::CloseRequested});
    // Past the count of cells only closes go, so the queue's last cell is
    // then a close the script is still to take.
    if (m_events.size() == kMaxEventCells)
        m_events.push_back({mainwindow::event::CloseRequested, {}});
    return true;
}

bool CApp::TakeCell(SCell& cell)
{
    if (m_events.empty())
        return false;
    cell = std::move(m_events.front());
    m_events.pop_front();
    // The string has been moved into cell by now, so its size is read there. It is subtracted even
    // if the caller goes on to use only the int.
    m_eventTextBytes -= cell.text.size();
    return true;
}

int CApp::WindowToViewInt(int value)
{
    if (!Acquire())
        return value;
    const float scale = m_mainWindow->GetScale();
    // The cast drops the fraction toward zero: at scale 1.5, 100 becomes 66 and -100 becomes -66.
    // Scale 1 avoids the trip through float, which cannot hold every int above 16777216 exactly.
    return scale == 1.0f ? value : static_cast<int>(static_cast<float>(value) / scale);
}

float CApp::WindowToViewFloat(float value)
{
    if (!Acquire())
        return value;
    const float scale = m_mainWindow->GetScale();
    return scale == 1.0f ? value : value / scale;
}

int CApp::GetWindowWidth()
{
    return Acquire() ? m_mainWindow->GetViewWidth() : 0;
}

int CApp::GetWindowHeight()
{
    return Acquire() ? m_mainWindow->GetViewHeight() : 0;
}

// Reached from CallReady, after Acquire succeeded, so the service pointers are used without a
// test. Each path out has to release the surfaces made so far.
bool CApp::Capture(tarnvm::IVMArray* array, int divisor)
{
    if (!IsPositivePowerOfTwo(divisor) || !array || array->GetType() != tarnvm::typecode::Int)
        return false;
    const int width = m_mainWindow->GetViewWidth();
    const int height = m_mainWindow->GetViewHeight();
    if (width < 1 || height < 1)
        return false;
    ISurface* scene = NewSurface(width, height);
    if (!scene || !m_captureScene(scene)) {
        if (scene)
            scene->Release();
        return false;
    }
    ISurface* result = scene;
    if (divisor > 1) {
        // The division may reach 0. A view of 1280 x 720 with divisor 4 gives 320 x 180, but with
        // 1024 the height is 720 / 1024 = 0 and the capture fails.
        result = width / divisor >= 1 && height / divisor >= 1 ? NewSurface(width / divisor, height / divisor) : nullptr;
        if (result)
            m_graph->AreaScale(result, 0, 0, result->GetWidth(), result->GetHeight(), scene, 0, 0, width, height);
        scene->Release();
        if (!result)
            return false;
    }
    const bool filled = FillArray(*array, *result);
    // With divisor 1 this is the scene itself, not yet released; otherwise the scene went above
    // and this is the scaled copy.
    result->Release();
    return filled;
}

bool CreateSystemService()
{
    // The old object goes first, so two never exist at once and the new one registers itself after
    // the old one has left.
    g_app.reset();
    g_app = std::make_unique<CApp>();
    return true;
}

void DestroySystemService()
{
    g_app.reset();
}

CApp* GetSystemService()
{
    return g_app.get();
}

int WindowToViewInt(int value)
{
    return g_app ? g_app->WindowToViewInt(value) : value;
}

float WindowToViewFloat(float value)
{
    return g_app ? g_app->WindowToViewFloat(value) : value;
}

int GetWindowWidth()
{
    return g_app ? g_app->GetWindowWidth() : 0;
}

int GetWindowHeight()
{
    return g_app ? g_app->GetWindowHeight() : 0;
}

// The result must not be null: it is filled in place and handed back. A null argument list counts
// as an empty one.
tarnvm::CHLLValue* SystemServiceDispatch(tarnvm::CHLLValue* result, unsigned function,
                                         std::vector<tarnvm::CHLLArg>* arguments)
{
    static const std::vector<tarnvm::CHLLArg> kNoArguments;
    if (g_app)
        g_app->Call(*result, function, arguments ? *arguments : kNoArguments);
    else
        result->SetInvalid();
    return result;
}

bool RegisterHLLLibrary()
{
    return hllbinder::RegisterHLLLibrary("SystemService", SystemServiceDispatch);
}

} // namespace systemservice

/*
 * Creates top-level windows and routes their messages to the owner's callback. The window classes
 * share one procedure, which looks up the window's SWindowParams in a table keyed by handle.
 * Create passes the block along as the creation parameter, and the procedure enters it at NcCreate
 * and removes it at Destroy. Messages without an entry or a callback get the default handling.
 */
#include "foundation/win32only/Window.h"

#include "platform/Window.h"

#include <map>

namespace win32only {

namespace {

// The only way from a window handle back to its object.
std::map<platform::WindowHandle, SWindowParams*>& WindowTable()
{
    static std::map<platform::WindowHandle, SWindowParams*> table;
    return table;
}

platform::LResult SharedWindowProc(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam)
{
    if (message == platform::wm::NcCreate) {
        const auto* create = reinterpret_cast<const platform::SCreateStruct*>(lParam);
        if (!create || !create->createParam)
            return platform::DefaultWindowProc(window, message, wParam, lParam);
        WindowTable()[window] = static_cast<SWindowParams*>(create->createParam);
    }
    const auto found = WindowTable().find(window);
    if (found == WindowTable().end())
        return platform::DefaultWindowProc(window, message, wParam, lParam);
    SWindowParams* params = found->second;
    // params was copied out because erase invalidates found. The callback still receives Destroy,
    // but params->window is already null, so it has to use the window argument.
    if (message == platform::wm::Destroy) {
        WindowTable().erase(found);
        params->window = nullptr;
    }
    if (params->callback)
        return params->callback->OnMessage(window, message, wParam, lParam);
    return platform::DefaultWindowProc(window, message, wParam, lParam);
}

} // namespace

CWindow::CWindow() : m_params(std::make_unique<SWindowParams>()) {}

CWindow::~CWindow()
{
    Release();
}

void CWindow::Release()
{
    // The handle is not cleared here; the Destroy branch of SharedWindowProc does that. The class
    // goes after the window made from it.
    if (m_params->window)
        platform::DestroyHostWindow(m_params->window);
    if (m_params->registered) {
        platform::UnregisterWindowClass(m_params->className);
        m_params->registered = false;
    }
}

bool CWindow::Create()
{
    Release();
    if (!platform::RegisterWindowClass(m_params->className, SharedWindowProc))
        return false;
    m_params->registered = true;

    platform::SWindowCreate create;
    create.className = m_params->className;
    create.title = m_params->title;
    create.x = m_params->x;
    create.y = m_params->y;
    create.width = m_params->width;
    create.height = m_params->height;
    // The table keeps this raw pointer, so the block must outlive the window; ~CWindow calls
    // Release before m_params is freed.
    create.createParam = m_params.get();
    create.openGl = m_params->openGl;
    const platform::WindowHandle window = platform::CreateHostWindow(create);
    if (!window) {
        platform::UnregisterWindowClass(m_params->className);
        m_params->registered = false;
        return false;
    }
    m_params->window = window;
    if (m_params->menu)
        platform::SetWindowMenu(window, m_params->menu);
    if (m_params->style & kStyleVisible)
        platform::ShowHostWindow(window, platform::EShow::Show);
    return true;
}

} // namespace win32only

/*
 * Keeps the process's one controller and passes the host's calls on to a model and a view. The
 * first Open that finds a machine makes both, and Close only drops the program's connection, so a
 * later Open reuses them.
 */
#include "debug/dpvariable/Controller.h"

#include "debug/debugplugin/ProcessInstance.h"
#include "debug/dpvariable/DotNetView.h"
#include "debug/dpvariable/Model.h"

#include <utility>

namespace dpvariable {

namespace {

// "変数(&V)"
constexpr const char* kMenuText = "\x95\xcf\x90\x94(&V)";

debugplugin::CProcessInstance<CController> g_controller;

} // namespace

CController* CController::GetInstance(platform::WindowHandle window, void* instance)
{
    return g_controller.Get([&] { return new CController(window, instance); });
}

void CController::ReleaseInstance()
{
    g_controller.Release();
}

CController* CController::Find()
{
    return g_controller.Find();
}

CController::CController(platform::WindowHandle window, void* instance) : m_window(window), m_instance(instance) {}

// Defined here, where the model and view are complete types, as their unique_ptr members need.
CController::~CController() = default;

bool CController::IsOpen()
{
    // Starting the program is not enough: this stays false until its connect message has given the
    // view a number.
    return m_view && m_view->GetProgram() != 0;
}

bool CController::Open()
{
    if (!m_model) {
        m_model = std::make_unique<CModel>();
        if (!m_model->Initialize()) {
            // Dropping the model makes the next Open try again from the start.
            m_model.reset();
            return false;
        }
    }
    if (!m_view)
        m_view = std::make_unique<CDotNetView>(*m_model);
    m_view->Start();
    return true;
}

bool CController::Close()
{
    if (m_view)
        m_view->Disconnect();
    return true;
}

const char* CController::GetMenuText()
{
    return kMenuText;
}

void CController::OnWindowMessage(platform::WindowHandle, std::uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam)
{
    // Nothing is served before the first Open.
    if (m_view)
        m_view->OnWindowMessage(message, wParam, lParam);
}

IJaffaDebugPlugin* CreateDPVariable(platform::WindowHandle window, void* instance)
{
    return CController::GetInstance(window, instance);
}

} // namespace dpvariable

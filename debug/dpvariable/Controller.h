#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/host/DebugServices.h"

#include <memory>

namespace dpvariable {

class CDotNetView;
class CModel;

// The variable viewer's plug-in: one for the whole process, handed to the
// main window again at every start of its plug-ins, so that it outlives a
// reload (only the program's connection is lost then). Its model and view
// are made by the first Open.
class CController : public common::SuicideRefCounter<IJaffaDebugPlugin> {
public:
    // The one controller with a reference added for the caller, made on the
    // first call.
    static CController* GetInstance(platform::WindowHandle window, void* instance);
    // Lets go of the process's own reference, at shutdown.
    static void ReleaseInstance();
    // The one controller without a reference added; null before the first
    // creation.
    static CController* Find();

    bool Initialize() override { return true; }
    bool IsOpen() override;
    // Sets up the model on the machine running now (false without its
    // debug views), then starts the program unless one is connected.
    bool Open() override;
    bool Close() override;
    const char* GetMenuText() override;
    void* QueryInterface(const GUID&) override { return nullptr; }
    void OnWindowMessage(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                         platform::LParam lParam) override;

    // Null before the first Open.
    CDotNetView* GetView() const { return m_view.get(); }

private:
    CController(platform::WindowHandle window, void* instance);
    ~CController() override;

    // The host window and instance the tool was opened with, kept for its lifetime.
    [[maybe_unused]] platform::WindowHandle m_window;
    [[maybe_unused]] void* m_instance;
    std::unique_ptr<CModel> m_model;
    std::unique_ptr<CDotNetView> m_view;
};

// The main window's creator for "DPVariable".
IJaffaDebugPlugin* CreateDPVariable(platform::WindowHandle window, void* instance);

} // namespace dpvariable

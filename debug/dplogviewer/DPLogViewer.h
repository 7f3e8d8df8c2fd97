#pragma once

#include "debug/debugplugin/DebugPluginBase.h"
#include "debug/dplogviewer/DPLog.h"
#include "foundation/common/InterfacePtr.h"

namespace dplogviewer {

// The log-viewer program's plug-in (block 0x600): it owns the log channels
// and hands them out as IOutputLog while the program is installed.
class CDPLogViewer : public debugplugin::CDebugPluginBase {
public:
    static constexpr std::uint32_t kConnect = 0x600;
    static constexpr std::uint32_t kDisconnect = 0x601;
    static constexpr std::uint32_t kChannels = 0x602;
    static constexpr std::uint32_t kClear = 0x603;

    CDPLogViewer();

    // The log, without a reference added, only while "DP\DPLogViewer" is a
    // file: without the program nobody writes channels.
    void* QueryInterface(const GUID& iid) override;

    CDPLog& GetLog() { return *m_log.Get(); }

protected:
    void OnRequest(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override;

private:
    common::CInterfacePtr<CDPLog> m_log;
};

// The main window's creator for "DPLogViewer".
IJaffaDebugPlugin* CreateDPLogViewer(platform::WindowHandle window, void* instance);

} // namespace dplogviewer

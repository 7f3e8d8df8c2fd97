#pragma once

#include "debug/debugplugin/DebugPluginBase.h"

namespace dpparts {

// The parts-viewer program's plug-in (block 0x500): the parts engine's
// whole state and the pictures of one part, as the engine dumps them for
// the debugger. A request the engine cannot serve gets no answer.
class CDPParts : public debugplugin::CDebugPluginBase {
public:
    static constexpr std::uint32_t kConnect = 0x500;
    static constexpr std::uint32_t kState = 0x501;
    static constexpr std::uint32_t kPart = 0x502;
    static constexpr std::uint32_t kDisconnect = 0x503;

    CDPParts();

protected:
    void OnRequest(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override;
};

// The main window's creator for "DPParts".
IJaffaDebugPlugin* CreateDPParts(platform::WindowHandle window, void* instance);

} // namespace dpparts

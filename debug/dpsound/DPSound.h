#pragma once

#include "debug/debugplugin/DebugPluginBase.h"

#include <vector>

namespace dpsound {

// The sound-viewer program's plug-in (block 0x700): the sound engine's
// channels, freshly collected, each with its group chain.
class CDPSound : public debugplugin::CDebugPluginBase {
public:
    static constexpr std::uint32_t kConnect = 0x700;
    static constexpr std::uint32_t kDisconnect = 0x701;
    static constexpr std::uint32_t kChannels = 0x702;

    CDPSound();

    // The payload of the channel records collected last.
    static std::vector<std::uint8_t> MakeChannelPayload();

protected:
    void OnRequest(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override;
};

// The main window's creator for "DPSound".
IJaffaDebugPlugin* CreateDPSound(platform::WindowHandle window, void* instance);

} // namespace dpsound

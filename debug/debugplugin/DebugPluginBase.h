#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/host/DebugServices.h"

#include <cstdint>

namespace debugplugin {

// What sets one plug-in apart: its program in "DP", its menu caption and
// its block of link messages.
struct SProgramBlock {
    const char* programName;
    const char* menuText;
    std::uint32_t connect;
    std::uint32_t disconnect;
};

// A debug plug-in with one outside program: Open starts the program unless
// one is connected, the block's connect message stores the number it
// announces (another connect replaces it), its disconnect message and
// Close forget it, Close telling the program first. The block's other
// messages go to OnRequest; every other number is ignored.
class CDebugPluginBase : public common::SuicideRefCounter<IJaffaDebugPlugin> {
public:
    explicit CDebugPluginBase(const SProgramBlock& block) : m_block(block) {}

    bool Initialize() override { return true; }
    bool IsOpen() override { return m_program != 0; }
    bool Open() override;
    bool Close() override;
    const char* GetMenuText() override { return m_block.menuText; }
    void* QueryInterface(const GUID&) override { return nullptr; }
    void OnWindowMessage(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                         platform::LParam lParam) override;

    // The connected program's number, 0 for none.
    std::uint32_t GetProgram() const { return m_program; }

protected:
    ~CDebugPluginBase() override = default;
    virtual void OnRequest(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) = 0;

private:
    SProgramBlock m_block;
    std::uint32_t m_program = 0;
};

} // namespace debugplugin

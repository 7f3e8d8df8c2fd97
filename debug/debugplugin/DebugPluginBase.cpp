#include "debug/debugplugin/DebugPluginBase.h"

#include "debug/debugplugin/DebugProgramLink.h"

#include <utility>

namespace debugplugin {

namespace {

// Each block holds 256 message numbers from its connect message.
constexpr std::uint32_t kBlockSize = 0x100;

} // namespace

bool CDebugPluginBase::Open()
{
    // A connected program is left as it is; one that was started and has
    // not connected yet does not stop another start.
    if (!IsOpen())
        StartDebugProgram(m_block.programName);
    return true;
}

bool CDebugPluginBase::Close()
{
    LetProgramGo(m_program, m_block.disconnect);
    return true;
}

void CDebugPluginBase::OnWindowMessage(platform::WindowHandle, std::uint32_t message, platform::WParam wParam,
                                       platform::LParam lParam)
{
    if (message == m_block.connect)
        m_program = ProgramFromLParam(lParam);
    else if (message == m_block.disconnect)
        m_program = 0;
    else if (message > m_block.connect && message < m_block.connect + kBlockSize)
        OnRequest(message, wParam, lParam);
}

} // namespace debugplugin

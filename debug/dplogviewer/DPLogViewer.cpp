/*
 * Connects the log to the separate viewer program: it hands out the log interface to callers and
 * serves the viewer's requests to fetch or clear channels. One CDPLog, created with the plug-in,
 * stands behind both.
 */
#include "debug/dplogviewer/DPLogViewer.h"

#include "debug/debugplugin/DebugProgramLink.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/storage/StorageFile.h"

namespace dplogviewer {

namespace {

constexpr const char* kProgram = "DPLogViewer";
constexpr const char* kMapping = "QuillVMLogViewer";
// "ログビューア(&L)"
constexpr const char* kMenuText = "\x83\x8d\x83\x4f\x83\x72\x83\x85\x81\x5b\x83\x41(&L)";

} // namespace

CDPLogViewer::CDPLogViewer()
    : CDebugPluginBase({kProgram, kMenuText, kConnect, kDisconnect}),
      m_log(common::CInterfacePtr<CDPLog>::Attach(new CDPLog))
{
}

void* CDPLogViewer::QueryInterface(const GUID& iid)
{
    if (!IsSameGUID(iid, IID_IOutputLog) || !StorageFileExists(std::string("DP\\") + kProgram))
        return nullptr;
    return static_cast<IOutputLog*>(m_log.Get());
}

void CDPLogViewer::OnRequest(std::uint32_t message, platform::WParam, platform::LParam lParam)
{
    // The whole log is sent each time, not just what is new. For a clear, lParam is the channel
    // number, and ClearText ignores one that is out of range.
    if (message == kChannels)
        debugplugin::SendAnswer(GetProgram(), kMapping, m_log.Get()->MakeChannelPayload(), kChannels);
    else if (message == kClear)
        m_log.Get()->ClearText(static_cast<std::int32_t>(lParam));
}

IJaffaDebugPlugin* CreateDPLogViewer(platform::WindowHandle, void*)
{
    return new CDPLogViewer;
}

} // namespace dplogviewer

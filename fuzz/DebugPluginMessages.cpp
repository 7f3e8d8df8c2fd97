// Arbitrary messages of the debug plug-ins' blocks (0x400 to 0x9FF) with
// arbitrary parameters, through the main window to the parts, log-viewer
// and sound-viewer plug-ins. Byte 0 says which answer mappings another
// program holds during the input (bits 0 to 2) and whether the plug-ins
// close first (bit 3); then records of message, wParam and lParam, 32 bits
// each. Every answer that is sent must decode whole.
#include "foundation/common/InterfaceIds.h"
#include "foundation/win32only/FileMapping.h"
#include "fuzz/FuzzLink.h"
#include "host/mainsystem/ComponentManager.h"
#include "host/mainwindow/MainWindow.h"
#include "parts/core/GUIEngine.h"
#include "platform/Window.h"
#include "sound/ChannelDebugInfo.h"
#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeDebugLink.h"
#include "tests/support/FakeMainSystem.h"

#include <sanitizer/lsan_interface.h>

#include <cstdlib>
#include <string>

namespace {

using fuzzsupport::Word;

testsupport::CFakeMainSystem* g_mainSystem = nullptr;
mainwindow::CMainWindow* g_window = nullptr;
testsupport::CFakeDebugLink g_link;

void CheckAnswer(const testsupport::CFakeDebugLink::SSent& sent)
{
    const std::string mapping = testsupport::AnswerMappingOf(sent.message);
    if (mapping.empty())
        return;
    // Our own held mapping is read as the answer then: nothing to check.
    if (!sent.payload)
        std::abort();
    const std::vector<std::uint8_t>& payload = *sent.payload;
    const bool whole = sent.message == 0x602   ? testsupport::DecodeLogChannels(payload).has_value()
                       : sent.message == 0x702 ? testsupport::DecodeSoundChannels(payload).has_value()
                                               : payload.size() >= 4 && Word(payload.data()) == 40;
    if (!whole)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    fuzzsupport::KeepOwnObjectScope();
    // What is made here lives for the whole run and is never freed: the
    // leak check at exit is to see only what the inputs left.
    __lsan_disable();
    g_mainSystem = new testsupport::CFakeMainSystem;
    g_mainSystem->gameName = "Fuzz";
    g_mainSystem->debugMode = true;
    g_mainSystem->provided.push_back({IID_IDebugLink, static_cast<IDebugLink*>(&g_link)});
    g_window = new mainwindow::CMainWindow(nullptr);
    if (!g_window->Initialize(g_mainSystem))
        std::abort();
    // Parts 1 to 3 to dump, and channel records of every kind of group.
    CreatePartsEngine();
    for (int number = 1; number <= 3; ++number)
        partsengine::GetGUIEngine()->GetMainScenePart(number);
    for (const int group : {0, 3, 5, 12, -1, 0x7FFFFFFF})
        zure::GetChannelDebugInfoList().push_back({1, group, "channel", group, true, 0.5f, 10, 20});
    mainsystem::AddDebugPluginCreators();
    g_window->LoadDebugPlugins(false, false);
    __lsan_enable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    win32only::CFileMapping held[3];
    const char* names[3] = {"QuillVMParts", "QuillVMLogViewer", "QuillVMSound"};
    for (int i = 0; i < 3; ++i) {
        if (flags & (1 << i))
            held[i].Create(names[i], 4);
    }
    const mainwindow::CDebugPlugin& plugins = g_window->GetDebugPlugins();
    if (flags & 8) {
        for (int i = 0; i < plugins.GetCount(); ++i) {
            if (IJaffaDebugPlugin* plugin = plugins.Get(i))
                plugin->Close();
        }
    }
    g_link.sent.clear();
    for (std::size_t at = 1; at + 12 <= size; at += 12) {
        const std::uint32_t message = 0x400 + Word(data + at) % 0x600;
        platform::SendWindowMessage(g_window->GetWindowHandle(), message, Word(data + at + 4),
                                    static_cast<std::int32_t>(Word(data + at + 8)));
    }
    for (const testsupport::CFakeDebugLink::SSent& sent : g_link.sent) {
        // An answer goes out only when its mapping was free.
        const std::string mapping = testsupport::AnswerMappingOf(sent.message);
        for (int i = 0; i < 3; ++i) {
            if (!held[i].GetName().empty() && mapping == names[i])
                std::abort();
        }
        CheckAnswer(sent);
    }
    return 0;
}

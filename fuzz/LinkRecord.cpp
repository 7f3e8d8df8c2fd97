// A debugger program's record as it arrives over the link, and the text it
// leaves in the mapping, from arbitrary bytes: the first 16 bytes are the
// record, the rest the mapping's bytes. Records that parse reach the main
// window as the debugger programs' user messages.
#include "foundation/win32only/FileMapping.h"
#include "fuzz/FuzzLink.h"
#include "host/mainwindow/MainWindow.h"
#include "host/mainwindow/WindowEventQueue.h"
#include "platform/MessageLink.h"
#include "platform/Window.h"
#include "tests/support/FakeMainSystem.h"

#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace {

// Every text the window queues must come from the mapping, and fit the
// room the queue gave.
class CCheckingQueue : public mainwindow::IWindowEventQueue {
public:
    bool IsScriptHandlingClose() override { return false; }
    bool PushEventCells(std::vector<mainwindow::EventCell> cells) override
    {
        for (const mainwindow::EventCell& cell : cells) {
            const std::string* text = std::get_if<std::string>(&cell);
            if (text && (text->size() > limit || std::strlen(text->c_str()) != text->size() ||
                         !room || text->size() > *room))
                std::abort();
        }
        return true;
    }
    std::optional<std::size_t> GetTextRoom(std::size_t) override { return room; }
    bool PushCloseRequested() override { return true; }
    std::size_t limit = 0;
    std::optional<std::size_t> room;
};

testsupport::CFakeMainSystem* g_mainSystem = nullptr;
mainwindow::CMainWindow* g_window = nullptr;
CCheckingQueue g_queue;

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
    g_window = new mainwindow::CMainWindow(nullptr);
    if (!g_window->Initialize(g_mainSystem))
        std::abort();
    __lsan_enable();
    mainwindow::SetWindowEventQueue(&g_queue);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::CMessageLink::SRecord record;
    bool sent = false;
    if (!platform::ParseLinkRequest(data, std::min<std::size_t>(size, platform::kLinkRequestSize), record, sent))
        return 0;
    win32only::CFileMapping mapping;
    g_queue.limit = 0;
    if (size > platform::kLinkRequestSize) {
        g_queue.limit = size - platform::kLinkRequestSize;
        if (!mapping.Create("MerelRunUserMessage", static_cast<std::uint32_t>(g_queue.limit)))
            return 0;
        if (!mapping.Write(0, data + platform::kLinkRequestSize, g_queue.limit))
            return 0;
    }
    // The queue's room, from the record: none, or up to a little past the
    // text.
    g_queue.room = std::nullopt;
    if ((record.wParam & 0x80000000u) == 0)
        g_queue.room = record.wParam % (g_queue.limit + 2);
    // Into the programs' own messages, which carry the texts.
    const std::uint32_t message = 0x8A00 | (record.message & 3);
    platform::SendWindowMessage(g_window->GetWindowHandle(), message, record.wParam,
                                static_cast<std::int32_t>(record.lParam));
    return 0;
}

// The main window's side of the debugger programs: its debug plug-ins, their
// menu and saved list, the message link and the programs' user messages.
#include "host/mainwindow/MainWindow.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/win32only/FileMapping.h"
#include "host/mainwindow/MainMenu.h"
#include "host/mainwindow/WindowEventQueue.h"
#include "platform/Window.h"

#include <algorithm>
#include <optional>
#include <string>

namespace mainwindow {

namespace {

constexpr std::uint32_t kFirstToolMessage = 0x8A00;
constexpr std::uint32_t kLastToolMessage = 0x8A03;
// The text a debugger program leaves for the two messages that carry one.
constexpr const char* kToolTextMapping = "MerelRunUserMessage";

bool CarriesText(std::uint32_t message)
{
    return message == 0x8A01 || message == 0x8A03;
}

} // namespace

void CMainWindow::LoadDebugPlugins(bool buildMenu, bool startDebugger)
{
    m_debugPlugins.CreateAll(m_window.GetHandle(), m_instance);
    m_debugPluginsMade = true;
    if (buildMenu) {
        AddDebugPluginMenu();
        if (startDebugger)
            m_debugPlugins.Open(m_debugPlugins.FindIndex("DPAnalysis"));
    }
    m_debugPluginSetting.Load();
    for (const std::int32_t index : m_debugPluginSetting.indices) {
        // Indices of entries that are empty now are passed over.
        IJaffaDebugPlugin* plugin = index < m_debugPlugins.GetCount() ? m_debugPlugins.Get(index) : nullptr;
        if (plugin && !plugin->IsOpen())
            plugin->Open();
    }
}

void CMainWindow::CloseDebugPlugins()
{
    // A run without debug plug-ins leaves the list of the last one that had
    // them.
    if (!m_debugPluginsMade)
        return;
    m_debugPluginsMade = false;
    const std::vector<int> open = m_debugPlugins.GetOpenIndices();
    m_debugPluginSetting.indices.assign(open.begin(), open.end());
    m_debugPluginSetting.Save();
    // The programs are told goodbye together once all plug-ins are closed,
    // so that those that hang cost the end of the run one wait in all.
    m_goodbyes.emplace();
    m_debugPlugins.CloseAll();
    std::vector<platform::CMessageLink::SSend> goodbyes = std::move(*m_goodbyes);
    m_goodbyes.reset();
    SendToPrograms(goodbyes);
}

void CMainWindow::AddDebugPluginMenu()
{
    std::vector<SDebugMenuItem> items;
    for (int index = 0; index < m_debugPlugins.GetCount(); ++index) {
        // An entry whose plug-in could not be had offers nothing to open.
        if (IJaffaDebugPlugin* plugin = m_debugPlugins.Get(index)) {
            const char* text = plugin->GetMenuText();
            items.push_back({text ? text : "", static_cast<std::uint16_t>(command::FirstDebugPlugin + index)});
        }
    }
    if (items.empty())
        return;
    m_debugMenu = ReplaceDebugPluginPopup(m_mainMenu, m_debugMenu, items);
}

void CMainWindow::OnDebuggerMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam)
{
    if (message < kFirstToolMessage || message > kLastToolMessage || !IsDebugMode())
        return;
    std::vector<EventCell> cells{event::ToolMessage, static_cast<int>(message),
                                 static_cast<int>(static_cast<std::uint32_t>(wParam)),
                                 static_cast<int>(static_cast<std::int32_t>(lParam))};
    if (CarriesText(message)) {
        win32only::CFileMapping mapping;
        IWindowEventQueue* queue = GetWindowEventQueue();
        if (!queue || !mapping.Open(kToolTextMapping))
            return;
        // Up to the first NUL, and never past the mapping's end, and no
        // further than the queue has room for: a program's mapping costs it
        // nothing until written (a sparse gigabyte), a copy of it the game
        // its memory and frames. A text past the room is refused before a
        // byte of it is copied: by the queue, as full, or here when no
        // queue could hold it.
        constexpr std::size_t kMaxText = IWindowEventQueue::kMaxTextBytes;
        const std::optional<std::size_t> room = queue->GetTextRoom(cells.size() + 1);
        std::string text;
        if (!room || !mapping.ReadText(std::min(*room, kMaxText), text)) {
            if (room && *room >= kMaxText) {
                m_refusedToolTexts.Refuse([&] {
                    return "mainwindow: the text of the tool message " + FormatString("0x%X", message) +
                           " is refused: it is longer than " + std::to_string(kMaxText) +
                           " bytes, all a window event's text may hold";
                });
            } else {
                queue->RefuseForRoom();
            }
            return;
        }
        cells.emplace_back(std::move(text));
    }
    PushEvent(std::move(cells));
}

bool CMainWindow::SendToProgram(std::uint32_t program, std::uint32_t message, std::uint32_t wParam,
                                std::uint32_t lParam)
{
    // Our own number is no program: a record to it would come back through
    // this window's procedure to the plug-in that sent it.
    if (program == m_processId)
        return false;
    platform::CMessageLink::SSend send{program, {message, wParam, lParam}};
    SendToPrograms({&send, 1});
    return send.outcome == platform::CMessageLink::SSend::EOutcome::Answered;
}

void CMainWindow::SayGoodbye(std::uint32_t program, std::uint32_t message)
{
    if (!m_goodbyes)
        SendToProgram(program, message, 0, 0);
    else if (program != m_processId)
        m_goodbyes->push_back({program, {message, 0, 0}});
}

void CMainWindow::SendToPrograms(std::span<platform::CMessageLink::SSend> sends)
{
    // A waiting send serves our own endpoint, so the programs' records
    // meanwhile (their further requests) still reach the plug-ins. Once the
    // window is gone the endpoint is too, but the plug-ins still tell their
    // programs goodbye at the end of the run.
    // A program that does not take its record in time is let go of, as one
    // that has ended: the game goes on.
    m_link.SendTogether(sends);
    for (const platform::CMessageLink::SSend& send : sends) {
        if (send.outcome == platform::CMessageLink::SSend::EOutcome::Dropped)
            WriteDebugLogLine("mainwindow: the debugger program " + std::to_string(send.target) +
                              " did not answer in time and is dropped");
    }
}

void CMainWindow::OpenMessageLink()
{
    const platform::WindowHandle window = m_window.GetHandle();
    const bool opened = m_link.Open(m_processId, [window](const platform::CMessageLink::SRecord& record) {
        // The programs speak in user messages; the window's own (closing,
        // painting, input, and its private ending message among the user
        // messages) are not theirs to send.
        if (record.message < platform::wm::User || record.message == kEndingMessage)
            return 0;
        return static_cast<std::int32_t>(platform::SendWindowMessage(
            window, record.message, record.wParam, static_cast<std::int32_t>(record.lParam)));
    });
    if (!opened)
        WriteDebugLogLine("mainwindow: the debugger link cannot be opened");
}

void CMainWindow::CloseMessageLink()
{
    // Records posted while the game was held (waits nested too deep to
    // take them) go with the endpoint; their programs get their goodbyes,
    // and the log says what they sent in vain.
    std::string told;
    for (const platform::CMessageLink::SUntaken& untaken : m_link.Close())
        told += (told.empty() ? " " : ", ") + std::to_string(untaken.records) + " of the debugger program " +
                std::to_string(untaken.program);
    if (!told.empty())
        WriteDebugLogLine("mainwindow: records not taken before the end:" + told);
}

} // namespace mainwindow

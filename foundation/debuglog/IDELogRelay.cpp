#include "foundation/debuglog/IDELogRelay.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/host/WindowServices.h"
#include "foundation/win32only/FileMapping.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace debuglog {

namespace {

constexpr const char* kOutputMapping = "QuillVMOutput";
// WM_USER, with no parameters.
constexpr std::uint32_t kOutputMessage = 0x400;

// The environment's link number; 0 without the switch "H".
std::uint32_t EnvironmentNumber()
{
    IIDEWnd* ide = host::QueryMainSystem<IIDEWnd>(IID_IIDEWnd);
    return ide ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ide->GetHandle())) : 0;
}

} // namespace

CIDELogRelay& CIDELogRelay::Get()
{
    // Never destroyed: threads may still log while the process exits.
    static auto* relay = new CIDELogRelay;
    return *relay;
}

void CIDELogRelay::SetServingThread()
{
    const std::lock_guard lock(m_mutex);
    m_servingThread = std::this_thread::get_id();
    if (m_state == EState::Ended)
        m_state = EState::Starting;
}

void CIDELogRelay::ClearServingThread()
{
    const std::lock_guard lock(m_mutex);
    m_servingThread = std::thread::id();
    m_state = EState::Ended;
    m_kept.clear();
    m_keptBytes = 0;
    m_handed.clear();
    m_delivered.notify_all();
}

void CIDELogRelay::Serve()
{
    std::unique_lock lock(m_mutex);
    if (m_delivering || m_servingThread != std::this_thread::get_id())
        return;
    if (m_state == EState::Starting) {
        // Until the main system is there, nobody can tell where to.
        if (!host::GetMainSystem())
            return;
        m_state = EState::Serving;
        // Nothing is handed over before: the kept texts are the first.
        for (std::string& text : m_kept)
            m_handed.push_back(std::make_shared<SHandedText>(SHandedText{std::move(text), false}));
        m_kept.clear();
        m_keptBytes = 0;
    }
    while (!m_handed.empty()) {
        const std::shared_ptr<SHandedText> handed = m_handed.front();
        m_handed.pop_front();
        m_delivering = true;
        lock.unlock();
        Deliver(handed->text);
        lock.lock();
        m_delivering = false;
        handed->done = true;
        m_delivered.notify_all();
    }
}

void CIDELogRelay::Send(const std::string& text)
{
    // Without the main system, whether the switch named an environment is
    // not known yet.
    const bool known = host::GetMainSystem() != nullptr;
    const std::uint32_t environment = known ? EnvironmentNumber() : 0;
    std::unique_lock lock(m_mutex);
    if (m_state == EState::Starting) {
        if (!known || environment != 0)
            Keep(text);
        return;
    }
    if (m_state == EState::Ended || environment == 0)
        return;
    if (m_servingThread == std::this_thread::get_id()) {
        lock.unlock();
        Deliver(text);
        return;
    }
    const auto handed = std::make_shared<SHandedText>();
    handed->text = text;
    m_handed.push_back(handed);
    const std::thread::id serving = m_servingThread;
    m_delivered.wait_for(lock, kHandOverWait,
                         [&] { return handed->done || m_servingThread != serving; });
    // Not taken in time: it is not sent later either.
    const auto left = std::find(m_handed.begin(), m_handed.end(), handed);
    if (left != m_handed.end())
        m_handed.erase(left);
}

void CIDELogRelay::Keep(const std::string& text)
{
    // One text beyond the bound would push out all the others, and still
    // not fit.
    if (text.size() > kKeptBytes)
        return;
    m_kept.push_back(text);
    m_keptBytes += text.size();
    while (m_kept.size() > kKeptTexts || m_keptBytes > kKeptBytes) {
        m_keptBytes -= m_kept.front().size();
        m_kept.pop_front();
    }
}

void CIDELogRelay::Deliver(const std::string& text)
{
    const std::uint32_t environment = EnvironmentNumber();
    IDebugLink* link = host::QueryMainSystem<IDebugLink>(IID_IDebugLink);
    if (environment == 0 || !link || text.size() >= std::numeric_limits<std::uint32_t>::max())
        return;
    win32only::CFileMapping mapping;
    // The name is made of zeros: the text's NUL is there already.
    if (!mapping.Create(kOutputMapping, static_cast<std::uint32_t>(text.size() + 1)) ||
        !mapping.Write(0, text.data(), text.size()))
        return;
    // The environment reads the mapping while it handles the message.
    link->SendToProgram(environment, kOutputMessage, 0, 0);
}

} // namespace debuglog

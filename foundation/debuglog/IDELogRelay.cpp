#include "foundation/debuglog/IDELogRelay.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"
#include "foundation/win32only/FileMapping.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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
}

void CIDELogRelay::ClearServingThread()
{
    const std::lock_guard lock(m_mutex);
    m_servingThread = std::thread::id();
    m_handed.clear();
    m_delivered.notify_all();
}

void CIDELogRelay::Serve()
{
    std::unique_lock lock(m_mutex);
    if (m_delivering || m_servingThread != std::this_thread::get_id())
        return;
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
    if (EnvironmentNumber() == 0)
        return;
    std::unique_lock lock(m_mutex);
    if (m_servingThread == std::thread::id())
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

void CIDELogRelay::Deliver(const std::string& text)
{
    const std::uint32_t environment = EnvironmentNumber();
    IDebugLink* link = host::QueryMainSystem<IDebugLink>(IID_IDebugLink);
    if (environment == 0 || !link || text.size() >= std::numeric_limits<std::uint32_t>::max())
        return;
    win32only::CFileMapping mapping;
    if (!mapping.Create(kOutputMapping, static_cast<std::uint32_t>(text.size() + 1)))
        return;
    auto* bytes = static_cast<char*>(mapping.GetAddress());
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
    mapping.Unmap();
    // The environment reads the mapping while it handles the message.
    link->SendToProgram(environment, kOutputMessage, 0, 0);
}

} // namespace debuglog

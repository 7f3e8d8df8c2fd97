/*
 * Keeps one channel per number, made through the channel list at the first request and handed back
 * to it by ReleaseChannel. Lookups and changes of the map happen under its lock, but a returned
 * channel is used outside that lock and must not be used once its number is released.
 */
#include "sound/LowLevelChannelList.h"

#include "sound/SoundChannelList.h"

namespace zure {

CSoundChannel* CLowLevelChannelList::GetOrCreateChannel(int number, bool streaming)
{
    thread::CCriticalLock lock(m_channels.GetSection());
    auto& channels = m_channels.Get();
    if (const auto found = channels.find(number); found != channels.end())
        return found->second;
    if (!m_channelList)
        return nullptr;
    CSoundChannel* channel = m_channelList->CreateChannel(streaming);
    // A failed creation stores nothing, so a later call tries again and CollectDebugInfo meets no
    // null channel.
    if (channel)
        channels.emplace(number, channel);
    return channel;
}

CSoundChannel* CLowLevelChannelList::Find(int number)
{
    thread::CCriticalLock lock(m_channels.GetSection());
    const auto found = m_channels.Get().find(number);
    return found != m_channels.Get().end() ? found->second : nullptr;
}

bool CLowLevelChannelList::ReleaseChannel(int number)
{
    thread::CCriticalLock lock(m_channels.GetSection());
    auto& channels = m_channels.Get();
    const auto found = channels.find(number);
    if (found == channels.end())
        return false;
    CSoundChannel* channel = found->second;
    // The entry goes first, so the number is given up even when the channel list reports failure.
    channels.erase(found);
    return m_channelList && m_channelList->ReleaseChannel(channel);
}

int CLowLevelChannelList::FindFreeNumber(int first, int end)
{
    thread::CCriticalLock lock(m_channels.GetSection());
    return zure::FindFreeNumber(m_channels.Get(), first, end);
}

void CLowLevelChannelList::CollectDebugInfo(std::vector<SChannelDebugInfo>& list)
{
    thread::CCriticalLock lock(m_channels.GetSection());
    for (const auto& [number, channel] : m_channels.Get())
        list.push_back(MakeChannelDebugInfo(1, number, *channel));
}

} // namespace zure

/*
 * Routes each request for a sound number to that number's channel set, found in a map under the
 * map's lock. Picking a channel or setting options makes the set when the number has none; the
 * other requests leave the map as it is. The channel list must be set before the first pick and
 * must outlive this object, since the sets hand their channels back to it when destroyed.
 */
#include "sound/HighLevelChannelList.h"

#include "sound/MultiChannelSet.h"
#include "sound/SoundChannelList.h"

namespace zure {

CHighLevelChannelList::CHighLevelChannelList() = default;

CHighLevelChannelList::~CHighLevelChannelList()
{
    thread::CCriticalLock lock(m_sets.GetSection());
    m_sets.Get().clear(); // each set hands its channels back
}

CMultiChannelSet& CHighLevelChannelList::GetOrCreateSet(int number)
{
    // operator[] puts a null entry in for a new number, filled at once; the caller's lock keeps
    // others from seeing it in between.
    auto& set = m_sets.Get()[number];
    if (!set)
        set = std::make_unique<CMultiChannelSet>(m_channelList, m_minimumPosition, m_overlap);
    return *set;
}

CSoundChannel* CHighLevelChannelList::PickChannelForName(int number, const std::string& name)
{
    if (!m_channelList)
        return nullptr;
    thread::CCriticalLock lock(m_sets.GetSection());
    return GetOrCreateSet(number).PickChannelByName(name);
}

CSoundChannel* CHighLevelChannelList::PickChannelForData(int number, const void* image)
{
    if (!m_channelList)
        return nullptr;
    thread::CCriticalLock lock(m_sets.GetSection());
    return GetOrCreateSet(number).PickChannelByData(image);
}

bool CHighLevelChannelList::SetOptions(int number, int minimumPosition, bool overlap)
{
    thread::CCriticalLock lock(m_sets.GetSection());
    GetOrCreateSet(number).SetOptions(minimumPosition, overlap);
    return true;
}

bool CHighLevelChannelList::ReleaseChannels(int number)
{
    thread::CCriticalLock lock(m_sets.GetSection());
    const auto found = m_sets.Get().find(number);
    if (found == m_sets.Get().end())
        return false;
    // The emptied set stays in the map with its options, so IsUsed still says true for the number.
    found->second->ReleaseAll();
    return true;
}

bool CHighLevelChannelList::IsSoundPlaying(int number)
{
    thread::CCriticalLock lock(m_sets.GetSection());
    const auto found = m_sets.Get().find(number);
    return found != m_sets.Get().end() && found->second->IsAnyPlaying();
}

bool CHighLevelChannelList::IsUsed(int number)
{
    thread::CCriticalLock lock(m_sets.GetSection());
    return m_sets.Get().count(number) != 0;
}

int CHighLevelChannelList::FindFreeNumber(int first, int end)
{
    thread::CCriticalLock lock(m_sets.GetSection());
    return zure::FindFreeNumber(m_sets.Get(), first, end);
}

void CHighLevelChannelList::CollectDebugInfo(std::vector<SChannelDebugInfo>& list)
{
    thread::CCriticalLock lock(m_sets.GetSection());
    for (const auto& [number, set] : m_sets.Get())
        set->CollectDebugInfo(number, list);
}

} // namespace zure

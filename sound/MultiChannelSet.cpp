/*
 * Finds or makes the channel for each play of one sound number. Two multimaps, one keyed by name
 * and one by image address, share the logic of Pick: it looks at the key's channels, may refuse
 * the play or reuse a channel, and otherwise asks the channel list for a new one. Each pick also
 * sweeps stopped channels out of both maps, so a finished channel stays until then or until
 * ReleaseAll.
 */
#include "sound/MultiChannelSet.h"

#include "sound/SoundChannel.h"
#include "sound/SoundChannelList.h"
#include "sound/output/SoundBuffer.h"

namespace zure {

namespace {

template <class Map>
void ReleaseStopped(Map& map, CSoundChannelList* list, CSoundChannel* except)
{
    for (auto it = map.begin(); it != map.end();) {
        CSoundChannel* channel = it->second;
        if (channel && channel != except && !channel->GetBuffer()->IsPlaying()) {
            list->ReleaseChannel(channel);
            // erase gives the next iterator, so the walk goes on past the removed entry.
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

template <class Map>
void ReleaseEvery(Map& map, CSoundChannelList* list)
{
    for (auto& [key, channel] : map)
        list->ReleaseChannel(channel);
    // Clearing lets a second ReleaseAll, such as the destructor's, hand nothing back twice.
    map.clear();
}

template <class Map>
bool AnyPlaying(const Map& map)
{
    for (const auto& [key, channel] : map) {
        if (channel && channel->GetBuffer()->IsPlaying())
            return true;
    }
    return false;
}

} // namespace

template <class Map>
CSoundChannel* CMultiChannelSet::Pick(Map& map, const typename Map::key_type& key)
{
    const auto [first, last] = map.equal_range(key);
    if (first != last) {
        if (m_minimumPosition > 0) {
            // With a minimum of 100, a channel of the key playing at 40 refuses the new play,
            // while one at 150 does not.
            for (auto it = first; it != last; ++it) {
                ISoundBuffer* buffer = it->second->GetBuffer();
                if (buffer->IsPlaying() && buffer->GetPosition() < m_minimumPosition) {
                    ReleaseStoppedChannels(nullptr);
                    return nullptr;
                }
            }
        }
        if (!m_overlap) {
            CSoundChannel* channel = first->second;
            // The sweep may erase entries of either map, so the channel was read from its iterator
            // beforehand, and it is named as the exception because it would be given away if it
            // had already stopped.
            ReleaseStoppedChannels(channel);
            channel->GetBuffer()->Stop();
            return channel;
        }
    }
    ReleaseStoppedChannels(nullptr);
    CSoundChannel* channel = m_channelList->CreateChannel(false);
    if (channel)
        map.emplace(key, channel);
    return channel;
}

CSoundChannel* CMultiChannelSet::PickChannelByName(const std::string& name)
{
    return Pick(m_byName, name);
}

CSoundChannel* CMultiChannelSet::PickChannelByData(const void* image)
{
    return Pick(m_byData, image);
}

void CMultiChannelSet::ReleaseStoppedChannels(CSoundChannel* except)
{
    ReleaseStopped(m_byName, m_channelList, except);
    ReleaseStopped(m_byData, m_channelList, except);
}

void CMultiChannelSet::ReleaseAll()
{
    ReleaseEvery(m_byName, m_channelList);
    ReleaseEvery(m_byData, m_channelList);
}

bool CMultiChannelSet::IsAnyPlaying() const
{
    return AnyPlaying(m_byName) || AnyPlaying(m_byData);
}

void CMultiChannelSet::CollectDebugInfo(int number, std::vector<SChannelDebugInfo>& list) const
{
    for (const auto& [name, channel] : m_byName)
        list.push_back(MakeChannelDebugInfo(0, number, *channel));
    for (const auto& [image, channel] : m_byData)
        list.push_back(MakeChannelDebugInfo(0, number, *channel));
}

} // namespace zure

#pragma once

#include "sound/ChannelDebugInfo.h"

#include <map>
#include <string>

namespace zure {

class CSoundChannel;
class CSoundChannelList;

// The channels of one sound number: each play picks or makes a channel
// for its name (or for the address of its file image) and finished ones
// are handed back to the channel list at the next play.
class CMultiChannelSet {
public:
    CMultiChannelSet(CSoundChannelList* list, int minimumPosition, bool overlap)
        : m_channelList(list), m_minimumPosition(minimumPosition), m_overlap(overlap)
    {
    }
    virtual ~CMultiChannelSet() { ReleaseAll(); }
    CMultiChannelSet(const CMultiChannelSet&) = delete;
    CMultiChannelSet& operator=(const CMultiChannelSet&) = delete;

    // Null when the play is refused (a channel of the key still plays before
    // the minimum position) or no channel can be made. Without overlap the
    // key's first channel comes back stopped, for the caller to reload.
    CSoundChannel* PickChannelByName(const std::string& name);
    CSoundChannel* PickChannelByData(const void* image);
    void ReleaseStoppedChannels(CSoundChannel* except);
    void ReleaseAll();
    bool IsAnyPlaying() const;
    void CollectDebugInfo(int number, std::vector<SChannelDebugInfo>& list) const;

    void SetOptions(int minimumPosition, bool overlap)
    {
        m_minimumPosition = minimumPosition;
        m_overlap = overlap;
    }

private:
    template <class Map>
    CSoundChannel* Pick(Map& map, const typename Map::key_type& key);

    CSoundChannelList* m_channelList;
    int m_minimumPosition;
    bool m_overlap;
    std::multimap<std::string, CSoundChannel*> m_byName;
    std::multimap<const void*, CSoundChannel*> m_byData;
};

} // namespace zure

/*
 * Declares a map from sound numbers to channel sets that guards itself with one lock and makes
 * sets on demand.
 */
#pragma once

#include "foundation/thread/CriticalSection.h"
#include "sound/ChannelDebugInfo.h"

#include <map>
#include <memory>
#include <string>

namespace zure {

class CMultiChannelSet;
class CSoundChannel;
class CSoundChannelList;

// Sound numbers to their channel sets. A set, once made, stays until the
// list goes.
class CHighLevelChannelList {
public:
    CHighLevelChannelList();
    // Defined in the .cpp, where CMultiChannelSet is complete: unique_ptr cannot delete a set of
    // an incomplete type.
    virtual ~CHighLevelChannelList();
    CHighLevelChannelList(const CHighLevelChannelList&) = delete;
    CHighLevelChannelList& operator=(const CHighLevelChannelList&) = delete;

    // Reaches only sets made later, as a set keeps the pointer it was built with.
    void SetChannelList(CSoundChannelList* list) { m_channelList = list; }
    CSoundChannelList* GetChannelList() const { return m_channelList; }
    thread::CCriticalSection& GetSection() { return m_sets.GetSection(); }

    // The caller holds the lock.
    CMultiChannelSet& GetOrCreateSet(int number);
    CSoundChannel* PickChannelForName(int number, const std::string& name);
    CSoundChannel* PickChannelForData(int number, const void* image);
    bool SetOptions(int number, int minimumPosition, bool overlap);
    bool ReleaseChannels(int number);
    bool IsSoundPlaying(int number);
    // True once a set exists, even one made by SetOptions that holds no channel.
    bool IsUsed(int number);
    int FindFreeNumber(int first, int end);
    void CollectDebugInfo(std::vector<SChannelDebugInfo>& list);

private:
    CSoundChannelList* m_channelList = nullptr;
    thread::CCriticalObject<std::map<int, std::unique_ptr<CMultiChannelSet>>> m_sets;
    // Starting options of a new set; SetOptions changes the set's own copy and not these.
    int m_minimumPosition = 0;
    bool m_overlap = true;
};

} // namespace zure

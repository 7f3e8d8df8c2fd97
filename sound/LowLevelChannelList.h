#pragma once

#include "foundation/thread/CriticalSection.h"
#include "sound/ChannelDebugInfo.h"

#include <map>

namespace zure {

class CSoundChannel;
class CSoundChannelList;

// Channel numbers to the channels the script drives one by one. The
// channels belong to the channel list.
class CLowLevelChannelList {
public:
    CLowLevelChannelList() = default;
    virtual ~CLowLevelChannelList() = default;
    CLowLevelChannelList(const CLowLevelChannelList&) = delete;
    CLowLevelChannelList& operator=(const CLowLevelChannelList&) = delete;

    void SetChannelList(CSoundChannelList* list) { m_channelList = list; }

    // The number's channel (its buffer kind kept), or a new one of the kind.
    CSoundChannel* GetOrCreateChannel(int number, bool streaming);
    // Null when the number has none.
    CSoundChannel* Find(int number);
    bool ReleaseChannel(int number);
    int FindFreeNumber(int first, int end);
    void CollectDebugInfo(std::vector<SChannelDebugInfo>& list);

private:
    CSoundChannelList* m_channelList = nullptr;
    thread::CCriticalObject<std::map<int, CSoundChannel*>> m_channels;
};

} // namespace zure

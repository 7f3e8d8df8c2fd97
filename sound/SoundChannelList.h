#pragma once

#include "foundation/thread/CriticalSection.h"

#include <list>
#include <map>

class ITimer;

namespace zure {

class CSoundChannel;
class ISoundBufferFactory;

// Makes, owns and deletes every channel, in creation order.
class CSoundChannelList {
public:
    CSoundChannelList() = default;
    virtual ~CSoundChannelList();
    CSoundChannelList(const CSoundChannelList&) = delete;
    CSoundChannelList& operator=(const CSoundChannelList&) = delete;

    // Once; adds a reference to the factory. False when one is set already.
    bool SetFactory(ISoundBufferFactory* factory, ITimer* timer);
    bool HasFactory() const { return m_factory != nullptr; }

    // A new channel over a new buffer of the kind; null when none is made.
    CSoundChannel* CreateChannel(bool streaming);
    // Stops, empties and deletes the channel; the result of its unload.
    bool ReleaseChannel(CSoundChannel* channel);
    // Calls back for every channel under the list's lock.
    void ForEachChannel(void (*callback)(void* context, CSoundChannel* channel), void* context);

private:
    ISoundBufferFactory* m_factory = nullptr;
    ITimer* m_timer = nullptr;
    thread::CCriticalObject<std::list<CSoundChannel*>> m_channels;
};

// The lowest number n with first <= n < end that the map does not hold; 0
// when there is none.
template <class Map>
int FindFreeNumber(const Map& map, int first, int end)
{
    for (int n = first; n < end; ++n) {
        if (map.find(n) == map.end())
            return n;
    }
    return 0;
}

} // namespace zure

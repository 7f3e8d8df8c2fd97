/*
 * Makes sound channels over buffers from one factory, keeps them in a locked list and deletes
 * them. The factory has to be set first, since no channel can be made without it, and the list
 * holds a reference to it until its own end. Creation, release and walks over the channels take
 * the list's lock. A debug snapshot of a channel can be built as well.
 */
#include "sound/SoundChannelList.h"

#include "sound/ChannelDebugInfo.h"
#include "sound/SoundChannel.h"
#include "sound/output/SoundBuffer.h"

#include <algorithm>

namespace zure {

SChannelDebugInfo MakeChannelDebugInfo(std::uint8_t kind, int number, CSoundChannel& channel)
{
    // The volume taken is the buffer's current one, which a fade moves, not the channel's own
    // setting.
    SChannelDebugInfo info;
    info.kind = kind;
    info.number = number;
    info.name = channel.GetName();
    info.group = channel.GetGroup();
    ISoundBuffer* buffer = channel.GetBuffer();
    info.playing = buffer->IsPlaying();
    info.volume = buffer->GetVolume();
    info.position = buffer->GetPosition();
    info.length = buffer->GetLength();
    return info;
}

std::vector<SChannelDebugInfo>& GetChannelDebugInfoList()
{
    static std::vector<SChannelDebugInfo> list;
    return list;
}

CSoundChannelList::~CSoundChannelList()
{
    {
        // The inner scope gives the lock back before the factory is released; the channels go
        // first because their buffers came from it.
        thread::CCriticalLock lock(m_channels.GetSection());
        for (CSoundChannel* channel : m_channels.Get())
            delete channel; // cancels its fade, stops and empties its buffer
        m_channels.Get().clear();
    }
    if (m_factory)
        m_factory->Release();
}

bool CSoundChannelList::SetFactory(ISoundBufferFactory* factory, ITimer* timer)
{
    // A second factory is refused, so all channels share one source and one timer.
    if (m_factory || !factory)
        return false;
    factory->AddRef();
    m_factory = factory;
    m_timer = timer;
    return true;
}

CSoundChannel* CSoundChannelList::CreateChannel(bool streaming)
{
    if (!m_factory)
        return nullptr;
    ISoundBuffer* buffer = m_factory->CreateBuffer(streaming);
    if (!buffer)
        return nullptr;
    // The channel takes over the buffer's reference, so nothing is released here.
    auto* channel = new CSoundChannel(buffer, m_timer, streaming);
    thread::CCriticalLock lock(m_channels.GetSection());
    m_channels.Get().push_back(channel);
    return channel;
}

bool CSoundChannelList::ReleaseChannel(CSoundChannel* channel)
{
    if (!channel)
        return false;
    thread::CCriticalLock lock(m_channels.GetSection());
    // The fade is cancelled before the buffer is stopped and emptied, so that it does not work on
    // a buffer being unloaded. The unload result is saved because the channel is gone by the
    // return.
    channel->StopFade();
    channel->GetBuffer()->Stop();
    const bool unloaded = channel->GetBuffer()->Unload();
    auto& channels = m_channels.Get();
    channels.erase(std::remove(channels.begin(), channels.end(), channel), channels.end());
    delete channel;
    return unloaded;
}

void CSoundChannelList::ForEachChannel(void (*callback)(void* context, CSoundChannel* channel), void* context)
{
    // The callback must not release a channel: the erase would invalidate the list node this loop
    // stands on.
    thread::CCriticalLock lock(m_channels.GetSection());
    for (CSoundChannel* channel : m_channels.Get())
        callback(context, channel);
}

} // namespace zure

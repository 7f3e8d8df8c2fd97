/*
 * Brings sounds from the source or from memory into channels and passes play, stop and seek calls
 * on to the channels' buffers. The calls that take a channel number look it up in m_lowLevel,
 * while PlayByName and PlayFromMemory let m_highLevel choose a channel. Loads follow one order:
 * sound data, then group where one is set, then volume, because the volume depends on the group.
 * Init has to succeed first, since it is what gives both numbered lists and the volume changer
 * their channel list.
 */
#include "sound/SoundSystem.h"

#include "foundation/common/Memory.h"
#include "sound/SoundChannel.h"
#include "sound/VolumeChanger.h"
#include "sound/output/SoundBuffer.h"

namespace zure {

CSoundSystem::~CSoundSystem()
{
    // The sets first (they hand their channels back), then the numbers,
    // then the channels themselves, then the source: the members' reverse
    // order already says so.
}

bool CSoundSystem::Init(ISoundBufferFactory* factory, ITimer* timer)
{
    if (m_initialised || !m_source.Open() || !m_channelList.SetFactory(factory, timer))
        return false;
    m_lowLevel.SetChannelList(&m_channelList);
    m_highLevel.SetChannelList(&m_channelList);
    if (m_changer)
        m_changer->SetChannelList(&m_channelList);
    m_initialised = true;
    return true;
}

void CSoundSystem::ApplyVolume(CSoundChannel* channel)
{
    // Without a changer the channel gets full volume, whatever its own volume or group.
    const float volume = m_changer ? m_changer->GetChannelVolume(channel) : 1.0f;
    channel->Fade(volume, 0, false, -1);
}

bool CSoundSystem::LoadChannelByName(CSoundChannel* channel, const std::string& name, const std::string& filterName)
{
    if (!channel)
        return false;
    IMemory* memory = m_source.LoadSound(name);
    if (!memory)
        return false;
    const bool loaded = channel->LoadSound(name, memory, filterName);
    // The block from LoadSound is this method's to release, whether or not the channel could load
    // it.
    memory->Release();
    if (!loaded)
        return false;
    const SSoundInfo* info = m_source.FindSoundInfo(name);
    // A record without a group (-1), or no record, falls back to the channel's default. This must
    // come before ApplyVolume, which reads the group.
    channel->SetGroup(info && info->group >= 0 ? info->group : channel->GetDefaultGroup());
    // Negative points, such as the -1 and -1 of a WAV with unknown frame size, leave the buffer's
    // own loop setting alone.
    if (info && info->loopStart >= 0 && info->loopEnd >= 0)
        channel->GetBuffer()->SetLoopPoints(info->loopStart, info->loopEnd);
    ApplyVolume(channel);
    return true;
}

bool CSoundSystem::PlayByName(int number, const std::string& name)
{
    CSoundChannel* channel = m_highLevel.PickChannelForName(number, name);
    return channel && LoadChannelByName(channel, name, "") && channel->GetBuffer()->Play();
}

bool CSoundSystem::PlayFromMemory(int number, const void* image, int size, int startMs)
{
    if (!image || size <= 0)
        return false;
    CSoundChannel* channel = m_highLevel.PickChannelForData(number, image);
    if (!channel || !channel->LoadFromMemory(image, size, ""))
        return false;
    // The result of the seek is not looked at: playback starts even when the position is refused.
    channel->GetBuffer()->Seek(startMs);
    ApplyVolume(channel);
    return channel->GetBuffer()->Play();
}

bool CSoundSystem::LoadChannelFromMemory(int number, const void* image, int size, int group, bool* loaded)
{
    // The channel is created when the number is new, so false means that no channel could be had,
    // not that the image was bad.
    CSoundChannel* channel = m_lowLevel.GetOrCreateChannel(number, true);
    if (!channel)
        return false;
    // A load that fails leaves the channel empty.
    const bool decoded = channel->LoadFromMemory(image, size, "");
    if (loaded)
        *loaded = decoded;
    // Group and volume are set even after a failed decode; the return value stays true and only
    // loaded tells the difference.
    channel->SetGroup(group >= 0 ? group : channel->GetDefaultGroup());
    ApplyVolume(channel);
    return true;
}

bool CSoundSystem::PlayChannel(int number)
{
    CSoundChannel* channel = m_lowLevel.Find(number);
    if (!channel)
        return false;
    // ApplyVolume would end a running fade, so a channel that is fading keeps it and starts at its
    // present volume.
    if (!channel->IsFading())
        ApplyVolume(channel);
    return channel->GetBuffer()->Play();
}

bool CSoundSystem::StopChannel(int number)
{
    CSoundChannel* channel = m_lowLevel.Find(number);
    return channel && channel->GetBuffer()->Stop();
}

bool CSoundSystem::IsChannelPlaying(int number)
{
    CSoundChannel* channel = m_lowLevel.Find(number);
    return channel && channel->GetBuffer()->IsPlaying();
}

bool CSoundSystem::SeekChannel(int number, int ms)
{
    CSoundChannel* channel = m_lowLevel.Find(number);
    return channel && channel->GetBuffer()->Seek(ms);
}

int CSoundSystem::GetChannelPosition(int number)
{
    CSoundChannel* channel = m_lowLevel.Find(number);
    // A number without a channel reads as position 0, the same as a sound at its start.
    return channel ? channel->GetBuffer()->GetPosition() : 0;
}

bool CSoundSystem::SetChannelSetOptions(int number, int minimumPositionMs, bool overlap)
{
    return m_highLevel.SetOptions(number, minimumPositionMs, overlap);
}

void CSoundSystem::CollectChannelDebugInfo()
{
    // The list is shared and refilled at each call, low-level channels first; without the clear,
    // old entries would pile up.
    std::vector<SChannelDebugInfo>& list = GetChannelDebugInfoList();
    list.clear();
    m_lowLevel.CollectDebugInfo(list);
    m_highLevel.CollectDebugInfo(list);
}

} // namespace zure

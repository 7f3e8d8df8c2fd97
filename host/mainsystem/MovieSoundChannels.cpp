/*
 * Lets movie playback use the channels of the sound engine. The sound system is looked up again on
 * every call, so no pointer is kept that could outlive it. Without a sound system each operation
 * reports false, or position 0.
 */
#include "host/mainsystem/MovieSoundChannels.h"

#include "sound/SoundChannel.h"
#include "sound/SoundSystem.h"
#include "sound/ZureSoundEngine.h"
#include "sound/output/SoundBuffer.h"

namespace mainsystem {

bool CMovieSoundChannels::LoadChannelFromMemory(int channel, const void* image, int size, int group)
{
    zure::CSoundSystem* system = zure::GetSoundSystem();
    bool loaded = false;
    // Both results count: the call itself must succeed and the flag it fills in must say that the
    // sound was loaded.
    if (!system || !system->LoadChannelFromMemory(channel, image, size, group, &loaded) || !loaded)
        return false;
    // A movie's sound plays once: its end is the movie's end.
    zure::CSoundChannel* movie = system->GetLowLevelList().Find(channel);
    // Fails as well when the channel just loaded is not in the list.
    return movie && movie->GetBuffer()->SetLoopCount(1);
}

bool CMovieSoundChannels::PlayChannel(int channel)
{
    zure::CSoundSystem* system = zure::GetSoundSystem();
    return system && system->PlayChannel(channel);
}

bool CMovieSoundChannels::StopChannel(int channel)
{
    zure::CSoundSystem* system = zure::GetSoundSystem();
    return system && system->StopChannel(channel);
}

bool CMovieSoundChannels::SeekChannel(int channel, int ms)
{
    zure::CSoundSystem* system = zure::GetSoundSystem();
    return system && system->SeekChannel(channel, ms);
}

bool CMovieSoundChannels::IsChannelPlaying(int channel)
{
    zure::CSoundSystem* system = zure::GetSoundSystem();
    return system && system->IsChannelPlaying(channel);
}

int CMovieSoundChannels::GetChannelPosition(int channel)
{
    zure::CSoundSystem* system = zure::GetSoundSystem();
    return system ? system->GetChannelPosition(channel) : 0;
}

bool CMovieSoundChannels::ReleaseChannel(int channel)
{
    zure::CSoundSystem* system = zure::GetSoundSystem();
    // Goes through the low-level list, the same one LoadChannelFromMemory searches.
    return system && system->GetLowLevelList().ReleaseChannel(channel);
}

CMovieSoundChannels& GetSoundEngineMovieChannels()
{
    // Made at the first call and shared by all callers.
    static CMovieSoundChannels channels;
    return channels;
}

} // namespace mainsystem

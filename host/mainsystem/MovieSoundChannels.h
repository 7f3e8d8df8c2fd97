#pragma once

#include "images/apeg/MovieSound.h"

namespace mainsystem {

// The sound engine's numbered channels as the movie player uses them: the
// host knows both subsystems and joins them. Every call answers false or 0
// while the sound engine has not started.
class CMovieSoundChannels : public apeg::IMovieSoundChannels {
public:
    bool LoadChannelFromMemory(int channel, const void* image, int size, int group) override;
    bool PlayChannel(int channel) override;
    bool StopChannel(int channel) override;
    bool SeekChannel(int channel, int ms) override;
    bool IsChannelPlaying(int channel) override;
    int GetChannelPosition(int channel) override;
    bool ReleaseChannel(int channel) override;
};

// The one instance the component table registers with the movie player.
CMovieSoundChannels& GetSoundEngineMovieChannels();

} // namespace mainsystem

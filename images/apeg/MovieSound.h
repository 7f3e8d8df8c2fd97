#pragma once

namespace apeg {

// The sound engine's channels as a movie uses them: its sound image loaded
// into a numbered channel that plays once, whose position is the movie's
// clock. The host registers the sound engine's implementation where its
// component table makes the sound engine; without one, movies that carry
// sound do not open.
class IMovieSoundChannels {
public:
    // Loads a whole sound file image into the channel (streaming), in the
    // group given, to be played once.
    virtual bool LoadChannelFromMemory(int channel, const void* image, int size, int group) = 0;
    virtual bool PlayChannel(int channel) = 0;
    virtual bool StopChannel(int channel) = 0;
    virtual bool SeekChannel(int channel, int ms) = 0;
    virtual bool IsChannelPlaying(int channel) = 0;
    // Milliseconds from the start of the sound.
    virtual int GetChannelPosition(int channel) = 0;
    virtual bool ReleaseChannel(int channel) = 0;

protected:
    ~IMovieSoundChannels() = default;
};

// Null while no sound engine is there. Set on the main thread.
IMovieSoundChannels* GetMovieSoundChannels();
void SetMovieSoundChannels(IMovieSoundChannels* channels);

} // namespace apeg

#pragma once

#include "foundation/common/Interface.h"

class ISoundData;
class IWaveFormat;

namespace zure {

// A playable output buffer over sound data. Positions and lengths are
// milliseconds, loop points sample frames, volumes linear factors 0 to 1.
// The static buffer answers the streaming-only operations with false.
class ISoundBuffer : public IInterface {
public:
    virtual bool Load(ISoundData* data, IWaveFormat* format) = 0;
    virtual bool Unload() = 0;
    virtual bool Play() = 0;
    virtual bool Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool SetVolume(float volume) = 0;
    virtual float GetVolume() = 0;
    virtual int GetPosition() = 0;
    virtual int GetLength() = 0;
    // Passes to play; 0 plays endlessly.
    virtual bool SetLoopCount(int count) = 0;
    virtual int GetLoopCount() = 0;
    virtual bool SetLoopPoints(int start, int end) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool IsPaused() = 0;
    virtual bool Seek(int ms) = 0;

protected:
    ~ISoundBuffer() = default;
};

// Makes the buffers of one output device.
class ISoundBufferFactory : public IInterface {
public:
    // A new buffer (count 1): streaming, or holding the whole sound.
    virtual ISoundBuffer* CreateBuffer(bool streaming) = 0;

protected:
    ~ISoundBufferFactory() = default;
};

// The volume as the device takes it, in hundredths of a decibel: 0 and
// below is silent (-10000), 1 and above full (0).
int VolumeToDecibels(float volume);

} // namespace zure

#pragma once

namespace sealengine {

// What an effect view asks of the sound engine: the options of a sound
// number's set of channels, and a sound file image played from memory on
// that set.
class IEffectSound {
public:
    virtual ~IEffectSound() = default;
    virtual bool SetChannelSetOptions(int number, int minimumPositionMs, bool overlap) = 0;
    virtual bool PlayFromMemory(int number, const void* image, int size, int startMs) = 0;
};

// The program's sound engine; both calls fail while it is not started.
IEffectSound& GetProgramEffectSound();

} // namespace sealengine

/*
 * Connects the IEffectSound interface to the program's zure sound system, forwarding each request
 * and its result unchanged.
 */
#include "engine3d/particles/EffectSound.h"

#include "sound/SoundSystem.h"
#include "sound/ZureSoundEngine.h"

namespace sealengine {
namespace {

class CProgramEffectSound final : public IEffectSound {
public:
    bool SetChannelSetOptions(int number, int minimumPositionMs, bool overlap) override
    {
        // Fetched anew on each call, so no pointer is kept between calls; a null system
        // short-circuits the line below to false.
        zure::CSoundSystem* system = zure::GetSoundSystem();
        return system && system->SetChannelSetOptions(number, minimumPositionMs, overlap);
    }
    bool PlayFromMemory(int number, const void* image, int size, int startMs) override
    {
        zure::CSoundSystem* system = zure::GetSoundSystem();
        return system && system->PlayFromMemory(number, image, size, startMs);
    }
};

} // namespace

IEffectSound& GetProgramEffectSound()
{
    // Built on the first call and shared by all callers; it has no members, so sharing it carries
    // no state from one caller to another.
    static CProgramEffectSound sound;
    return sound;
}

} // namespace sealengine

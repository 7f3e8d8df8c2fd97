/*
 * Plays the parts engine's sounds through the shared sound system, which is looked up on each
 * call, so that its absence means a false answer or a skipped step. The manager configures and
 * finally releases the same two sound numbers the factories hand out.
 */
#include "parts/core/PartsSound.h"

#include "sound/SoundSystem.h"
#include "sound/ZureSoundEngine.h"

#include <utility>

namespace partsengine {

namespace {

// How soon the same parts sound may start again.
constexpr int kMinimumRestartMs = 50;

} // namespace

CSound::CSound(int soundNumber, std::string fileName, const void* data, int dataSize)
    : m_soundNumber(soundNumber), m_fileName(std::move(fileName)), m_data(data), m_dataSize(dataSize)
{
}

bool CSound::Play()
{
    zure::CSoundSystem* system = zure::GetSoundSystem();
    if (!system)
        return false;
    // An image in memory takes precedence over the name; sounds from the two factories have none
    // and play by name.
    if (m_data)
        return system->PlayFromMemory(m_soundNumber, m_data, m_dataSize, 0);
    return system->PlayByName(m_soundNumber, m_fileName);
}

CSound* CreatePartsSound(const std::string& name)
{
    return new CSound(kPartsSoundNumber, name);
}

CSound* CreateFlatSound(const std::string& name)
{
    return new CSound(kFlatSoundNumber, name);
}

CSoundManager::~CSoundManager()
{
    if (zure::CSoundSystem* system = zure::GetSoundSystem()) {
        system->GetHighLevelList().ReleaseChannels(kFlatSoundNumber);
        system->GetHighLevelList().ReleaseChannels(kPartsSoundNumber);
    }
}

bool CSoundManager::SetChannelSetOptions()
{
    zure::CSoundSystem* system = zure::GetSoundSystem();
    if (!system)
        return false;
    const bool flat = system->SetChannelSetOptions(kFlatSoundNumber, kMinimumRestartMs, true);
    // Both calls run before the results are combined, so a failure on one number does not leave
    // the other unset.
    const bool parts = system->SetChannelSetOptions(kPartsSoundNumber, kMinimumRestartMs, true);
    return flat && parts;
}

} // namespace partsengine

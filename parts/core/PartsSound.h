#pragma once

#include "foundation/common/Interface.h"
#include "foundation/common/RefCounter.h"

#include <string>

namespace partsengine {

// The sound numbers of the sound engine on which the parts engine plays.
inline constexpr int kFlatSoundNumber = 2;
inline constexpr int kPartsSoundNumber = 3;

class ISound : public IInterface {
public:
    virtual bool Play() = 0;

protected:
    ~ISound() = default;
};

// One sound a part or an animation plays, fire and forget, on a sound
// number of the sound engine: by name from the game's sound archive, or
// from a file image in memory when one is given.
class CSound : public common::SuicideRefCounter<ISound> {
public:
    // The image is borrowed and must outlive the sound.
    CSound(int soundNumber, std::string fileName, const void* data = nullptr, int dataSize = 0);

    // The sound engine's answer; false while it has no sound system.
    bool Play() override;

    int GetSoundNumber() const { return m_soundNumber; }
    const std::string& GetFileName() const { return m_fileName; }

private:
    int m_soundNumber;
    std::string m_fileName;
    const void* m_data;
    int m_dataSize;
};

// A part's state sound (counted, one reference for the caller).
CSound* CreatePartsSound(const std::string& name);
// An animation's sound (counted, one reference for the caller).
CSound* CreateFlatSound(const std::string& name);

// The parts engine's hold on the sound engine: it sets up the two sound
// numbers its sounds play on, and when it goes every parts sound stops.
class CSoundManager {
public:
    CSoundManager() = default;
    ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // The same sound starts again only 50 ms after it last started, and
    // copies may overlap. False when the sound engine has no sound system.
    static bool SetChannelSetOptions();
};

} // namespace partsengine

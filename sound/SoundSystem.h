#pragma once

#include "sound/HighLevelChannelList.h"
#include "sound/LowLevelChannelList.h"
#include "sound/SoundChannelList.h"
#include "sound/SoundFileOBK.h"

#include <string>

class ITimer;

namespace zure {

class CSoundChannel;
class CVolumeChanger;
class ISoundBufferFactory;

// The sound source, the channel list and the two numbered lists, with the
// operations the library and other subsystems use. Main thread.
class CSoundSystem {
public:
    explicit CSoundSystem(CVolumeChanger* changer) : m_changer(changer) {}
    virtual ~CSoundSystem();
    CSoundSystem(const CSoundSystem&) = delete;
    CSoundSystem& operator=(const CSoundSystem&) = delete;

    // Opens the source and takes the factory; false when either fails or
    // this ran before.
    bool Init(ISoundBufferFactory* factory, ITimer* timer);

    // Loads the named sound into the channel: group and loop points from the
    // sound's record, final volume at once.
    bool LoadChannelByName(CSoundChannel* channel, const std::string& name, const std::string& filterName);
    // Fire and forget on a sound number.
    bool PlayByName(int number, const std::string& name);
    bool PlayFromMemory(int number, const void* image, int size, int startMs);
    // A numbered channel (streaming when new) loaded from a file image, in
    // the group given (its default when negative): how a movie's sound is
    // loaded. The channel's position is then the movie's clock.
    // loaded (when given) tells whether the image decoded.
    bool LoadChannelFromMemory(int number, const void* image, int size, int group, bool* loaded = nullptr);
    bool PlayChannel(int number);
    bool StopChannel(int number);
    bool IsChannelPlaying(int number);
    bool SeekChannel(int number, int ms);
    int GetChannelPosition(int number);
    bool SetChannelSetOptions(int number, int minimumPositionMs, bool overlap);
    void CollectChannelDebugInfo();
    // The channel's final volume, set at once.
    void ApplyVolume(CSoundChannel* channel);

    CSoundFileOBK& GetSource() { return m_source; }
    CSoundChannelList& GetChannelList() { return m_channelList; }
    CLowLevelChannelList& GetLowLevelList() { return m_lowLevel; }
    CHighLevelChannelList& GetHighLevelList() { return m_highLevel; }

private:
    CSoundFileOBK m_source;
    CSoundChannelList m_channelList;
    CLowLevelChannelList m_lowLevel;
    CHighLevelChannelList m_highLevel;
    CVolumeChanger* m_changer;
    bool m_initialised = false;
};

} // namespace zure

#pragma once

#include "sound/SoundFileDebug.h"
#include "sound/SoundFileType.h"

#include <map>
#include <string>

class IEXReader;
class IMemory;
class IOBKFactory;
class IOBKFile;

namespace zure {

// Where sounds come from, by name: the first debug folder, the game's sound
// and voice archives (one archive object), the last debug folder. It also
// knows each sound's loop points and group, from the archives' "timemap_"
// tables or from the loose files.
class CSoundFileOBK {
public:
    CSoundFileOBK() = default;
    virtual ~CSoundFileOBK();
    CSoundFileOBK(const CSoundFileOBK&) = delete;
    CSoundFileOBK& operator=(const CSoundFileOBK&) = delete;

    // Once: the archives named after the code file, their time maps, and
    // in debug mode the debug folders. False when an archive that exists
    // cannot be opened (told to the user) or the time maps are bad.
    bool Open();

    // A new block with the sound's file image; null when it is nowhere.
    IMemory* LoadSound(const std::string& name) const;
    const SSoundInfo* FindSoundInfo(const std::string& name) const;
    const SSoundInfo* FindArchiveSoundInfo(const std::string& name) const;
    bool ExistsSound(const std::string& name) const;
    // In milliseconds; 0 when the sound is nowhere or does not decode.
    int GetSoundLength(const std::string& name) const;

    // Reads the "SoundInfo" table of one time map; false without one.
    bool LoadSoundInfo(IEXReader* reader);

private:
    bool OpenArchives(const std::string& prefix);
    bool LoadTimeMaps();

    IOBKFile* m_archive = nullptr;
    std::map<std::string, SSoundInfo> m_archiveInfo;
    CSoundFileDebug m_lastDebug;
    CSoundFileDebug m_firstDebug;
};

// The code file's name without extension, which names the sound archives;
// false without a main system or start ini.
bool GetSoundArchivePrefix(std::string& prefix);

// Adds an archive file to the sound archive object; true when it does not
// exist, false (told to the user) when it exists and cannot be read.
bool OpenSoundArchive(IOBKFactory* factory, const std::string& path);

} // namespace zure

#pragma once

#include "sound/SoundFileType.h"

#include <map>
#include <string>

class IMemory;

namespace zure {

// The loose sound files of one debug folder tree, by file name without
// extension (case kept), with their loop points and the group their
// folders name.
class CSoundFileDebug {
public:
    CSoundFileDebug() = default;
    virtual ~CSoundFileDebug() = default;
    CSoundFileDebug(const CSoundFileDebug&) = delete;
    CSoundFileDebug& operator=(const CSoundFileDebug&) = delete;

    // Enters the files of the folder and of its sub-folders. A folder whose
    // name starts with a number gives that group to what lies in it.
    void Scan(const std::string& folder, int group);
    void AddFile(const std::string& path, int group);

    // The whole file entered under exactly that name; null when none is or
    // it cannot be read.
    IMemory* Load(const std::string& name) const;
    const SSoundInfo* FindSoundInfo(const std::string& name) const;
    bool Exists(const std::string& name) const { return m_paths.count(name) != 0; }

private:
    std::map<std::string, std::string> m_paths;
    std::map<std::string, SSoundInfo> m_infos;
};

} // namespace zure

/*
 * Walks a folder tree and enters each file under its bare name, with its group and the loop points
 * read from the file. Lookups then go by that exact name, and the file's content is read only when
 * it is loaded.
 */
#include "sound/SoundFileDebug.h"

#include "foundation/common/PathString.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"
#include "sound/SoundEngineTexts.h"

#include <cstdio>

namespace zure {

void CSoundFileDebug::Scan(const std::string& folder, int group)
{
    int named = 0;
    // "12_voice" gives group 12; a name without a leading number keeps the group passed down from
    // the parent folder.
    if (std::sscanf(GetFileName(folder).c_str(), "%d", &named) == 1)
        group = named;
    const std::string base = AddBackslash(folder);
    for (const std::string& file : ListFiles(folder))
        AddFile(base + file, group);
    for (const std::string& sub : ListFolders(folder))
        Scan(base + sub, group);
}

void CSoundFileDebug::AddFile(const std::string& path, int group)
{
    const std::string key = RemoveExtension(GetFileName(path));
    // The first file of a name stays and later ones are only logged. A folder's own files are
    // entered before those of its sub-folders, so they win.
    if (!m_paths.emplace(key, path).second) {
        WriteDebugLog(FormatString(texts::kDebugDuplicate, key.c_str()));
        return;
    }
    SSoundInfo& info = m_infos[key];
    info.group = group;
    ReadSoundFileLoopPoints(path, info.loopStart, info.loopEnd);
}

IMemory* CSoundFileDebug::Load(const std::string& name) const
{
    const auto found = m_paths.find(name);
    return found != m_paths.end() ? ReadWholeFileToMemory(found->second, kMaxSoundFileBytes) : nullptr;
}

const SSoundInfo* CSoundFileDebug::FindSoundInfo(const std::string& name) const
{
    const auto found = m_infos.find(name);
    return found != m_infos.end() ? &found->second : nullptr;
}

} // namespace zure

/*
 * Holds a fixed table of group settings, tells listeners about changes and packs the table into a
 * small binary file. The accessors by group go through Find, so a group outside 0 to 63 is refused
 * or reads as a neutral value. SetVolume and SetMute notify the callbacks, but InitFromDefaults
 * and Load write the records silently. InitFromDefaults overwrites the volumes, so it has to run
 * before Load if saved settings are to survive.
 */
#include "sound/SoundVolumeManager.h"

#include "data/savedata/SaveData.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/usernotice/UserNotice.h"
#include "sound/GroupTree.h"
#include "sound/SoundEngineTexts.h"

#include <algorithm>

namespace zure {

SGroupVolumeRecord* CSoundVolumeManager::Find(int group)
{
    return group >= 0 && group < kGroups ? &m_records[group] : nullptr;
}

// The count decides how many groups MakeVolumeFile writes; the setters and getters accept all 64
// groups whatever it is.
bool CSoundVolumeManager::SetCount(int count)
{
    if (count < 0 || count > kGroups)
        return false;
    m_count = count;
    return true;
}

bool CSoundVolumeManager::SetName(int group, const char* name)
{
    SGroupVolumeRecord* record = Find(group);
    if (!record)
        return false;
    record->name = name ? name : "";
    return true;
}

bool CSoundVolumeManager::SetVolume(int group, int volume)
{
    SGroupVolumeRecord* record = Find(group);
    if (!record)
        return false;
    record->volume = std::clamp(volume, 0, 100);
    // Listeners get the clamped value (130 arrives as 100), even when nothing changed. They must
    // not add or clear callbacks from inside the call, as that would upset this walk over the
    // vector.
    for (IChangeVolumeCallback* callback : m_callbacks)
        callback->OnVolumeChanged(group, record->volume);
    return true;
}

bool CSoundVolumeManager::SetMute(int group, bool mute)
{
    SGroupVolumeRecord* record = Find(group);
    if (!record)
        return false;
    record->mute = mute ? 1 : 0;
    for (IChangeVolumeCallback* callback : m_callbacks)
        callback->OnMuteChanged(group, mute);
    return true;
}

const char* CSoundVolumeManager::GetName(int group)
{
    SGroupVolumeRecord* record = Find(group);
    // The pointer belongs to the record and holds only until the group's name is set again.
    return record ? record->name.c_str() : nullptr;
}

int CSoundVolumeManager::GetVolume(int group)
{
    SGroupVolumeRecord* record = Find(group);
    return record ? record->volume : 0;
}

int CSoundVolumeManager::GetDefaultVolume(int group)
{
    SGroupVolumeRecord* record = Find(group);
    return record ? record->defaultVolume : 0;
}

bool CSoundVolumeManager::GetMute(int group)
{
    SGroupVolumeRecord* record = Find(group);
    return record && record->mute != 0;
}

void CSoundVolumeManager::AddCallback(IChangeVolumeCallback* callback)
{
    // The pointer is not owned and must stay valid until ClearCallbacks. One added twice is told
    // twice.
    m_callbacks.push_back(callback);
}

void CSoundVolumeManager::InitFromDefaults()
{
    for (int group = 0; group < kGroups; ++group) {
        // Without a tree each group starts at 0.8, which becomes 80 percent.
        const float fraction = m_tree ? m_tree->GetDefaultVolume(group) : 0.8f;
        // Truncated toward zero, as the percent of 0.999 is 99; a value far
        // outside any int (or no number) is kept within reach of the cast.
        const float scaled = fraction * 100.0f;
        const int percent = scaled == scaled ? static_cast<int>(std::clamp(scaled, -1.0e6f, 1.0e6f)) : 0;
        // The default keeps the unclamped percent: a fraction of 1.5 gives a default of 150 but a
        // volume of 100.
        m_records[group].defaultVolume = percent;
        m_records[group].volume = std::clamp(percent, 0, 100);
    }
}

bool CSoundVolumeManager::Load()
{
    if (!SaveFileExists(kFileName))
        return true;
    std::vector<std::uint8_t> bytes;
    // A file past its bound is as one that does not parse.
    if (host::GetSaveFolderPath().empty())
        return usernotice::Error(FormatString(texts::kVolumeReadFailed, kFileName));
    switch (ReadSaveFile(kFileName, kMaxFileBytes, bytes)) {
    case EBoundedRead::TooLarge: return usernotice::Error(FormatString(texts::kVolumeParseFailed, kFileName));
    case EBoundedRead::Failed: return usernotice::Error(FormatString(texts::kVolumeReadFailed, kFileName));
    case EBoundedRead::Read: break;
    }
    // An empty file counts as a failed read, not as a failed parse.
    if (bytes.empty())
        return usernotice::Error(FormatString(texts::kVolumeReadFailed, kFileName));
    if (!ParseVolumeFile(bytes))
        return usernotice::Error(FormatString(texts::kVolumeParseFailed, kFileName));
    return true;
}

// Byte 1 is the number of entries, and entry i starts at 2 + 3 * i: with two entries they lie at 2
// and 5, and the file needs 8 bytes. Byte 0 and each entry's third byte are ignored. Entries
// before a cut stay applied although the result is false.
bool CSoundVolumeManager::ParseVolumeFile(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 2)
        return false;
    const int count = bytes[1];
    for (int i = 0; i < count; ++i) {
        const std::size_t at = 2 + 3 * static_cast<std::size_t>(i);
        if (at + 3 > bytes.size())
            return false;
        // Entries past the 64th must still be complete but are dropped. The file's count does not
        // change m_count.
        if (SGroupVolumeRecord* record = Find(i)) {
            record->volume = std::min<int>(bytes[at], 100);
            record->mute = bytes[at + 1] != 0 ? 1 : 0;
        }
    }
    return true;
}

std::vector<std::uint8_t> CSoundVolumeManager::MakeVolumeFile() const
{
    // The count fits a byte because SetCount allows at most 64, so the largest file is 2 + 3 * 64
    // = 194 bytes.
    std::vector<std::uint8_t> bytes{0, static_cast<std::uint8_t>(m_count)};
    for (int group = 0; group < m_count; ++group) {
        bytes.push_back(static_cast<std::uint8_t>(m_records[group].volume));
        bytes.push_back(m_records[group].mute != 0 ? 1 : 0);
        bytes.push_back(0);
    }
    return bytes;
}

bool CSoundVolumeManager::Save()
{
    if (!WriteSaveFile(kFileName, MakeVolumeFile()))
        return usernotice::Error(FormatString(texts::kVolumeSaveFailed, kFileName));
    return true;
}

} // namespace zure

#pragma once

#include "sound/SoundVolumeManager.h"

#include <map>

namespace zure {

class CSoundChannel;
class CSoundChannelList;
class IGroupTree;

// The mixer's view of the groups: mute and factor per group, and the
// factor of a group with its parents and the master group 0.
class CGroupVolume {
public:
    CGroupVolume() = default;
    virtual ~CGroupVolume() = default;

    void SetFactor(int group, float factor) { m_entries[group].factor = factor; }
    void SetMute(int group, bool mute) { m_entries[group].mute = mute; }
    float GetFactor(int group, IGroupTree* tree) const;

private:
    struct SEntry {
        bool mute = false;
        float factor = 1.0f;
    };
    float GetOwnFactor(int group) const;

    std::map<int, SEntry> m_entries;
};

// Follows the user's group settings and the application's activity, and
// gives every channel its final volume.
class CVolumeChanger : public IChangeVolumeCallback {
public:
    CVolumeChanger(bool playWhenInactive, bool applicationActive, IGroupTree* tree)
        : m_tree(tree), m_playWhenInactive(playWhenInactive), m_applicationActive(applicationActive)
    {
    }

    void OnVolumeChanged(int group, int volume) override;
    void OnMuteChanged(int group, bool mute) override;

    void SetChannelList(CSoundChannelList* list) { m_channelList = list; }
    void SetPlayWhenInactive(bool value) { m_playWhenInactive = value; }
    void SetApplicationActive(bool value) { m_applicationActive = value; }

    // Sets every live channel's final volume at once (running fades end).
    void ApplyToAllChannels();
    void ApplyToChannel(CSoundChannel* channel);
    float GetChannelVolume(const CSoundChannel* channel) const;
    // The group's factor; 0 while the application is inactive and must not
    // play.
    float GetGroupFactor(int group) const;

private:
    CGroupVolume m_groups;
    IGroupTree* m_tree;
    CSoundChannelList* m_channelList = nullptr;
    bool m_playWhenInactive;
    bool m_applicationActive;
};

} // namespace zure

/*
 * Works out a channel's final volume as its own volume times its group's factor times the tree's
 * internal volume. User changes arrive through the callbacks, which update m_groups and then set
 * every channel again. The setters for activity only store their flag, so ApplyToAllChannels must
 * follow for playing channels to notice.
 */
#include "sound/VolumeChanger.h"

#include "sound/GroupTree.h"
#include "sound/SoundChannel.h"
#include "sound/SoundChannelList.h"

#include <algorithm>
#include <vector>

namespace zure {

float CGroupVolume::GetOwnFactor(int group) const
{
    const auto found = m_entries.find(group);
    if (found == m_entries.end())
        return 1.0f;
    return found->second.mute ? 0.0f : found->second.factor;
}

float CGroupVolume::GetFactor(int group, IGroupTree* tree) const
{
    std::vector<int> chain;
    if (group != 0) {
        chain.push_back(group);
        while (tree) {
            const int parent = tree->GetParentGroup(chain.back());
            // The climb stops at the master group, at no parent, or at a group already in the
            // chain, so a cycle in the tree cannot loop forever.
            if (parent == 0 || parent == -1 || std::find(chain.begin(), chain.end(), parent) != chain.end())
                break;
            chain.push_back(parent);
        }
    }
    // The master counts once, also for group 0 itself. With master 0.5, parent 0.8 and group 0.5
    // the factor is 0.2; one mute in the chain makes it 0.
    float factor = GetOwnFactor(0);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        factor *= GetOwnFactor(*it);
    return factor;
}

void CVolumeChanger::OnVolumeChanged(int group, int volume)
{
    m_groups.SetFactor(group, static_cast<float>(volume) * 0.01f);
    ApplyToAllChannels();
}

void CVolumeChanger::OnMuteChanged(int group, bool mute)
{
    m_groups.SetMute(group, mute);
    ApplyToAllChannels();
}

void CVolumeChanger::ApplyToAllChannels()
{
    if (!m_channelList)
        return;
    m_channelList->ForEachChannel(
        [](void* context, CSoundChannel* channel) { static_cast<CVolumeChanger*>(context)->ApplyToChannel(channel); },
        this);
}

void CVolumeChanger::ApplyToChannel(CSoundChannel* channel)
{
    channel->Fade(GetChannelVolume(channel), 0, false, -1);
}

float CVolumeChanger::GetGroupFactor(int group) const
{
    if (!m_playWhenInactive && !m_applicationActive)
        return 0.0f;
    return m_groups.GetFactor(group, m_tree);
}

float CVolumeChanger::GetChannelVolume(const CSoundChannel* channel) const
{
    if (!channel)
        return 1.0f;
    const float v = channel->GetVolume() * GetGroupFactor(channel->GetGroup());
    float internal = 1.0f;
    if (m_tree) {
        // A streaming channel without a name is taken for a movie's sound and gets the movie
        // volume instead of its group's.
        internal = channel->IsStreaming() && channel->GetName().empty() ? m_tree->GetMovieInternalVolume()
                                                                        : m_tree->GetInternalVolume(channel->GetGroup());
    }
    return v * internal;
}

} // namespace zure

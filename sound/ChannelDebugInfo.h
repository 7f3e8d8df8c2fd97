#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zure {

class CSoundChannel;

// One channel as the sound viewer shows it.
struct SChannelDebugInfo {
    std::uint8_t kind = 0; // 1: numbered channel, 0: channel of a sound number
    int number = 0;        // the channel number or the sound number
    std::string name;      // empty after a load from memory
    int group = 0;
    bool playing = false;
    float volume = 0.0f;
    int position = 0; // ms
    int length = 0;   // ms
};

// The record of a channel.
SChannelDebugInfo MakeChannelDebugInfo(std::uint8_t kind, int number, CSoundChannel& channel);

// The program-wide list the sound viewer reads after CollectChannelDebugInfo.
std::vector<SChannelDebugInfo>& GetChannelDebugInfoList();

} // namespace zure

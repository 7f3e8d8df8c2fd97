#pragma once

#include "engine3d/particles/EffectSound.h"

#include <string>
#include <vector>

namespace effecttest {

// The sound engine as a view sees it, writing down what it is asked.
class CRecordingSound final : public sealengine::IEffectSound {
public:
    bool SetChannelSetOptions(int number, int minimumPositionMs, bool overlap) override
    {
        calls.push_back("options(" + std::to_string(number) + "," + std::to_string(minimumPositionMs) + "," +
                        (overlap ? "true" : "false") + ")");
        return true;
    }
    bool PlayFromMemory(int number, const void* /*image*/, int size, int startMs) override
    {
        calls.push_back("play(" + std::to_string(number) + "," + std::to_string(size) + "," +
                        std::to_string(startMs) + ")");
        return true;
    }
    std::vector<std::string> calls;
};

} // namespace effecttest

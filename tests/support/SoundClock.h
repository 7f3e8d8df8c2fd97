#pragma once

#include "platform/SoundDevice.h"
#include "tests/support/FakeMainSystem.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace testsupport {

// A virtual sound device handed to the engine, advanced together with the
// fake main system's timer: the buffers' threads see the cursors and the
// clock move as one. While it lives, every sound device the engine opens
// is this one.
class CSoundClock {
public:
    static constexpr int kStepFrames = 441; // 10 ms of output

    explicit CSoundClock(CFakeMainSystem& mainSystem);
    ~CSoundClock();
    CSoundClock(const CSoundClock&) = delete;
    CSoundClock& operator=(const CSoundClock&) = delete;

    platform::CVirtualSoundDevice& GetDevice() { return *m_device; }

    // The next frames of output (left, right, ...), mixed in steps of at most
    // kStepFrames; after each step the timer follows and the buffers' threads
    // are given time to see the step.
    std::vector<std::int16_t> Advance(int frames, int stepFrames = kStepFrames);

    // Waits until exactly count buffers play (the device's own silent buffer
    // is one of them, and the only one no thread watches) and the threads of
    // the others have queried them since they started, so that the next
    // Advance hears what a thread has just started or stopped, and Advance
    // waits for those threads after each step: until a thread first queries
    // its buffer the device cannot tell it from one that nobody watches.
    // False after half a minute: a busy machine can keep a thread waiting
    // for seconds, and only a broken test waits it out.
    bool WaitForPlaying(int count)
    {
        return m_device->GetMixer().WaitForPlaying(count, std::max(count - 1, 0), 30000);
    }
    // Waits until the threads watching the playing buffers have taken up a
    // request made before the call (Seek, Pause) and finished the step that
    // took it up.
    bool Settle();

private:
    CFakeMainSystem& m_mainSystem;
    std::shared_ptr<platform::CVirtualSoundDevice> m_device;
    std::uint32_t m_startTime;
    std::uint64_t m_frames = 0;
};

} // namespace testsupport

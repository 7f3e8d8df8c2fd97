#include "tests/support/SoundClock.h"

#include <algorithm>

namespace testsupport {

namespace {

// A buffer whose thread ended is queried no more; the wait for it gives up
// after this long.
constexpr std::uint32_t kSettleMs = 200;

} // namespace

CSoundClock::CSoundClock(CFakeMainSystem& mainSystem)
    : m_mainSystem(mainSystem), m_device(std::make_shared<platform::CVirtualSoundDevice>()),
      m_startTime(mainSystem.time.load())
{
    platform::UseSoundDevice(m_device);
}

CSoundClock::~CSoundClock()
{
    platform::UseSoundDevice(nullptr);
}

bool CSoundClock::Settle()
{
    // The first query may come from a step that began before the request,
    // the second from the step that takes it up; the third shows that step
    // has finished with it.
    m_device->GetMixer().WatchPlaying();
    return m_device->GetMixer().WaitForQueries(3, kSettleMs);
}

std::vector<std::int16_t> CSoundClock::Advance(int frames, int stepFrames)
{
    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(std::max(frames, 0)) * platform::kMixChannels);
    while (frames > 0) {
        const int step = std::min(frames, stepFrames);
        // The clock reads the end of the step while the step is heard.
        m_frames += static_cast<std::uint64_t>(step);
        m_mainSystem.time = m_startTime + static_cast<std::uint32_t>(m_frames * 1000 / platform::kMixRate);
        const std::vector<std::int16_t> mixed = m_device->Advance(step);
        out.insert(out.end(), mixed.begin(), mixed.end());
        m_device->Settle(kSettleMs);
        frames -= step;
    }
    return out;
}

} // namespace testsupport

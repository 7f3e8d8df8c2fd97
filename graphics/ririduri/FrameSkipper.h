#pragma once

#include "foundation/host/GameServices.h"
#include "foundation/host/WindowServices.h"

#include <cstdint>
#include <functional>

namespace ririduri {

// The frame pacer: sleeps a delay once per frame and moves it by 1 ms after
// each period of at least three seconds, up when the loop ran 273 frames or
// more (about 91 a second), down to no less than 0 when it ran fewer than
// 180 (60 a second).
class CFrameSkipper {
public:
    using SleepFunction = std::function<void(std::uint32_t)>;

    CFrameSkipper();
    virtual ~CFrameSkipper() = default;
    CFrameSkipper(const CFrameSkipper&) = delete;
    CFrameSkipper& operator=(const CFrameSkipper&) = delete;

    void Start(IMainWindow* window, ITimer* timer);
    void CountFrame() { ++m_count; }
    // Count 0 and a new period from now.
    void RestartPeriod();
    // Sleeps the delay; at the end of a period moves it first.
    void Update();
    // One frame's pacing: 50 ms while inactive when asked to, the delay,
    // and always 1 ms.
    void Pace();

    void SetPacing(bool on);
    bool GetPacing() const { return m_pacing; }
    void SetSleepWhileInactive(bool on) { m_sleepWhileInactive = on; }
    bool GetSleepWhileInactive() const { return m_sleepWhileInactive; }
    int GetDelay() const { return m_delay; }
    int GetCount() const { return m_count; }
    // How sleeping is done; tests record the sleeps instead.
    void SetSleepFunction(SleepFunction sleep) { m_sleep = std::move(sleep); }

private:
    std::uint32_t Now() const;
    void Sleep(std::uint32_t ms) const;

    IMainWindow* m_window = nullptr;
    ITimer* m_timer = nullptr;
    int m_count = 0;
    std::uint32_t m_periodStart = 0;
    bool m_sleepWhileInactive = false;
    bool m_pacing = true;
    int m_delay = 0;
    SleepFunction m_sleep;
};

} // namespace ririduri

#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/thread/CriticalSection.h"
#include "foundation/thread/Event.h"
#include "foundation/thread/Thread.h"
#include "sound/output/SoundBuffer.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>

class ITimer;

namespace platform {
class CSoundBuffer;
class CSoundDevice;
} // namespace platform

namespace zure {

// The static buffer: the whole sound in one device buffer, filled once per
// Load by an asynchronous task and played by a watch thread that counts the
// passes. Without a device nothing is read into it and the passes follow
// the clock.
class CDirectSoundBuffer : public common::SuicideRefCounter<ISoundBuffer> {
public:
    CDirectSoundBuffer(std::shared_ptr<platform::CSoundDevice> device, ITimer* timer,
                       std::atomic<bool>* bufferErrorShown);
    ~CDirectSoundBuffer() override;

    bool Load(ISoundData* data, IWaveFormat* format) override;
    bool Unload() override;
    bool Play() override;
    bool Stop() override;
    bool IsPlaying() override { return IsThreadRunning(); }
    bool SetVolume(float volume) override;
    float GetVolume() override { return m_volume.load(); }
    int GetPosition() override;
    int GetLength() override { return m_length; }
    bool SetLoopCount(int count) override;
    int GetLoopCount() override { return m_loopCount.load(); }
    bool SetLoopPoints(int, int) override { return false; }
    bool Pause() override { return false; }
    bool Resume() override { return false; }
    bool IsPaused() override { return false; }
    bool Seek(int ms) override;

    virtual bool StartThread();
    virtual bool IsThreadRunning();

private:
    static unsigned WatchThreadProc(void* self);
    static bool FillStaticBuffer(CDirectSoundBuffer* self, ISoundData* data);
    int WatchThread();
    bool CreateSecondaryBuffer(ISoundData* data, IWaveFormat* format);
    bool SetNotificationPositions();
    bool StartBuffer(bool readCursor, std::uint32_t& cursor);
    bool StopBuffer();
    bool WatchStep(std::uint32_t startCursor, int& passes, bool& suspended);
    bool CheckSuspended();
    std::uint32_t Now();
    // A buffer that could not be made or locked: the text for the next Play's
    // log line, and the notice once for all buffers of the device. The fill
    // task runs off the main thread, where no box may open: its notice waits
    // for the next Play.
    void ReportBufferError(const char* pendingText, bool showNow);
    void ShowDeviceLost();
    // Gives back the reference the fill read through, once the fill is done
    // (or at once when wait is set, after waiting for it).
    void ReleaseFillData(bool wait);

    static constexpr std::int64_t kNoTime = -1;

    std::atomic<float> m_volume{0.0f};
    std::atomic<bool>* m_bufferErrorShown;
    ITimer* m_timer;
    std::shared_ptr<platform::CSoundDevice> m_device;
    std::unique_ptr<platform::CSoundBuffer> m_buffer; // under m_lock
    std::atomic<int> m_loopCount{1};
    std::atomic<std::int64_t> m_startTime{kNoTime};
    std::atomic<std::int64_t> m_suspensionMark{kNoTime};
    int m_length = 0;
    std::uint32_t m_dataSize = 0;
    // Kept after the watch thread has taken it, so that a replay without a
    // new Load plays the same data.
    std::shared_future<bool> m_fill;
    ISoundData* m_fillData = nullptr;
    thread::CThread m_thread;
    thread::CEvent m_stopEvent;
    thread::CEvent m_notifyEvent;
    thread::CCriticalSection m_lock;
    std::mutex m_pendingLock;
    std::string m_pendingError; // under m_pendingLock
    bool m_pendingNotice = false; // under m_pendingLock
    IWaveFormat* m_format = nullptr;
};

} // namespace zure

#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/thread/CriticalSection.h"
#include "foundation/thread/Event.h"
#include "foundation/thread/Thread.h"
#include "sound/output/SoundBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ITimer;

namespace platform {
class CSoundBuffer;
class CSoundDevice;
} // namespace platform

namespace zure {

// The streaming buffer: one second of device buffer played in a loop, whose
// halves a thread of its own refills with the next data as the play cursor
// leaves them. Loop points inside the data, a number of passes, pause and
// resume, and seeking while playing. Without a device nothing is read and
// the cursor follows the clock until Stop.
class CDirectMusicBuffer : public common::SuicideRefCounter<ISoundBuffer> {
public:
    CDirectMusicBuffer(std::shared_ptr<platform::CSoundDevice> device, ITimer* timer,
                       std::atomic<bool>* bufferErrorShown);
    ~CDirectMusicBuffer() override;

    bool Load(ISoundData* data, IWaveFormat* format) override;
    bool Unload() override;
    bool Play() override;
    bool Stop() override;
    bool IsPlaying() override;
    bool SetVolume(float volume) override;
    float GetVolume() override { return m_volume.load(); }
    int GetPosition() override;
    int GetLength() override;
    bool SetLoopCount(int count) override;
    int GetLoopCount() override;
    bool SetLoopPoints(int start, int end) override;
    bool Pause() override;
    bool Resume() override;
    bool IsPaused() override { return m_paused.load(); }
    bool Seek(int ms) override;

    virtual bool StartThread();
    virtual bool IsThreadRunning();

private:
    enum class EFill { Done, Retry, Failed };

    static unsigned StreamThreadProc(void* self);
    int StreamThread();
    bool CreateStreamBuffer();
    bool Prime();
    bool Step();
    void OnPause();
    void OnSeek();
    bool GetPlayCursor(std::uint32_t& cursor);
    // Under the loop lock.
    EFill FillHalf();
    bool ReadLooped(std::uint8_t* destination, std::uint32_t length);
    void FillSilence(std::uint8_t* destination, std::uint32_t length) const;
    // Loop points in data bytes; the end no further than the data.
    std::uint32_t LoopStartBytes();
    std::uint32_t LoopEndBytes();
    std::uint32_t BlockSize() const;
    std::uint32_t Now();

    std::atomic<float> m_volume{0.0f};
    std::atomic<bool>* m_bufferErrorShown;
    std::uint32_t m_bufferSize = 1;
    std::shared_ptr<platform::CSoundDevice> m_device;
    std::unique_ptr<platform::CSoundBuffer> m_buffer; // under m_bufferLock
    ISoundData* m_data = nullptr;
    ITimer* m_timer;
    std::atomic<int> m_loopCount{0};
    // The stream thread's own state from here to the events.
    int m_passes = 0;
    // The last pass was read: the rest is silence, and the stream ends at
    // the refill point after the one that follows.
    bool m_finished = false;
    bool m_finalRefillDone = false;
    std::atomic<int> m_loopStart{0};
    std::atomic<int> m_loopEnd{0};
    std::int32_t m_position = 0; // under m_positionLock
    // Asked for by Seek, kept apart from the position the thread updates.
    std::atomic<std::uint32_t> m_seekRequest{0};
    std::uint32_t m_startTime = 0;
    std::uint32_t m_pauseStartTime = 0;
    std::uint32_t m_pausedTime = 0;
    IWaveFormat* m_format = nullptr;
    int m_nextHalf = 0;
    std::int64_t m_dataOffset = 0;
    std::int64_t m_pendingDataOffset = 0;
    bool m_hasPendingDataOffset = false;
    std::atomic<bool> m_paused{false};
    int m_length = 0;
    thread::CThread m_thread;
    thread::CEvent m_stopEvent;
    thread::CEvent m_pauseEvent;
    thread::CEvent m_seekEvent;
    thread::CCriticalSection m_bufferLock;
    thread::CCriticalSection m_positionLock;
    thread::CCriticalSection m_loopLock;
    thread::CCriticalSection m_stopLock;
};

} // namespace zure

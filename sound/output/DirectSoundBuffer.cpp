/*
 * Loads a sound whole and plays it for a set number of passes or endlessly. Load makes the device
 * buffer and starts a fill task; Play starts a watch thread, which waits for that fill, starts the
 * buffer and polls until a stop, the last pass or the watchdog ends it. Two events, stop and
 * notify, drive the polling, and m_lock guards the device buffer that the caller, the fill and the
 * watch thread share. With a device, Load must come before Play.
 */
#include "sound/output/DirectSoundBuffer.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/host/GameServices.h"
#include "foundation/usernotice/UserNotice.h"
#include "platform/SoundDevice.h"
#include "sound/SoundData.h"
#include "sound/output/SoundMessages.h"

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

namespace zure {

namespace {

constexpr std::uint32_t kStopWaitMs = 5000;

bool IsPlayableFormat(IWaveFormat& format)
{
    const platform::SPcmFormat pcm{format.GetChannels(), format.GetSamplesPerSec(), format.GetBitsPerSample()};
    return pcm.IsMixable();
}

} // namespace

CDirectSoundBuffer::CDirectSoundBuffer(std::shared_ptr<platform::CSoundDevice> device, ITimer* timer,
                                       std::atomic<bool>* bufferErrorShown)
    : m_bufferErrorShown(bufferErrorShown), m_timer(timer), m_device(std::move(device))
{
    if (!m_stopEvent.Create()) {
        WriteDebugLog(messages::kStaticStopEventFailed);
        return;
    }
    if (!m_notifyEvent.Create())
        WriteDebugLog(messages::kStaticNotifyEventFailed);
}

CDirectSoundBuffer::~CDirectSoundBuffer()
{
    // A buffer let go while it plays must not leave its thread behind.
    if (IsThreadRunning())
        m_stopEvent.Set();
    m_thread.Close();
    // The fill task works through bare pointers to this object and the data, so it has to end
    // before either can go.
    ReleaseFillData(true);
    Unload();
}

void CDirectSoundBuffer::ReleaseFillData(bool wait)
{
    if (!m_fillData)
        return;
    if (m_fill.valid()) {
        // A zero timeout only asks whether the fill is done. If it is not, the reference stays and
        // a later call gives it back.
        if (!wait && m_fill.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        m_fill.wait();
    }
    m_fillData->Release();
    m_fillData = nullptr;
}

std::uint32_t CDirectSoundBuffer::Now()
{
    return m_timer ? m_timer->GetTime() : 0;
}

bool CDirectSoundBuffer::Load(ISoundData* data, IWaveFormat* format)
{
    Unload();
    // An earlier fill must be done before it could meet the new buffer.
    ReleaseFillData(true);
    if (!CreateSecondaryBuffer(data, format))
        return false;
    // The fill reads through this reference, which the main thread gives
    // back once the fill is done: a count dropped on the fill's thread could
    // race the caller's own last Release.
    data->AddRef();
    m_fillData = data;
    m_fill = std::async(std::launch::async, &CDirectSoundBuffer::FillStaticBuffer, this, data).share();
    if (!SetNotificationPositions())
        return false;
    // A successful Load goes back to one pass, so a count set before it is lost.
    m_loopCount = 1;
    return true;
}

bool CDirectSoundBuffer::CreateSecondaryBuffer(ISoundData* data, IWaveFormat* format)
{
    if (!data || !format || data->GetSize() <= 0)
        return false;
    format->AddRef();
    // The reference is kept even when a later check fails; the next Unload, or the destructor
    // through it, releases it.
    m_format = format;
    if (!IsPlayableFormat(*format))
        return false;
    m_dataSize = static_cast<std::uint32_t>(data->GetSize());
    m_length = BytesToMsByAvg(*format, m_dataSize);
    if (!m_device)
        return true;
    auto buffer = m_device->CreateBuffer({format->GetChannels(), format->GetSamplesPerSec(), format->GetBitsPerSample()},
                                         m_dataSize);
    if (!buffer) {
        ReportBufferError(messages::kBufferCreateFailed, true);
        return false;
    }
    thread::CCriticalLock lock(m_lock);
    m_buffer = std::move(buffer);
    return true;
}

void CDirectSoundBuffer::ReportBufferError(const char* pendingText, bool showNow)
{
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        // The text waits for the next Play in both cases, and a newer error replaces one not yet
        // logged. showNow decides only whether the notice waits with it.
        m_pendingError = pendingText;
        m_pendingNotice = !showNow;
    }
    if (showNow)
        ShowDeviceLost();
}

void CDirectSoundBuffer::ShowDeviceLost()
{
    if (!m_bufferErrorShown->exchange(true))
        usernotice::Error(messages::kDeviceLost);
}

bool CDirectSoundBuffer::FillStaticBuffer(CDirectSoundBuffer* self, ISoundData* data)
{
    const auto size = static_cast<std::uint32_t>(data->GetSize());
    std::vector<std::uint8_t> bytes(size);
    int read = 0;
    // A short read counts as failure: the watch thread gets false from the future and ends without
    // starting the buffer. Reading is done before m_lock is taken, so a slow source does not hold
    // up other calls on the buffer.
    if (!data->Read(bytes.data(), static_cast<int>(size), &read) || static_cast<std::uint32_t>(read) != size)
        return false;
    thread::CCriticalLock lock(self->m_lock);
    if (!self->m_buffer)
        return true;
    platform::SLockedRange range;
    if (!self->m_buffer->Lock(0, size, range)) {
        lock.Unlock();
        self->ReportBufferError(messages::kBufferLockFailed, false);
        return false;
    }
    // The locked range may come in two parts, which take the data in order. If 1000 bytes were
    // split into 600 and 400, the second copy would begin at byte 600 of the data.
    std::memcpy(range.part1, bytes.data(), range.size1);
    if (range.part2)
        std::memcpy(range.part2, bytes.data() + range.size1, range.size2);
    return self->m_buffer->Unlock(range);
}

bool CDirectSoundBuffer::SetNotificationPositions()
{
    if (!m_device)
        return true;
    thread::CCriticalLock lock(m_lock);
    if (!m_buffer || !m_notifyEvent.IsCreated())
        return false;
    m_buffer->SetStopNotification([this] { m_notifyEvent.Set(); });
    return true;
}

bool CDirectSoundBuffer::Unload()
{
    {
        thread::CCriticalLock lock(m_lock);
        m_buffer.reset();
    }
    if (m_format) {
        m_format->Release();
        m_format = nullptr;
    }
    m_length = 0;
    m_dataSize = 0;
    m_startTime = kNoTime;
    return true;
}

bool CDirectSoundBuffer::Play()
{
    bool showNotice = false;
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        if (!m_pendingError.empty()) {
            WriteDebugLog(m_pendingError);
            m_pendingError.clear();
        }
        // Both pending values are taken under the lock, but the notice is shown after its release,
        // so an open box cannot hold up a fill that is reporting an error.
        showNotice = std::exchange(m_pendingNotice, false);
    }
    if (showNotice)
        ShowDeviceLost();
    // Does not wait: a fill still running is waited for on the watch thread, so Play need not
    // block on it.
    ReleaseFillData(false);
    if (m_device) {
        thread::CCriticalLock lock(m_lock);
        if (!m_buffer) {
            lock.Unlock();
            WriteDebugLog(messages::kPlayWithoutLoad);
            return false;
        }
    }
    if (IsPlaying())
        return true;
    m_stopEvent.Reset();
    m_notifyEvent.Reset();
    if (!StartThread()) {
        WriteDebugLog(messages::kThreadStartFailed);
        return false;
    }
    return true;
}

bool CDirectSoundBuffer::Stop()
{
    if (IsThreadRunning()) {
        m_stopEvent.Set();
        if (!m_thread.Wait(kStopWaitMs))
            WriteDebugLog(messages::kStaticStopTimeout);
        m_stopEvent.Reset();
    }
    if (m_thread.HasThread())
        m_thread.Close();
    return true;
}

bool CDirectSoundBuffer::StartThread()
{
    return m_thread.Start(&CDirectSoundBuffer::WatchThreadProc, this);
}

bool CDirectSoundBuffer::IsThreadRunning()
{
    return m_thread.IsRunning();
}

unsigned CDirectSoundBuffer::WatchThreadProc(void* self)
{
    return static_cast<unsigned>(static_cast<CDirectSoundBuffer*>(self)->WatchThread());
}

int CDirectSoundBuffer::WatchThread()
{
    // Play without any Load (no device) has no fill to wait for.
    if (m_fill.valid() && !m_fill.get())
        return -1;
    std::uint32_t cursor = 0;
    // The mode is chosen once, at the start. A count of 0 lets the device loop until Stop,
    // whatever the count becomes later; in the counted branch WatchStep reads the count again at
    // the end of a pass.
    if (m_loopCount.load() == 0) {
        if (!StartBuffer(false, cursor))
            return -1;
        while (!m_stopEvent.Wait(1))
            CheckSuspended();
    } else {
        if (!StartBuffer(true, cursor))
            return -1;
        int passes = 0;
        bool suspended = false;
        while (WatchStep(cursor, passes, suspended)) {
        }
    }
    return StopBuffer() ? 0 : -1;
}

bool CDirectSoundBuffer::StartBuffer(bool readCursor, std::uint32_t& cursor)
{
    thread::CCriticalLock lock(m_lock);
    if (m_device) {
        if (!m_buffer)
            return false;
        // The cursor is not rewound here, so a Seek made before Play decides where the first pass
        // starts.
        m_buffer->Stop();
        if (readCursor)
            m_buffer->GetCurrentPosition(&cursor, nullptr);
    }
    // Clears an end signal left from before this start, which would otherwise count as a finished
    // pass.
    m_notifyEvent.Reset();
    m_suspensionMark = kNoTime;
    m_startTime = Now();
    if (m_device)
        m_buffer->Play(m_loopCount.load() == 0);
    return true;
}

bool CDirectSoundBuffer::StopBuffer()
{
    thread::CCriticalLock lock(m_lock);
    if (m_device && m_buffer) {
        m_buffer->Stop();
        m_buffer->SetCurrentPosition(0);
    }
    return true;
}

bool CDirectSoundBuffer::WatchStep(std::uint32_t startCursor, int& passes, bool& suspended)
{
    const int signalled = thread::CEvent::WaitAny({&m_stopEvent, &m_notifyEvent}, 1);
    if (signalled == 0)
        return false;
    if (signalled == 1) {
        if (suspended) {
            // A lost device stops its buffers; that stop ends no pass.
            suspended = false;
            return true;
        }
        if (const int count = m_loopCount.load(); count != 0) {
            // With a count of 3, the first two signals raise passes to 1 and 2 and restart the
            // buffer from 0; the third reaches 3 and ends the playback.
            if (++passes >= count)
                return false;
        }
        if (m_device) {
            thread::CCriticalLock lock(m_lock);
            if (m_buffer) {
                m_buffer->Stop();
                m_buffer->SetCurrentPosition(0);
                m_buffer->Play(false);
            }
        }
        m_startTime = Now();
    }
    if (CheckSuspended())
        suspended = true;
    // With no device to signal, the clock does it: once m_length milliseconds have passed, the
    // event is set here and the next step counts the pass.
    if (const std::int64_t start = m_startTime.load(); !m_device && start != kNoTime &&
                                                        Now() - static_cast<std::uint32_t>(start) >=
                                                            static_cast<std::uint32_t>(m_length))
        m_notifyEvent.Set();
    if (!m_format)
        return false;
    // The watchdog: a pass that outlives its data by 100 ms ends even
    // without a notification.
    const auto elapsed = static_cast<int>(Now() - static_cast<std::uint32_t>(m_startTime.load()));
    return MsToBytes(*m_format, elapsed) < (m_dataSize - startCursor) + MsToBytes(*m_format, 100);
}

bool CDirectSoundBuffer::CheckSuspended()
{
    if (!m_device)
        return false;
    bool playing = false;
    bool looping = false;
    bool available;
    {
        thread::CCriticalLock lock(m_lock);
        available = m_buffer && m_buffer->GetStatus(playing, looping);
    }
    const std::int64_t now = Now();
    const std::int64_t mark = m_suspensionMark.load();
    // Moves the start on by the time spent suspended, so that the elapsed time stands still and
    // the watchdog does not fire. With a start of 1000 and a mark of 5000, a check at 5010 makes
    // the start 1010, and the elapsed time stays 4000.
    if (mark != kNoTime)
        m_startTime = m_startTime.load() + (now - mark);
    m_suspensionMark = available ? kNoTime : now;
    return !available;
}

int CDirectSoundBuffer::GetPosition()
{
    const std::int64_t start = m_startTime.load();
    if (!IsPlaying() || start == kNoTime)
        return 0;
    // Clock time since the current start, not the device cursor. The unsigned subtraction survives
    // a wrap of the clock: a start of 4294967290 and a time of 4 give 10.
    return static_cast<int>(Now() - static_cast<std::uint32_t>(start));
}

bool CDirectSoundBuffer::SetLoopCount(int count)
{
    m_loopCount = count;
    return true;
}

bool CDirectSoundBuffer::Seek(int ms)
{
    if (!m_device)
        return true;
    thread::CCriticalLock lock(m_lock);
    if (!m_buffer || !m_format)
        return false;
    return m_buffer->SetCurrentPosition(MsToBytes(*m_format, ms));
}

bool CDirectSoundBuffer::SetVolume(float volume)
{
    {
        thread::CCriticalLock lock(m_lock);
        if (m_buffer)
            m_buffer->SetVolume(VolumeToDecibels(volume));
    }
    // Kept even when there is no device buffer, so GetVolume returns the last value set.
    m_volume = volume;
    return true;
}

} // namespace zure

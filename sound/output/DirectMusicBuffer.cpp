/*
 * Streams sound data through a looping device buffer of one second, refilled half by half from a
 * worker thread. Load prepares data, format and buffer; Play starts the thread, which runs Prime
 * once and then Step until the stream ends or is stopped. Pause, Resume and Seek leave a flag or a
 * target and signal an event, and the worker acts on it in OnPause and OnSeek. Separate locks
 * guard the buffer, the position and the loop state, taken in the order position, loop, buffer
 * where they nest. Without a device a timer stands in for the play cursor.
 */
#include "sound/output/DirectMusicBuffer.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/GameServices.h"
#include "foundation/usernotice/UserNotice.h"
#include "platform/SoundDevice.h"
#include "sound/SoundData.h"
#include "sound/output/SoundMessages.h"

#include <algorithm>
#include <cstring>

namespace zure {

namespace {

// Longest wait for the worker in Stop; running out is logged and Stop goes on.
constexpr std::uint32_t kStopWaitMs = 5000;

} // namespace

CDirectMusicBuffer::CDirectMusicBuffer(std::shared_ptr<platform::CSoundDevice> device, ITimer* timer,
                                       std::atomic<bool>* bufferErrorShown)
    : m_bufferErrorShown(bufferErrorShown), m_device(std::move(device)), m_timer(timer)
{
    if (!m_stopEvent.Create()) {
        WriteDebugLog(messages::kStreamStopEventFailed);
        return;
    }
    if (!m_pauseEvent.Create()) {
        WriteDebugLog(messages::kStreamPauseEventFailed);
        return;
    }
    if (!m_seekEvent.Create())
        WriteDebugLog(messages::kStreamSeekEventFailed);
}

CDirectMusicBuffer::~CDirectMusicBuffer()
{
    Unload();
    m_thread.Close();
}

std::uint32_t CDirectMusicBuffer::Now()
{
    return m_timer ? m_timer->GetTime() : 0;
}

std::uint32_t CDirectMusicBuffer::BlockSize() const
{
    return m_format ? static_cast<std::uint32_t>(m_format->GetBitsPerSample() * m_format->GetChannels() / 8) : 0;
}

std::uint32_t CDirectMusicBuffer::LoopStartBytes()
{
    return static_cast<std::uint32_t>(m_loopStart.load()) * BlockSize();
}

std::uint32_t CDirectMusicBuffer::LoopEndBytes()
{
    // Loop ends from time maps or "smpl" chunks may lie past the data.
    const std::uint32_t block = BlockSize();
    const std::uint32_t end = static_cast<std::uint32_t>(m_loopEnd.load()) * block;
    if (!m_data || block == 0)
        return end;
    const auto size = static_cast<std::uint32_t>(std::max(m_data->GetSize(), 0));
    // The size is cut to whole frames first, 1003 bytes with 4-byte frames to 1000, so that a pass
    // over the full data ends on a frame boundary.
    return std::min(end, size - size % block);
}

bool CDirectMusicBuffer::Load(ISoundData* data, IWaveFormat* format)
{
    Unload();
    if (!data || !format)
        return false;
    data->AddRef();
    m_data = data;
    format->AddRef();
    m_format = format;
    const platform::SPcmFormat pcm{format->GetChannels(), format->GetSamplesPerSec(), format->GetBitsPerSample()};
    if (!pcm.IsMixable())
        return false;
    m_length = BytesToMs(*format, static_cast<std::uint32_t>(std::max(data->GetSize(), 0)));
    // One second of sound, for instance 176400 bytes for 16-bit stereo at 44100 Hz; GetPlayCursor
    // relies on this length.
    m_bufferSize = BlockSize() * static_cast<std::uint32_t>(format->GetSamplesPerSec());
    if (!CreateStreamBuffer())
        return false;
    // The whole data becomes the loop, so callers set their own loop points after Load. Unload has
    // put the loop count to 0, which loops without end.
    SetLoopPoints(0, static_cast<int>(static_cast<std::uint32_t>(std::max(data->GetSize(), 0)) / BlockSize()));
    return true;
}

bool CDirectMusicBuffer::CreateStreamBuffer()
{
    // No device counts as success: the stream then runs on the timer alone.
    if (!m_device)
        return true;
    thread::CCriticalLock lock(m_bufferLock);
    m_buffer.reset();
    m_buffer = m_device->CreateBuffer({m_format->GetChannels(), m_format->GetSamplesPerSec(), m_format->GetBitsPerSample()},
                                      m_bufferSize);
    if (m_buffer)
        return true;
    // Released first, so the notice does not hold up a thread that needs the buffer. The exchange
    // lets one caller through while the shared flag stays set.
    lock.Unlock();
    if (!m_bufferErrorShown->exchange(true))
        usernotice::Error(messages::kDeviceLost);
    return false;
}

bool CDirectMusicBuffer::Unload()
{
    // Comes first, because the running worker uses the data, format and buffer released below.
    Stop();
    {
        thread::CCriticalLock lock(m_positionLock);
        m_position = 0;
    }
    m_length = 0;
    if (m_data) {
        m_data->Release();
        m_data = nullptr;
    }
    if (m_format) {
        m_format->Release();
        m_format = nullptr;
    }
    {
        thread::CCriticalLock lock(m_bufferLock);
        m_buffer.reset();
    }
    SetLoopCount(0);
    return true;
}

bool CDirectMusicBuffer::Play()
{
    if (m_device) {
        thread::CCriticalLock lock(m_bufferLock);
        if (!m_buffer)
            return false;
    }
    // A stream that ended by itself has its data at the end: it starts
    // again from the beginning rather than from what the buffer still holds.
    const bool endedByItself = m_thread.HasThread() && !IsThreadRunning();
    // Stop closes the thread, so the test above has to come before it. Stop rewinds the data
    // itself when it ends a live thread.
    Stop();
    if (endedByItself && m_data)
        m_data->Seek(0);
    m_stopEvent.Reset();
    m_pauseEvent.Reset();
    m_seekEvent.Reset();
    m_paused = false;
    return StartThread();
}

bool CDirectMusicBuffer::Stop()
{
    thread::CCriticalLock stopLock(m_stopLock);
    if (IsThreadRunning()) {
        m_stopEvent.Set();
        if (!m_thread.Wait(kStopWaitMs))
            WriteDebugLog(messages::kStreamStopTimeout);
        m_paused = false;
        m_seekEvent.Reset();
        m_pauseEvent.Reset();
        m_stopEvent.Reset();
        m_thread.Close();
        if (m_data)
            m_data->Seek(0);
    } else if (m_thread.HasThread()) {
        m_thread.Close();
    }
    return true;
}

bool CDirectMusicBuffer::IsPlaying()
{
    return IsThreadRunning() && !m_paused.load();
}

bool CDirectMusicBuffer::SetVolume(float volume)
{
    thread::CCriticalLock lock(m_bufferLock);
    if (m_device && !m_buffer)
        return false;
    m_volume = volume;
    if (!m_device)
        return true;
    return m_buffer->SetVolume(VolumeToDecibels(volume));
}

int CDirectMusicBuffer::GetPosition()
{
    if (!IsThreadRunning() || !m_format)
        return 0;
    thread::CCriticalLock lock(m_positionLock);
    return BytesToMs(*m_format, static_cast<std::uint32_t>(m_position));
}

int CDirectMusicBuffer::GetLength()
{
    return IsThreadRunning() ? m_length : 0;
}

bool CDirectMusicBuffer::SetLoopCount(int count)
{
    thread::CCriticalLock lock(m_loopLock);
    // The worker holds the same lock from testing the count to the end of a refill, so the count
    // does not change in between. A count of 0 or less loops without end.
    m_loopCount = count;
    return true;
}

int CDirectMusicBuffer::GetLoopCount()
{
    return m_loopCount.load();
}

bool CDirectMusicBuffer::SetLoopPoints(int start, int end)
{
    // Taken as given, in frames; Prime refuses a start at or past the end.
    m_loopStart = start;
    m_loopEnd = end;
    return true;
}

bool CDirectMusicBuffer::Pause()
{
    if (m_paused.load() || !IsThreadRunning())
        return false;
    // Set before the event, because OnPause reads the flag to tell a pause from a resume; both use
    // this event.
    m_paused = true;
    m_pauseEvent.Set();
    return true;
}

bool CDirectMusicBuffer::Resume()
{
    if (!m_paused.load() || !IsThreadRunning())
        return false;
    m_paused = false;
    m_pauseEvent.Set();
    return true;
}

bool CDirectMusicBuffer::Seek(int ms)
{
    if (!m_format)
        return false;
    const std::uint32_t bytes = MsToBytes(*m_format, ms);
    if (bytes >= LoopEndBytes())
        return false;
    thread::CCriticalLock lock(m_positionLock);
    // Makes GetPosition report the target at once, while the worker moves the data later in
    // OnSeek.
    m_position = static_cast<std::int32_t>(bytes);
    m_seekRequest = bytes;
    m_seekEvent.Set();
    return true;
}

bool CDirectMusicBuffer::StartThread()
{
    return m_thread.Start(&CDirectMusicBuffer::StreamThreadProc, this);
}

bool CDirectMusicBuffer::IsThreadRunning()
{
    return m_thread.IsRunning();
}

unsigned CDirectMusicBuffer::StreamThreadProc(void* self)
{
    return static_cast<unsigned>(static_cast<CDirectMusicBuffer*>(self)->StreamThread());
}

int CDirectMusicBuffer::StreamThread()
{
    // Prime may fail after it started the device buffer (the second half
    // would not fill): the buffer is stopped then too, or the device would
    // loop the half it holds for ever.
    const bool primed = Prime();
    while (primed && Step()) {
    }
    thread::CCriticalLock lock(m_bufferLock);
    if (m_buffer)
        m_buffer->Stop();
    return primed ? 0 : -1;
}

bool CDirectMusicBuffer::Prime()
{
    if (!m_data)
        return false;
    if (m_device) {
        thread::CCriticalLock lock(m_bufferLock);
        if (!m_buffer)
            return false;
    }
    m_dataOffset = 0;
    m_pendingDataOffset = 0;
    m_hasPendingDataOffset = false;
    {
        thread::CCriticalLock lock(m_loopLock);
        m_passes = 0;
        m_finished = false;
        m_finalRefillDone = false;
    }
    const std::uint32_t start = LoopStartBytes();
    const std::uint32_t end = LoopEndBytes();
    if (start >= end) {
        WriteDebugLog(FormatString(messages::kLoopPointError, static_cast<int>(start), static_cast<int>(end)));
        return false;
    }
    if (m_data->GetPosition() == -1)
        return false;
    // The first half is filled before the device starts, the second while the first plays.
    // m_nextHalf ends at 0, the half Step refills once the cursor has moved into the second.
    m_nextHalf = 0;
    {
        thread::CCriticalLock lock(m_loopLock);
        if (FillHalf() != EFill::Done)
            return false;
    }
    if (m_device) {
        thread::CCriticalLock lock(m_bufferLock);
        if (!m_buffer->SetCurrentPosition(0) || !m_buffer->Play(true))
            return false;
    }
    m_startTime = Now();
    m_pausedTime = 0;
    m_nextHalf = 1;
    thread::CCriticalLock lock(m_loopLock);
    if (FillHalf() != EFill::Done)
        return false;
    m_nextHalf = 0;
    return true;
}

// Callers hold m_loopLock, since ReadLooped changes the pass count and the end mark. Retry leaves
// the half to be tried again in a later Step, Failed ends the stream; Prime accepts neither.
CDirectMusicBuffer::EFill CDirectMusicBuffer::FillHalf()
{
    if (!m_device)
        return EFill::Done;
    thread::CCriticalLock lock(m_bufferLock);
    if (!m_buffer)
        return EFill::Retry;
    const std::uint32_t half = m_bufferSize / 2;
    const std::uint32_t offset = m_nextHalf == 1 ? half : 0;
    // Takes an odd byte into the second half: a buffer of 11025 bytes splits into 5512 and 5513.
    const std::uint32_t bytes = ((m_nextHalf == 1 ? 1 : 0) + m_bufferSize) / 2;
    platform::SLockedRange range;
    if (!m_buffer->Lock(offset, bytes, range))
        return EFill::Retry;
    bool read = ReadLooped(range.part1, range.size1);
    if (read && range.part2)
        read = ReadLooped(range.part2, range.size2);
    if (!m_buffer->Unlock(range))
        return EFill::Retry;
    return read ? EFill::Done : EFill::Failed;
}

void CDirectMusicBuffer::FillSilence(std::uint8_t* destination, std::uint32_t length) const
{
    // 8-bit samples are silent at their middle value.
    const bool eightBit = m_format && m_format->GetBitsPerSample() == 8;
    std::memset(destination, eightBit ? 0x80 : 0, length);
}

// Fills the whole length, crossing the loop end as often as needed and using silence where there
// is no more data to give. With a loop from 1000 to 5000, the data at 4000 and 3000 bytes wanted,
// it reads 1000, seeks to 1000 and reads 2000 more.
bool CDirectMusicBuffer::ReadLooped(std::uint8_t* destination, std::uint32_t length)
{
    if (!m_data || m_data->GetPosition() == -1) {
        FillSilence(destination, length);
        return false;
    }
    if (m_finished) {
        FillSilence(destination, length);
        return true;
    }
    const std::uint32_t start = LoopStartBytes();
    const std::uint32_t end = LoopEndBytes();
    auto position = static_cast<std::uint32_t>(m_data->GetPosition());
    // A whole loop that gave no byte would turn forever.
    bool progressSinceLoop = true;
    while (length > 0) {
        if (position >= end) {
            const int count = m_loopCount.load();
            // The count is the total of passes: with 2, the first arrival at the end makes
            // m_passes 1 and loops, the second makes it 2 and finishes. A count of 0 skips the
            // increment.
            if (count > 0 && ++m_passes >= count) {
                m_finished = true;
                FillSilence(destination, length);
                return true;
            }
            if (!progressSinceLoop || !m_data->Seek(static_cast<int>(start))) {
                FillSilence(destination, length);
                return false;
            }
            position = start;
            progressSinceLoop = false;
        }
        const std::uint32_t wanted = std::min(end - position, length);
        int got = 0;
        m_data->Read(destination, static_cast<int>(wanted), &got);
        if (got > 0) {
            destination += got;
            length -= static_cast<std::uint32_t>(got);
            position += static_cast<std::uint32_t>(got);
            progressSinceLoop = true;
        }
        // Data that ends before the loop end ends the pass there.
        if (static_cast<std::uint32_t>(got) < wanted)
            position = end;
    }
    return true;
}

bool CDirectMusicBuffer::GetPlayCursor(std::uint32_t& cursor)
{
    if (m_device) {
        thread::CCriticalLock lock(m_bufferLock);
        return m_buffer && m_buffer->GetCurrentPosition(&cursor, nullptr);
    }
    // The buffer lasts one second, so the time within the second gives the cursor: 1250 ms with
    // 176400 bytes is 250 * 176 = 44000.
    cursor = ((Now() - m_pausedTime - m_startTime) % 1000) * (m_bufferSize / 1000);
    return true;
}

void CDirectMusicBuffer::OnPause()
{
    if (m_paused.load()) {
        if (m_device) {
            thread::CCriticalLock lock(m_bufferLock);
            m_buffer->Stop();
        }
        m_pauseStartTime = Now();
    } else {
        if (m_device) {
            thread::CCriticalLock lock(m_bufferLock);
            m_buffer->Play(true);
        }
        // Moves the start past the pause, so the timer-driven cursor goes on where it stood.
        m_startTime += m_pausedTime;
        m_pausedTime = 0;
    }
}

void CDirectMusicBuffer::OnSeek()
{
    if (!m_data)
        return;
    thread::CCriticalLock positionLock(m_positionLock);
    const std::uint32_t target = m_seekRequest.load();
    if (target >= LoopEndBytes() || !m_data->Seek(static_cast<int>(target)))
        return;
    thread::CCriticalLock loopLock(m_loopLock);
    thread::CCriticalLock bufferLock(m_bufferLock);
    if (!m_buffer)
        return;
    std::uint32_t play = 0;
    std::uint32_t write = 0;
    if (!m_buffer->GetCurrentPosition(&play, &write))
        return;
    // Rewrites from the write cursor to the end of its half and leaves the other half to Step.
    // With halves of 88200 and the write cursor at 20000, bytes 20000 to 88199 are replaced and
    // half 1 is next.
    const std::uint32_t half = m_bufferSize / 2;
    std::uint32_t rewriteEnd;
    if (write < half) {
        m_nextHalf = 1;
        rewriteEnd = half;
    } else {
        m_nextHalf = 0;
        rewriteEnd = m_bufferSize;
    }
    // An offset saved by a refill from before the seek no longer fits.
    m_hasPendingDataOffset = false;
    // Cursor plus offset is the data position: target 100000 at write cursor 20000 gives 80000.
    m_dataOffset = static_cast<std::int64_t>(target) - write;
    // A seek also starts the passes again.
    m_finished = false;
    m_finalRefillDone = false;
    platform::SLockedRange range;
    if (m_buffer->Lock(write, rewriteEnd - write, range)) {
        if (ReadLooped(range.part1, range.size1) && range.part2)
            ReadLooped(range.part2, range.size2);
        m_buffer->Unlock(range);
    }
}

bool CDirectMusicBuffer::Step()
{
    const int signalled = thread::CEvent::WaitAny({&m_stopEvent, &m_pauseEvent, &m_seekEvent}, 1);
    if (signalled == 0)
        return false;
    if (signalled == 1) {
        if (m_device) {
            thread::CCriticalLock lock(m_bufferLock);
            if (!m_buffer)
                return true;
        }
        OnPause();
    } else if (signalled == 2) {
        OnSeek();
    }
    if (m_paused.load()) {
        m_pausedTime = Now() - m_pauseStartTime;
        return true;
    }
    std::uint32_t cursor = 0;
    if (!GetPlayCursor(cursor))
        return true;
    const std::uint32_t half = m_bufferSize / 2;
    // The offset saved when half 0 was refilled counts from the moment the cursor wraps into it.
    // Until then the cursor is in older sound, to which the current offset belongs.
    if (cursor < half && m_hasPendingDataOffset) {
        m_dataOffset = m_pendingDataOffset;
        m_hasPendingDataOffset = false;
    }
    // The sum can be negative after a seek near the start, while the cursor has not reached the
    // rewritten part: target 0 at write cursor 20000 gives offset -20000, and a cursor of 19000 is
    // skipped. The position set by Seek then stays.
    if (static_cast<std::int64_t>(cursor) + m_dataOffset >= 0) {
        thread::CCriticalLock lock(m_positionLock);
        std::int64_t position = cursor + m_dataOffset;
        const std::int64_t end = LoopEndBytes();
        // Past the loop end the sound already belongs to the next pass: with a loop from 1000 to
        // 5000, 5200 becomes 1200.
        if (position > end)
            position = position - end + LoopStartBytes();
        m_position = static_cast<std::int32_t>(position);
    }
    // A half is rewritten once the cursor is in the other one, so that the device is not playing
    // what is being replaced.
    const bool refillDue = (m_nextHalf == 0 && cursor >= half) || (m_nextHalf == 1 && cursor < half);
    if (!refillDue)
        return true;
    // Taken before the refill moves the data on, because it becomes the offset of half 0 below.
    const int readPosition = m_data ? m_data->GetPosition() : -1;
    if (readPosition == -1)
        return false;
    EFill filled;
    {
        thread::CCriticalLock lock(m_loopLock);
        const int count = m_loopCount.load();
        if (m_finished || (count > 0 && m_passes >= count)) {
            // The half the cursor has entered holds the last data: it is
            // played out, and the stream ends when the cursor leaves it.
            if (m_finalRefillDone)
                return false;
            m_finished = true;
            m_finalRefillDone = true;
        }
        filled = FillHalf();
    }
    if (filled == EFill::Failed)
        return false;
    if (filled == EFill::Retry)
        return true;
    if (m_nextHalf == 1) {
        m_nextHalf = 0;
    } else {
        // Half 0 starts at buffer byte 0, so the data position at its start is the offset itself.
        // Half 1 continues from there and needs no offset of its own.
        m_pendingDataOffset = readPosition;
        m_hasPendingDataOffset = true;
        m_nextHalf = 1;
    }
    return true;
}

} // namespace zure

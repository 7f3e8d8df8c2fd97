/*
 * Plays a movie against a clock. The decode thread fills m_queue, keyed by time, with pointers
 * into the fixed pool m_frames, while GetFrame brings the queue up to the clock and packs its
 * front picture into the caller's surface. A frame becomes free by leaving the queue and no longer
 * being a reference; there is no release call. m_queueLock guards the queue and m_decoding, and
 * m_wake tells the thread to look for room. Seek ends the thread and decodes on the caller's own,
 * into a still surface that GetFrame copies while paused.
 */
#include "images/apeg/ApegPlayer.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/graphics/Graph.h"
#include "foundation/graphics/Surface.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/apeg/MovieSound.h"
#include "images/apeg/PackYCbCrFrame.h"

#include <algorithm>

namespace apeg {

namespace {

// "サーフェスのサイズが足りません"
constexpr const char* kSurfaceTooSmall =
    "\x83T\x81[\x83t\x83" "F\x83X\x82\xcc\x83T\x83" "C\x83Y\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

} // namespace

CApegPlayer::CApegPlayer() { m_wake.Create(); }

// The decode thread works on this object's members, so it has to end before they are destroyed.
CApegPlayer::~CApegPlayer() { Close(); }

bool CApegPlayer::Open(std::string_view path, int channel, int group)
{
    Close();
    if (!m_decoder.Open(path))
        return false;
    if (!HasSound()) {
        IMainSystem* mainSystem = host::GetMainSystem();
        if (!mainSystem)
            return false;
        m_timer = static_cast<ITimer*>(mainSystem->QueryInterface(IID_ITimer));
        return true;
    }
    IMovieSoundChannels* sound = GetMovieSoundChannels();
    const std::vector<std::uint8_t>& data = m_decoder.GetSoundData();
    if (!sound || !sound->LoadChannelFromMemory(channel, data.data(), static_cast<int>(data.size()), group))
        return false;
    m_sound = sound;
    m_channel = channel;
    return true;
}

bool CApegPlayer::Play(int time)
{
    // A thread from an earlier Play may still run: it ends first.
    StopDecodeThread();
    m_paused.store(false);
    m_played = true;
    if (!HasSound()) {
        if (!m_timer)
            return false;
        m_timerStart = static_cast<int>(m_timer->GetTime());
        MoveClock(time);
    } else {
        if (!m_sound || !m_sound->PlayChannel(m_channel))
            return false;
        // A started stream plays from its beginning (its buffer rewinds at
        // every start). Seeking it to 0 once its thread runs would rewrite
        // from the write cursor and play the first read-ahead twice.
        if (time != 0)
            MoveClock(time);
        else
            UpdateQueue();
    }
    // Started last, so the clock and any pending seek are in place before the first picture is
    // read.
    return StartDecodeThread();
}

bool CApegPlayer::SetClock(int time)
{
    if (!MoveClock(time))
        return false;
    // The decode thread ends once it has read the whole movie; a clock
    // moved back while playing wants pictures again, and only a new thread
    // serves the seek that asks for them.
    bool restart = false;
    {
        thread::CCriticalLock lock(m_queueLock);
        restart = m_played && !m_paused.load() && !m_decoding && m_decoder.HasPendingSeek();
    }
    if (restart)
        StartDecodeThread();
    return true;
}

bool CApegPlayer::StartDecodeThread()
{
    {
        thread::CCriticalLock lock(m_queueLock);
        // Set before the start: a thread that ends at once clears it, and setting it afterwards
        // would overwrite that.
        m_decoding = true;
    }
    if (m_thread.Start(&CApegPlayer::DecodeThread, this))
        return true;
    thread::CCriticalLock lock(m_queueLock);
    m_decoding = false;
    return false;
}

bool CApegPlayer::IsDecoding()
{
    thread::CCriticalLock lock(m_queueLock);
    return m_decoding;
}

bool CApegPlayer::MoveClock(int time)
{
    if (HasSound()) {
        if (!m_sound || !m_sound->SeekChannel(m_channel, time))
            return false;
    } else {
        if (!m_timer)
            return false;
        // Keeps the timer's value at movie time 0. With the timer at 5000 and time 1200 it becomes
        // 3800, so at 5100 GetTime gives 1300.
        m_timerStart = static_cast<int>(m_timer->GetTime()) - time;
    }
    UpdateQueue();
    return true;
}

int CApegPlayer::GetTime()
{
    if (m_paused.load())
        return m_pausedTime;
    if (!HasSound())
        return m_timer ? static_cast<int>(m_timer->GetTime()) - m_timerStart : 0;
    if (m_sound && m_sound->IsChannelPlaying(m_channel))
        return m_sound->GetChannelPosition(m_channel);
    // A channel that is not playing reads as the movie's end.
    return m_decoder.GetHeader().duration;
}

void CApegPlayer::UpdateQueue()
{
    // Nothing is due before the start, whose pictures come first.
    const int t = std::max(GetTime(), 0);
    {
        thread::CCriticalLock lock(m_queueLock);
        if (m_queue.empty() || t < m_queue.begin()->first) {
            m_decoder.SetPendingSeek(m_decoder.KeyPictureAtOrAfter(static_cast<std::uint32_t>(t)));
        } else {
            // Has to leave at least one entry, since the next test reads the last one.
            DropPastPictures(m_queue, t);
            // Even the newest picture is behind the clock, so decoding jumps ahead instead of
            // catching up: with key pictures at 1000 and 2000, a clock at 1400 asks for 2000. Past
            // the last key picture, that last one is used.
            if (m_queue.rbegin()->first < t)
                m_decoder.SetPendingSeek(m_decoder.KeyPictureAtOrAfter(static_cast<std::uint32_t>(t)));
        }
    }
    m_wake.Set();
}

bool CApegPlayer::GetFrame(ISurface* target)
{
    if (m_paused.load()) {
        // Without a still picture, each call while paused tries the decode again.
        if (!m_still)
            Seek(m_pausedTime);
        if (m_still)
            return CopyStill(target, m_still);
    }
    UpdateQueue();
    const int t = GetTime();
    thread::CCriticalLock lock(m_queueLock);
    if (!m_queue.empty() && t >= m_queue.begin()->first) {
        // The front stays queued, so the decode thread leaves it alone.
        const SApegFrame* frame = m_queue.begin()->second;
        // Packing runs without the lock, so the decode thread can go on queuing meanwhile.
        lock.Unlock();
        return PackFrame(target, *frame);
    }
    lock.Unlock();
    // The still of an earlier Seek outlives Play and fills the time until the first queued picture
    // is due. Without one the result is false.
    return CopyStill(target, m_still);
}

unsigned CApegPlayer::DecodeThread(void* player)
{
    return static_cast<unsigned>(static_cast<CApegPlayer*>(player)->DecodeLoop());
}

int CApegPlayer::DecodeLoop()
{
    for (;;) {
        {
            // A seek asked for after the last picture was read starts over.
            // Under the lock the seek is set with: a seek that comes later
            // finds the thread ended and starts another (SetClock).
            thread::CCriticalLock lock(m_queueLock);
            if (m_stop.load() || !m_decoder.IsOpen() || m_paused.load() ||
                (m_decoder.IsAtEnd() && !m_decoder.HasPendingSeek())) {
                m_decoding = false;
                return 0;
            }
        }
        // Without a signal the loop goes round again, so a stop or pause is noticed even when
        // nobody sets m_wake.
        if (!m_wake.Wait(1))
            continue;
        std::size_t queued;
        {
            thread::CCriticalLock lock(m_queueLock);
            queued = m_queue.size();
        }
        // With 27 pictures queued, up to 3 more are read. The min keeps the unsigned subtraction
        // from wrapping. Reference pictures occupy the pool too, so GetFreeFrame may run out
        // sooner.
        for (std::size_t n = kFrameCount - std::min<std::size_t>(queued, kFrameCount); n > 0; --n) {
            if (m_paused.load() || m_stop.load())
                break;
            SApegFrame* frame = GetFreeFrame();
            if (!frame)
                break;
            std::uint32_t time = 0;
            // Decoding runs outside the lock, so the main thread waits only for short queue
            // operations. A failed read ends the thread; its frame was never queued and stays in
            // the pool.
            if (!m_decoder.ReadPicture(*frame, time)) {
                thread::CCriticalLock lock(m_queueLock);
                m_decoding = false;
                return -1;
            }
            // A time already queued keeps its first picture; this frame
            // returns to the pool unless it became a reference.
            thread::CCriticalLock lock(m_queueLock);
            m_queue.emplace(static_cast<std::int32_t>(time), frame);
        }
    }
}

void CApegPlayer::StopDecodeThread()
{
    // Raised before Close so that the loop ends, and lowered only afterwards: a new thread would
    // otherwise end at its first test.
    m_stop.store(true);
    m_thread.Close();
    m_stop.store(false);
}

std::size_t CApegPlayer::GetQueuedCount()
{
    thread::CCriticalLock lock(m_queueLock);
    return m_queue.size();
}

// Takes no lock itself; the caller must hold m_queueLock.
bool CApegPlayer::IsQueued(const SApegFrame* frame) const
{
    for (const auto& entry : m_queue)
        if (entry.second == frame)
            return true;
    return false;
}

SApegFrame* CApegPlayer::GetFreeFrame()
{
    SApegFrame* free = nullptr;
    {
        thread::CCriticalLock lock(m_queueLock);
        for (SApegFrame& frame : m_frames) {
            // A picture that has left the queue may still be needed to decode later ones, so both
            // conditions must hold. Null is returned when no frame meets them.
            if (!frame.reference && !IsQueued(&frame)) {
                free = &frame;
                break;
            }
        }
    }
    if (free) {
        const SApegHeader& header = m_decoder.GetHeader();
        free->Allocate(header.width, header.height);
    }
    return free;
}

void CApegPlayer::Seek(int time)
{
    // Set before the thread is closed, since this flag is what makes DecodeLoop end here; m_stop
    // stays down.
    m_paused.store(true);
    m_pausedTime = time;
    m_thread.Close();
    if (HasSound() && m_sound)
        m_sound->StopChannel(m_channel);
    {
        thread::CCriticalLock lock(m_queueLock);
        m_queue.clear();
    }
    // Unlike UpdateQueue, this starts at or before the time and decodes forward: for 1400 with key
    // pictures at 1000 and 2000, it begins at 1000 and stops at the first picture at 1400 or
    // later.
    m_decoder.SetPendingSeek(m_decoder.KeyPictureAtOrBefore(static_cast<std::uint32_t>(time)));
    ReleaseStill();
    SApegFrame* frame = GetFreeFrame();
    const SApegFrame* last = nullptr;
    while (frame) {
        std::uint32_t t = 0;
        if (!m_decoder.ReadPicture(*frame, t))
            break;
        // Nothing is queued here, so GetFreeFrame may hand this same frame out again. If the next
        // read fails, last still holds its picture: Allocate keeps samples when the size is
        // unchanged, and ReadPicture returns false only before it decodes.
        last = frame;
        if (static_cast<std::int32_t>(t) >= time)
            break;
        frame = GetFreeFrame();
    }
    // m_still stays null, which makes the next GetFrame try again.
    if (!last)
        return;
    ISurfaceFactory* factory = GetSurfaceFactory();
    if (!factory)
        return;
    const SApegHeader& header = m_decoder.GetHeader();
    m_still = factory->CreateColorOnly(header.width, header.height, 32);
    factory->Release();
    if (m_still)
        PackFrame(m_still, *last);
}

bool CApegPlayer::IsEnd()
{
    if (!HasSound()) {
        const int t = GetTime();
        // A clock set before the start is not the end, whatever the duration says.
        return t >= 0 && t >= m_decoder.GetHeader().duration;
    }
    return !m_sound || !m_sound->IsChannelPlaying(m_channel);
}

void CApegPlayer::Close()
{
    // The decode thread ends before the file it reads is closed.
    StopDecodeThread();
    m_played = false;
    if (HasSound() && m_sound)
        m_sound->ReleaseChannel(m_channel);
    m_sound = nullptr;
    m_channel = -1;
    m_timer = nullptr;
    ReleaseStill();
    m_decoder.Close();
    m_wake.Reset();
    thread::CCriticalLock lock(m_queueLock);
    // Only the pointers go; the frames keep their buffers for the next movie.
    m_queue.clear();
}

void CApegPlayer::ReleaseStill()
{
    if (m_still) {
        m_still->Release();
        m_still = nullptr;
    }
}

bool CApegPlayer::PackFrame(ISurface* target, const SApegFrame& frame)
{
    if (!target)
        return false;
    const SApegHeader& header = m_decoder.GetHeader();
    if (target->GetWidth() < header.width || target->GetHeight() < header.height) {
        usernotice::Error(kSurfaceTooSmall);
        return false;
    }
    PackYCbCrFrame(frame, target->GetPixelAddress(0, 0), target->GetPitch(),
                   static_cast<std::uint32_t>(target->GetWidth()), static_cast<std::uint32_t>(target->GetHeight()));
    return true;
}

bool CApegPlayer::CopyStill(ISurface* target, ISurface* still)
{
    // GetFrame also comes here when no picture is due; without a still the target is left as it
    // was.
    if (!target || !still)
        return false;
    if (target->GetWidth() < still->GetWidth() || target->GetHeight() < still->GetHeight()) {
        usernotice::Error(kSurfaceTooSmall);
        return false;
    }
    IGraph* graph = graph::GetGraph();
    if (!graph)
        return false;
    graph->Copy(target, 0, 0, still, 0, 0, still->GetWidth(), still->GetHeight());
    return true;
}

} // namespace apeg

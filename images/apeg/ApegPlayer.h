#pragma once

#include "foundation/thread/CriticalSection.h"
#include "foundation/thread/Event.h"
#include "foundation/thread/Thread.h"
#include "images/apeg/ApegDecoder.h"
#include "images/apeg/ApegFrame.h"
#include "images/apeg/PictureQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

class ISurface;
class ITimer;

namespace apeg {

class IMovieSoundChannels;

// Plays one movie: a decode thread keeps up to 30 pictures queued ahead of
// the clock, and each displayed frame the caller asks for the picture due
// now, packed into a 32-bit surface. The clock is the movie's sound channel
// when the movie has sound, else the engine timer. All operations run on
// the main thread.
class CApegPlayer {
public:
    static constexpr int kFrameCount = 30;

    CApegPlayer();
    virtual ~CApegPlayer();
    CApegPlayer(const CApegPlayer&) = delete;
    CApegPlayer& operator=(const CApegPlayer&) = delete;

    // Opens a movie (closing the one before); its sound goes into the
    // sound engine's channel in the group given.
    bool Open(std::string_view path, int channel, int group);
    // Starts the clock at time and the decode thread.
    bool Play(int time);
    // Writes the picture due now (or the still picture) into target.
    bool GetFrame(ISurface* target);
    // Moves the clock; false without one. While playing, a decode thread
    // that has ended at the end of the file starts again to serve the
    // clock's new place.
    bool SetClock(int time);
    int GetTime();
    // Pauses at time and decodes the picture shown until playing resumes.
    void Seek(int time);
    bool IsEnd();
    void Close();

    const SApegHeader& GetHeader() const { return m_decoder.GetHeader(); }
    // How many decoded pictures wait in the queue.
    std::size_t GetQueuedCount();
    // Whether the decode thread runs.
    bool IsDecoding();

private:
    static unsigned DecodeThread(void* player);
    int DecodeLoop();
    bool StartDecodeThread();
    // The clock put at time and the queue brought up to it.
    bool MoveClock(int time);
    void StopDecodeThread();
    void UpdateQueue();
    SApegFrame* GetFreeFrame();
    bool IsQueued(const SApegFrame* frame) const;
    bool PackFrame(ISurface* target, const SApegFrame& frame);
    bool CopyStill(ISurface* target, ISurface* still);
    void ReleaseStill();
    bool HasSound() const { return !m_decoder.GetSoundData().empty(); }

    thread::CThread m_thread;
    thread::CEvent m_wake;
    thread::CCriticalSection m_queueLock;
    std::array<SApegFrame, kFrameCount> m_frames;
    CApegDecoder m_decoder;
    IMovieSoundChannels* m_sound = nullptr;
    int m_channel = -1;
    ITimer* m_timer = nullptr;
    int m_pausedTime = 0;
    int m_timerStart = 0;
    std::atomic<bool> m_paused{false};
    // Asks the decode thread to end before the file is closed under it.
    std::atomic<bool> m_stop{false};
    // Play was called since the movie was opened.
    bool m_played = false;
    // The decode thread was started and has not decided to end; under the
    // queue lock.
    bool m_decoding = false;
    ISurface* m_still = nullptr;
    PictureQueue m_queue;
};

} // namespace apeg

#pragma once

#include "foundation/thread/Event.h"
#include "foundation/thread/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>

class IMemory;
class ITimer;

namespace zure {

class ISoundBuffer;

// One playable sound: an output buffer with the data loaded into it, the
// channel's own volume, its sound group, the name it was loaded by, and a
// fade that runs on a thread of its own. Made and deleted only by the
// channel list; used on the main thread.
class CSoundChannel {
public:
    // Takes over the caller's reference to the buffer.
    CSoundChannel(ISoundBuffer* buffer, ITimer* timer, bool streaming);
    virtual ~CSoundChannel();
    CSoundChannel(const CSoundChannel&) = delete;
    CSoundChannel& operator=(const CSoundChannel&) = delete;

    // Stops and empties the buffer, then loads the file image (a copy is
    // kept) through the filter set of that name when it is not empty. The
    // group goes back to the buffer kind's default, the name is emptied;
    // streaming channels loop endlessly, static ones play once.
    bool LoadFromMemory(const void* image, int size, const std::string& filterName);
    // The same from a block; the name is kept on success.
    bool LoadSound(const std::string& name, IMemory* memory, const std::string& filterName);

    // Moves the buffer's volume to the target (clamped to 0 to 1) along the
    // curve of the type within time ms, then stops the buffer when asked.
    // A running fade is cancelled first (its own stop still runs). Time 0
    // or less sets the volume at once.
    bool Fade(float target, int timeMs, bool stopAfterFade, int fadeType);
    // Cancels a running fade where it stands; always true.
    bool StopFade();
    bool IsFading();

    ISoundBuffer* GetBuffer() const { return m_buffer; }
    bool IsStreaming() const { return m_streaming; }
    int GetGroup() const { return m_group; }
    void SetGroup(int group) { m_group = group; }
    float GetVolume() const { return m_volume; }
    void SetVolume(float volume) { m_volume = volume; }
    const std::string& GetName() const { return m_name; }
    int GetDefaultGroup() const { return m_streaming ? 1 : 2; }

protected:
    virtual bool StartFadeThread();

private:
    static unsigned FadeThread(void* parameter);
    void RunFade();

    ISoundBuffer* m_buffer;
    ITimer* m_timer;
    bool m_streaming;
    int m_group = 0;
    float m_volume = 1.0f;
    std::string m_name;
    bool m_stopAfterFade = false;
    int m_fadeTime = 0;
    float m_fadeTarget = 0.0f;
    int m_fadeType = 0;
    float m_fadeStartVolume = 0.0f;
    std::uint32_t m_fadeStartTime = 0;
    thread::CThread m_fadeThread;
    thread::CEvent m_fadeEvent;
};

} // namespace zure

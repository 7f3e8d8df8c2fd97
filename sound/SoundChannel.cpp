/*
 * Loads one sound into a buffer and fades its volume on a separate thread. Loading stops any fade,
 * empties the buffer and fills it with decoded, possibly filtered data. Fade stores its parameters
 * in members, then starts a thread whose RunFade steps the volume by the timer until the time is
 * up or m_fadeEvent is set. The members carry no lock, so Fade stops a running thread before it
 * writes them.
 */
#include "sound/SoundChannel.h"

#include "foundation/common/Memory.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/GameServices.h"
#include "sound/FadeCurve.h"
#include "sound/SoundData.h"
#include "sound/SoundEngineTexts.h"
#include "sound/SoundFileType.h"
#include "sound/filter/SoundDataFiltered.h"
#include "sound/output/SoundBuffer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zure {

namespace {

// Between two volume steps the fade thread waits this long for a cancel;
// the mixer takes volumes once per block, so finer steps are not heard.
constexpr std::uint32_t kFadeStepMs = 1;

} // namespace

CSoundChannel::CSoundChannel(ISoundBuffer* buffer, ITimer* timer, bool streaming)
    : m_buffer(buffer), m_timer(timer), m_streaming(streaming)
{
    if (!m_fadeEvent.Create()) {
        WriteDebugLog(texts::kFadeEventFailed);
        return;
    }
    m_group = GetDefaultGroup();
}

CSoundChannel::~CSoundChannel()
{
    // The fade thread uses the buffer and the timer through this object, so it is stopped before
    // the buffer is released.
    StopFade();
    if (m_buffer) {
        m_buffer->Stop();
        m_buffer->Unload();
        m_buffer->Release();
    }
    m_fadeEvent.Close();
    m_fadeThread.Close();
}

bool CSoundChannel::LoadFromMemory(const void* image, int size, const std::string& filterName)
{
    StopFade();
    // The old sound goes before the new one is decoded, so it is gone even when the load fails.
    m_buffer->Stop();
    m_buffer->Unload();
    auto* format = new CWaveFormat;
    ISoundData* data = CreateSoundData(image, size, format);
    if (data && !filterName.empty())
        data = CreateFilteredSoundData(data, format, filterName);
    const bool loaded = data && m_buffer->Load(data, format);
    // Both references end below whether or not the load worked, so the buffer needs its own to
    // keep the data.
    if (data)
        data->Release();
    format->Release();
    if (!loaded)
        return false;
    m_group = GetDefaultGroup();
    m_buffer->SetLoopCount(m_streaming ? 0 : 1);
    m_name.clear();
    return true;
}

bool CSoundChannel::LoadSound(const std::string& name, IMemory* memory, const std::string& filterName)
{
    if (!memory || !LoadFromMemory(memory->GetBuffer(), memory->GetSize(), filterName))
        return false;
    // Set last, since LoadFromMemory clears the name.
    m_name = name;
    return true;
}

bool CSoundChannel::Fade(float target, int timeMs, bool stopAfterFade, int fadeType)
{
    if (IsFading())
        StopFade();
    m_fadeTime = timeMs;
    m_fadeTarget = std::clamp(target, 0.0f, 1.0f);
    m_stopAfterFade = stopAfterFade;
    if (fadeType < 0) {
        fadeType = 0;
    } else if (fadeType >= 8) {
        WriteDebugLog(FormatString(texts::kBadFadeType, fadeType));
        fadeType = 0;
    }
    m_fadeType = fadeType;
    // Without a duration the target is set at once; this also keeps zero out of the division in
    // RunFade.
    if (timeMs <= 0) {
        m_buffer->SetVolume(m_fadeTarget);
        if (m_stopAfterFade)
            m_buffer->Stop();
        return true;
    }
    // A signal left set would end the new fade at its first wait.
    if (m_fadeEvent.IsCreated())
        m_fadeEvent.Reset();
    // Taken here rather than on the new thread, so that the fade counts from
    // the call whenever the thread gets to run.
    m_fadeStartVolume = m_buffer->GetVolume();
    m_fadeStartTime = m_timer->GetTime();
    return StartFadeThread();
}

bool CSoundChannel::StopFade()
{
    if (IsFading()) {
        if (m_fadeEvent.IsCreated())
            m_fadeEvent.Set();
        m_fadeThread.Wait(5000);
        if (m_fadeEvent.IsCreated())
            m_fadeEvent.Reset();
    }
    // A fade that ended by itself no longer runs but still has its thread to close.
    if (m_fadeThread.HasThread())
        m_fadeThread.Close();
    return true;
}

bool CSoundChannel::IsFading()
{
    return m_fadeThread.IsRunning();
}

bool CSoundChannel::StartFadeThread()
{
    if (m_fadeThread.HasThread())
        m_fadeThread.Close();
    return m_fadeThread.Start(&CSoundChannel::FadeThread, this);
}

unsigned CSoundChannel::FadeThread(void* parameter)
{
    static_cast<CSoundChannel*>(parameter)->RunFade();
    return 0;
}

void CSoundChannel::RunFade()
{
    const float start = m_fadeStartVolume;
    const std::uint32_t startTime = m_fadeStartTime;
    const float span = m_fadeTarget - start;
    for (;;) {
        if (m_fadeEvent.IsCreated()) {
            if (m_fadeEvent.Wait(kFadeStepMs))
                break;
        } else {
            // Without an event nothing can cancel: the step is a plain sleep.
            std::this_thread::sleep_for(std::chrono::milliseconds(kFadeStepMs));
        }
        // Unsigned subtraction survives a wrap of the timer: from 0xFFFFFFF0 to 0x10 is 32 ms.
        const std::uint32_t elapsed = m_timer->GetTime() - startTime;
        if (elapsed >= static_cast<std::uint32_t>(m_fadeTime)) {
            m_buffer->SetVolume(m_fadeTarget);
            break;
        }
        const float t = static_cast<float>(elapsed) / static_cast<float>(m_fadeTime);
        // From 0.8 to 0.2 with type 2, the curve gives 0.75 at half time and the volume is 0.8 -
        // 0.45 = 0.35.
        m_buffer->SetVolume(start + GetFadeCurve(m_fadeType, t) * span);
    }
    // A cancelled fade comes here too, so one meant to stop the sound stops it even when cut
    // short.
    if (m_stopAfterFade)
        m_buffer->Stop();
}

} // namespace zure

/*
 * Keeps one looping device buffer of zeros. SetDevice has to run before Create, and Create stores
 * the buffer only after lock, clear and unlock succeed, so Play answers false until a Create has
 * gone through.
 */
#include "sound/output/NoizeStepBuf.h"

#include "platform/SoundDevice.h"

#include <cstring>

namespace zure {

namespace {

// 44100 frames of 4 bytes are 176400 bytes a second, and 0.4 of that is 70560.
constexpr std::uint32_t kStepBufferBytes = 70560; // 0.4 s of 44100 Hz 16-bit stereo

} // namespace

CNoizeStepBuf::CNoizeStepBuf() = default;

CNoizeStepBuf::~CNoizeStepBuf()
{
    Release();
}

void CNoizeStepBuf::SetDevice(std::shared_ptr<platform::CSoundDevice> device)
{
    m_device = std::move(device);
}

bool CNoizeStepBuf::Create()
{
    m_buffer.reset();
    if (!m_device)
        return false;
    auto buffer = m_device->CreateBuffer({2, 44100, 16}, kStepBufferBytes);
    if (!buffer)
        return false;
    platform::SLockedRange range;
    if (!buffer->Lock(0, kStepBufferBytes, range))
        return false;
    std::memset(range.part1, 0, range.size1);
    // The lock can come back in two pieces; part2 is null when one piece covers the range.
    if (range.part2)
        std::memset(range.part2, 0, range.size2);
    if (!buffer->Unlock(range))
        return false;
    m_buffer = std::move(buffer);
    return true;
}

bool CNoizeStepBuf::Play()
{
    return m_buffer && m_buffer->Play(true);
}

void CNoizeStepBuf::Release()
{
    m_buffer.reset();
    m_device.reset();
}

} // namespace zure

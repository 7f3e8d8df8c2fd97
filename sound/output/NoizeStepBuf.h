#pragma once

#include <memory>

namespace platform {
class CSoundBuffer;
class CSoundDevice;
} // namespace platform

namespace zure {

// A silent looping buffer of 0.4 s that keeps the device producing output
// between sounds.
class CNoizeStepBuf {
public:
    CNoizeStepBuf();
    virtual ~CNoizeStepBuf();
    CNoizeStepBuf(const CNoizeStepBuf&) = delete;
    CNoizeStepBuf& operator=(const CNoizeStepBuf&) = delete;

    void SetDevice(std::shared_ptr<platform::CSoundDevice> device);
    // Makes the buffer filled with silence; false when any step fails.
    bool Create();
    bool Play();
    bool HasBuffer() const { return m_buffer != nullptr; }
    // Drops the buffer, then the device.
    void Release();

private:
    std::shared_ptr<platform::CSoundDevice> m_device;
    std::unique_ptr<platform::CSoundBuffer> m_buffer;
};

} // namespace zure

#pragma once

#include "foundation/graphics/GraphEngine.h"
#include "platform/GpuDevice.h"

#include <vector>

namespace graphengined3d11 {

class CDirect3DDevice;

// One blend state object.
class CBlendState {
public:
    CBlendState() = default;
    CBlendState(CBlendState&& other) noexcept;
    CBlendState& operator=(CBlendState&&) = delete;
    virtual ~CBlendState();

    // Modes 0-6; write mask 15 with colour write on, else 0; composed as
    // the compose says (always blending unless Straight).
    bool Create(int mode, bool colorWrite, EBlendCompose compose, CDirect3DDevice& device);
    platform::GpuId Get() const { return m_state; }

private:
    void Release();

    CDirect3DDevice* m_device = nullptr;
    platform::GpuId m_state = 0;
};

// Every blend state the engine uses, made once per device, selected by
// blend mode, colour-write switch and compose.
class CBlendStateManager {
public:
    virtual ~CBlendStateManager() = default;

    bool Create(CDirect3DDevice& device);
    bool Select(int mode, bool colorWrite, EBlendCompose compose, CDirect3DDevice& device);
    void ReleaseAll();
    // After a cache clear the next selection is applied whatever it is.
    void ForgetCurrent();

    static constexpr int kModes = 7;

private:
    std::vector<CBlendState> m_colorWriteOff;
    std::vector<CBlendState> m_colorWriteOn;
    // Colour write on, composed Through and Tint.
    std::vector<CBlendState> m_through;
    std::vector<CBlendState> m_tint;
    platform::GpuId m_current = 0;
    // Mode 0 with colour write on binds no object, the same value as
    // "nothing bound": without this mark a state left by somebody else
    // would stay bound after the caches were cleared.
    bool m_known = false;
};

} // namespace graphengined3d11

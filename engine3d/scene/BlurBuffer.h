#pragma once

#include "engine3d/scene/RenderTargetHolder.h"
#include "engine3d/scene/ScreenQuad.h"

namespace sealengine {

// A two-pass blur: across into target A, down into target B, which holds
// the result. The variant flags and the taps pick the engine's kernel.
class CBlurBuffer {
public:
    // Shows a message when a target cannot be made.
    bool Create(int format, int width, int height, int taps, IGraphEngine& engine, bool g, bool w);
    void Release();
    bool Run(IGraphEngine& engine, ITexture* source, int width, int height);

    RenderTargetHolder& GetTargetA() { return m_targetA; }
    RenderTargetHolder& GetResult() { return m_targetB; }
    ScreenQuad& GetQuad() { return m_quad; }
    int GetTaps() const { return m_taps; }

private:
    bool m_g = false;
    bool m_w = false;
    int m_taps = 3;
    RenderTargetHolder m_targetA;
    RenderTargetHolder m_targetB;
    ScreenQuad m_quad;
};

} // namespace sealengine

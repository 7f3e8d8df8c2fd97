#pragma once

#include "engine3d/scene/BlurBuffer.h"

namespace sealengine {

// The layer's depth-of-field values: whether it is on, then the three
// values of the engine's pass (the third in thousandths).
struct DepthOfFieldSetting {
    bool Enabled = false;
    float Values[3] = {};
};

// Mixes a scene target with its blurred copy by depth.
class DepthOfFieldBuffer {
public:
    bool Create(int width, int height, IGraphEngine& engine);
    void Release();
    bool Draw(IRenderTexture* source, ITexture* depth, IGraphEngine& engine, int mode,
              const DepthOfFieldSetting& setting);

    CBlurBuffer& GetBlur() { return m_blur; }
    ScreenQuad& GetQuad() { return m_quad; }
    bool IsReady() const { return m_ready; }

private:
    int m_width = 0;
    int m_height = 0;
    CBlurBuffer m_blur;
    ScreenQuad m_quad;
    bool m_ready = false;
};

} // namespace sealengine

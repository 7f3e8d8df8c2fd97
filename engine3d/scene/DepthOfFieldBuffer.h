#pragma once

#include "engine3d/scene/BlurBuffer.h"
#include "engine3d/scene/DepthOfFieldSetting.h"

namespace sealengine {

// Mixes a scene target with its blurred copy by depth, whatever the mode,
// and lays the result over the viewport.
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

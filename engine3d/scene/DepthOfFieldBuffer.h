#pragma once

#include "engine3d/scene/BlurBuffer.h"
#include "engine3d/scene/DepthOfFieldSetting.h"

#include <array>

namespace sealengine {

// The scene's tint for depth of field, and the layer's viewport (x, y,
// width, height) in the target drawn into, where the tint is laid.
struct SSceneTint {
    IRenderTexture* picture = nullptr;
    std::array<int, 4> place{};
};

// Mixes a scene target with its blurred copy by depth, whatever the mode,
// and lays the result over the viewport as the scene drawn straight there
// would be. The scene target was drawn over black with the grey share of
// what lies under the layer that shows through it in alpha
// (EBlendCompose::Through); a frame with screen or multiply surfaces also
// gives their share by channel in a picture of its own, the tint.
class DepthOfFieldBuffer {
public:
    bool Create(int width, int height, IGraphEngine& engine);
    void Release();
    // depthBand: where the view lies in the depth picture.
    bool Draw(IRenderTexture* source, ITexture* depth, IGraphEngine& engine, int mode,
              const DepthOfFieldSetting& setting, const SSceneTint& tint = {},
              const graphics::SGuardBand& depthBand = {});

    CBlurBuffer& GetBlur() { return m_blur; }
    ScreenQuad& GetQuad() { return m_quad; }
    bool IsReady() const { return m_ready; }

private:
    bool LayTint(IRenderTexture& tint, IGraphEngine& engine, const std::array<int, 4>& place);

    int m_width = 0;
    int m_height = 0;
    CBlurBuffer m_blur;
    ScreenQuad m_quad;
    bool m_ready = false;
};

} // namespace sealengine

#pragma once

#include "engine3d/scene/BlurBuffer.h"
#include "engine3d/scene/ViewFrustum.h"

#include <cstdint>
#include <span>

namespace sealengine {

// Screen-space ambient occlusion: an occlusion picture of the viewport's
// size made from the depth map, blurred, then laid over the layer's
// viewport. Its colour holds how much of each pixel the scene covers, its
// alpha how much the pixel is occluded. The picture and its blur reach a
// band of a few texels past the viewport (graphics::SGuardBand) that the
// depth map's own band feeds, so that the blur at the viewport's edges
// reads what lies beyond them; only the viewport's part is laid.
class SsaoBuffer {
public:
    bool Create(int x, int y, int width, int height, IGraphEngine& engine);
    void Release();
    // Where it is laid from now on; its pictures stay.
    void MoveTo(int x, int y)
    {
        m_x = x;
        m_y = y;
    }
    // values: the layer's nine occlusion values; entries 3 to 8 are the
    // pass's parameters, a missing one 0. depthBand: the view's size and
    // margin in the depth map.
    bool Draw(IGraphEngine& engine, ITexture* depth, const SProjectionRecord& projection,
              std::span<const float> values, const graphics::SGuardBand& depthBand);
    // Laid over the layer's viewport pixel for pixel, mixing it toward the
    // colour by the occlusion; only: the occlusion alone in grey over the
    // scene's place (the debug view). top: the layer's row at the top of
    // the target drawn into.
    bool Composite(IGraphEngine& engine, std::uint32_t colour, bool only, int top = 0)
    {
        return CompositeOnto(engine, colour, only, m_x, m_y - top, m_band.width, m_band.height);
    }
    // The same laid over the rectangle (x, y, width, height) of the target
    // where the layer's picture lies, stretched when it is of another size.
    bool CompositeOnto(IGraphEngine& engine, std::uint32_t colour, bool only, int x, int y, int width, int height);

    RenderTargetHolder& GetOcclusion() { return m_occlusion; }
    CBlurBuffer& GetBlur() { return m_blur; }
    ScreenQuad& GetQuad() { return m_quad; }
    const graphics::SGuardBand& GetBand() const { return m_band; }

private:
    int m_x = 0;
    int m_y = 0;
    graphics::SGuardBand m_band;
    // Over the whole picture, band included, for the pass; and the
    // viewport's part of it, for laying it.
    ScreenQuad m_quad;
    RenderTargetHolder m_occlusion;
    CBlurBuffer m_blur;
    ScreenQuad m_laid;
};

} // namespace sealengine

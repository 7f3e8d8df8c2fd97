#include "engine3d/scene/DepthOfFieldBuffer.h"

#include <bit>
#include <cstdint>

namespace sealengine {

bool DepthOfFieldBuffer::Create(int width, int height, IGraphEngine& engine)
{
    Release();
    if (!m_blur.Create(1, width, height, 11, engine, false, true))
        return false;
    if (!m_quad.Create(0.0f, 0.0f, engine, static_cast<float>(width), static_cast<float>(height)))
        return false;
    m_width = width;
    m_height = height;
    m_ready = true;
    return true;
}

void DepthOfFieldBuffer::Release()
{
    m_blur.Release();
    m_quad.Release();
    m_width = m_height = 0;
    m_ready = false;
}

bool DepthOfFieldBuffer::Draw(IRenderTexture* source, ITexture* depth, IGraphEngine& engine, int mode,
                              const DepthOfFieldSetting& setting, const SSceneTint& tint,
                              const graphics::SGuardBand& depthBand)
{
    if (!source || !depth)
        return false;
    if (!m_blur.Run(engine, source, source->GetWidth(), source->GetHeight()))
        return false;
    IRenderTexture* blurred = m_blur.GetResult().GetTarget();
    if (!engine.SetDepthTest(false) || !engine.SetDepthWrite(false))
        return false;
    if (tint.picture && !LayTint(*tint.picture, engine, tint.place))
        return false;
    if (!source->Bind(0, 0, 0, true) || !blurred || !blurred->Bind(1, 1, 0, true) || !depth->Bind(2, 0, 0, true))
        return false;
    const auto bits = [](float value) { return std::bit_cast<std::int32_t>(value); };
    if (!engine.SetupDOFPass(mode, bits(setting.Values[0]), bits(setting.Values[1]), bits(setting.Values[2] * 0.001f),
                             m_width, m_height, depthBand))
        return false;
    // The scene was drawn over nothing: laid as colour + under x (1 -
    // cover), the cover being 1 - the share let through. No blend mode
    // lays that in one draw; the pass gives X = colour / (1 + cover) with
    // the cover, laid by its alpha (X cover + under (1 - cover)) and then
    // added.
    constexpr int kBlendAlpha = 1;
    constexpr int kBlendAdd = 2;
    return engine.SetBlendMode(kBlendAlpha) && m_quad.Draw() && engine.SetBlendMode(kBlendAdd) && m_quad.Draw() &&
           engine.EndEffectPass();
}

bool DepthOfFieldBuffer::LayTint(IRenderTexture& tint, IGraphEngine& engine, const std::array<int, 4>& place)
{
    // What lies under the layer is multiplied by the tint, its alpha kept
    // (multiply composed Tint), before the scene is laid over it.
    auto viewport = common::CInterfacePtr<IViewport>::Attach(engine.CreateViewport());
    constexpr int kBlendMultiply = 5;
    const bool laid = viewport.IsSet() && tint.Bind(0, 0, 0, true) &&
                      engine.SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFFu) &&
                      engine.SetBlendCompose(EBlendCompose::Tint) && engine.SetBlendMode(kBlendMultiply) &&
                      m_quad.DrawOnto(engine, *viewport.Get(), place[0], place[1], place[2], place[3]);
    return engine.SetBlendCompose(EBlendCompose::Straight) && laid;
}

} // namespace sealengine

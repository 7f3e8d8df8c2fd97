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
                              const DepthOfFieldSetting& setting)
{
    if (!source || !depth)
        return false;
    if (!m_blur.Run(engine, source, source->GetWidth(), source->GetHeight()))
        return false;
    IRenderTexture* blurred = m_blur.GetResult().GetTarget();
    // The scene was drawn over nothing; laid by its alpha it covers what
    // lies under the layer as the scene drawn straight there would.
    constexpr int kBlendAlpha = 1;
    if (!engine.SetDepthTest(false) || !engine.SetDepthWrite(false) || !engine.SetBlendMode(kBlendAlpha))
        return false;
    if (!source->Bind(0, 0, 0, true) || !blurred || !blurred->Bind(1, 1, 0, true) || !depth->Bind(2, 0, 0, true))
        return false;
    const auto bits = [](float value) { return std::bit_cast<std::int32_t>(value); };
    if (!engine.SetupDOFPass(mode, bits(setting.Values[0]), bits(setting.Values[1]), bits(setting.Values[2] * 0.001f),
                             m_width, m_height))
        return false;
    return m_quad.Draw() && engine.EndEffectPass();
}

} // namespace sealengine

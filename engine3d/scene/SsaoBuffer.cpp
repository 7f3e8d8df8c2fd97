#include "engine3d/scene/SsaoBuffer.h"

#include <bit>

namespace sealengine {

bool SsaoBuffer::Create(int x, int y, int width, int height, IGraphEngine& engine)
{
    Release();
    if (!m_quad.Create(0.0f, 0.0f, engine, static_cast<float>(width), static_cast<float>(height)))
        return false;
    if (!m_occlusion.Create(width, height, 1, 0, 0, engine))
        return false;
    if (!m_blur.Create(1, width, height, 3, engine, false, true))
        return false;
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    return true;
}

void SsaoBuffer::Release()
{
    m_quad.Release();
    m_occlusion.Release();
    m_blur.Release();
    m_x = m_y = m_width = m_height = 0;
}

bool SsaoBuffer::Draw(IGraphEngine& engine, ITexture* depth, const SProjectionRecord& projection,
                      std::span<const float> values)
{
    if (!depth)
        return false;
    if (!engine.SetDepthTest(false) || !engine.SetDepthWrite(false) || !engine.SetBlendMode(0))
        return false;
    const auto bits = [](float value) { return std::bit_cast<std::int32_t>(value); };
    int words[13] = {projection.width, projection.height, bits(projection.fieldOfView), bits(projection.nearDistance),
                     bits(projection.farDistance)};
    for (int i = 0; i < 6; ++i) {
        const std::size_t entry = static_cast<std::size_t>(3 + i);
        words[5 + i] = bits(entry < values.size() ? values[entry] : 0.0f);
    }
    // The pass fills this buffer's pictures, whatever the projection's size.
    words[11] = m_width;
    words[12] = m_height;
    if (!engine.SetupSSAOPass(words))
        return false;
    if (!m_occlusion.Begin() || !depth->Bind(0, 0, 0, true) || !m_quad.Draw() || !m_occlusion.End())
        return false;
    if (!engine.EndEffectPass())
        return false;
    return m_blur.Run(engine, m_occlusion.GetTarget(), m_width, m_height);
}

bool SsaoBuffer::CompositeOnto(IGraphEngine& engine, std::uint32_t colour, bool only, int x, int y, int width,
                               int height)
{
    if (!engine.SetDepthTest(false) || !engine.SetDepthWrite(false) || !m_blur.GetResult().BindTexture())
        return false;
    auto viewport = common::CInterfacePtr<IViewport>::Attach(engine.CreateViewport());
    IViewport* place = viewport.Get();
    if (!place)
        return false;
    // Alone, the scene's place is first made white by its cover, then
    // darkened by the occlusion as black would darken it; what lies around
    // the scene keeps its colour either way.
    constexpr int kBlendAlpha = 1;
    constexpr int kBlendAdd = 2;
    if (only && !(engine.SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFFu) &&
                  engine.SetBlendMode(kBlendAdd) && m_quad.DrawOnto(engine, *place, x, y, width, height)))
        return false;
    return engine.SetupTransformedSpriteDraw(true, false, false, true, false, (only ? 0u : colour) | 0xFF000000u) &&
           engine.SetBlendMode(kBlendAlpha) && m_quad.DrawOnto(engine, *place, x, y, width, height);
}

} // namespace sealengine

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

bool SsaoBuffer::Draw(IGraphEngine& engine, ITexture* depth, int width, int height,
                      const SProjectionRecord& projection, std::span<const float> values)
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
    words[11] = width;
    words[12] = height;
    if (!engine.SetupSSAOPass(words))
        return false;
    if (!m_occlusion.Begin() || !depth->Bind(0, 0, 0, true) || !m_quad.Draw() || !m_occlusion.End())
        return false;
    if (!engine.EndEffectPass())
        return false;
    return m_blur.Run(engine, m_occlusion.GetTarget(), width, height);
}

bool SsaoBuffer::Composite(IGraphEngine& engine, std::uint32_t colour, bool only, int top)
{
    if (!engine.SetDepthTest(false) || !engine.SetDepthWrite(false) || !m_blur.GetResult().BindTexture())
        return false;
    if (!engine.SetupTransformedSpriteDraw(true, false, false, false, false, only ? 0xFFFFFFFFu : colour | 0xFF000000u))
        return false;
    common::CInterfacePtr<IViewport> viewport = common::CInterfacePtr<IViewport>::Attach(engine.CreateViewport());
    IViewport* place = viewport.Get();
    if (!place)
        return false;
    place->Set(m_x, m_y - top, m_width, m_height, 0.0f, 1.0f);
    if (!place->Apply())
        return false;
    // Alone, the picture replaces what lies under it: weighed by one minus
    // its alpha, which is opaque, it would show black.
    const bool drawn = engine.SetBlendMode(only ? 0 : 1) && m_quad.Draw();
    return place->Restore() && drawn;
}

} // namespace sealengine

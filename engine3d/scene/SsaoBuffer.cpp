/*
 * Builds an ambient occlusion picture from a depth map, blurs it and lays it over a render target.
 * Create sizes the occlusion target and the blur to the viewport plus a margin, and crops a second
 * quad to the viewport's part. Draw runs the occlusion pass into the target and hands the result
 * to the blur; CompositeOnto then reads only the blur's result, so a successful Draw has to come
 * first. The steps stop at the first engine call that fails and report false.
 */
#include "engine3d/scene/SsaoBuffer.h"

#include <bit>

namespace sealengine {

namespace {

// The blur's kernel: three taps, its weighted pairs reading up to two
// texels to either side, which is the band the picture needs.
constexpr int kBlurTaps = 3;
// With three taps the margin is 3 - 1 = 2 texels on a side; the margin follows the tap count, so
// the two cannot drift apart.
constexpr int kBlurReach = kBlurTaps - 1;

} // namespace

bool SsaoBuffer::Create(int x, int y, int width, int height, IGraphEngine& engine)
{
    // Release also zeroes the position and the band, which are set again only at the end, so a
    // failed Create leaves them cleared.
    Release();
    const graphics::SGuardBand band{width, height, kBlurReach};
    const int across = band.PictureWidth();
    const int down = band.PictureHeight();
    if (!m_quad.Create(0.0f, 0.0f, engine, static_cast<float>(across), static_cast<float>(down)))
        return false;
    if (!m_occlusion.Create(across, down, 1, 0, 0, engine))
        return false;
    if (!m_blur.Create(1, across, down, kBlurTaps, engine, false, true))
        return false;
    // The window's last two entries are the corner where the viewport's part begins and its first
    // two are the extent, so corner plus extent gives the opposite corner of the crop.
    const std::array<float, 4> window = band.Window();
    if (!m_laid.Create(0.0f, 0.0f, engine, static_cast<float>(width), static_cast<float>(height)) ||
        !m_laid.Crop(window[2], window[3], window[2] + window[0], window[3] + window[1]))
        return false;
    m_x = x;
    m_y = y;
    m_band = band;
    return true;
}

void SsaoBuffer::Release()
{
    m_quad.Release();
    m_occlusion.Release();
    m_blur.Release();
    m_laid.Release();
    m_x = m_y = 0;
    m_band = {};
}

bool SsaoBuffer::Draw(IGraphEngine& engine, ITexture* depth, const SProjectionRecord& projection,
                      std::span<const float> values, const graphics::SGuardBand& depthBand)
{
    if (!depth)
        return false;
    if (!engine.SetDepthTest(false) || !engine.SetDepthWrite(false) || !engine.SetBlendMode(0))
        return false;
    // The pass takes its parameters as ints, so floats travel as their bit patterns: 1.0f goes in
    // as 0x3F800000, not as 1.
    const auto bits = [](float value) { return std::bit_cast<std::int32_t>(value); };
    int words[13] = {projection.width, projection.height, bits(projection.fieldOfView), bits(projection.nearDistance),
                     bits(projection.farDistance)};
    // Entries 3 to 8 of values land in words 5 to 10: i = 0 copies values[3] to words[5], i = 5
    // copies values[8] to words[10]. A short span gives 0 instead of a read past its end.
    for (int i = 0; i < 6; ++i) {
        const std::size_t entry = static_cast<std::size_t>(3 + i);
        words[5 + i] = bits(entry < values.size() ? values[entry] : 0.0f);
    }
    // The pass fills this buffer's pictures, whatever the projection's size.
    const int across = m_band.PictureWidth();
    const int down = m_band.PictureHeight();
    words[11] = across;
    words[12] = down;
    if (!engine.SetupSSAOPass(words, depthBand, m_band))
        return false;
    if (!m_occlusion.Begin() || !depth->Bind(0, 0, 0, true) || !m_quad.Draw() || !m_occlusion.End())
        return false;
    if (!engine.EndEffectPass())
        return false;
    return m_blur.Run(engine, m_occlusion.GetTarget(), across, down);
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
    // The cover is drawn additively in full white, which saturates whatever the scene left there;
    // the second draw then uses black instead of the caller's colour.
    if (only && !(engine.SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFFu) &&
                  engine.SetBlendMode(kBlendAdd) && m_laid.DrawOnto(engine, *place, x, y, width, height)))
        return false;
    // The caller's alpha is overridden with full, so the strength of the tint does not depend on
    // it.
    return engine.SetupTransformedSpriteDraw(true, false, false, true, false, (only ? 0u : colour) | 0xFF000000u) &&
           engine.SetBlendMode(kBlendAlpha) && m_laid.DrawOnto(engine, *place, x, y, width, height);
}

} // namespace sealengine

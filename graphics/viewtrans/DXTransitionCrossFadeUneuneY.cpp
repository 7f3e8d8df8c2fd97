#include "graphics/viewtrans/DXTransitionCrossFadeUneuneY.h"

#include "graphics/viewtrans/FlatEffectSupport.h"

#include <cmath>
#include <numbers>

namespace viewtrans {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Row r from y = r to r + 1 shifted by `shift`: the picture and a copy on
// either side, with the source rows v0 to v1.
SFlatVertex* WriteRow(SFlatVertex* out, int width, int row, int shift, std::uint32_t colour, float v0, float v1)
{
    const float w = float(width);
    const float top = float(row);
    for (int copy = -1; copy <= 1; ++copy) {
        const float left = float(shift) + w * float(copy);
        out = WriteQuad(out, colour, left, top, left + w, top + 1, 0, v0, 1, v1);
    }
    return out;
}

} // namespace

bool CDXTransitionCrossFadeUneuneY::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    return width > 0 && height > 0 && CreateBuffers(engine, Capacity(height), Capacity(height));
}

bool CDXTransitionCrossFadeUneuneY::Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second,
                                         float progress)
{
    const bool written = WriteBuffers(m_first, m_second, [&](SFlatVertex* a, SFlatVertex* b) {
        Write(a, b, m_width, m_height, progress, m_amplitude, m_scroll);
    });
    return written && DrawTrianglesBlended(engine, second, m_second) && DrawTrianglesBlended(engine, first, m_first);
}

void CDXTransitionCrossFadeUneuneY::Write(SFlatVertex* first, SFlatVertex* second, int width, int height,
                                          float progress, float amplitude, bool scroll)
{
    const int d = scroll ? TruncateToInt(float(height) * progress) % height : 0;
    const float m = float(width) * amplitude;
    const float envelope = progress < 0.5f ? 2 * progress : 2 * (1 - progress);
    const float phase = progress * 25.132742f;
    // Clamped as everywhere else: a progress outside 0-1 must not carry
    // into the colour's other bytes.
    const int alpha = ProgressAlpha(progress);
    const std::uint32_t oldColour = AlphaColour(255 - alpha);
    const std::uint32_t newColour = AlphaColour(alpha);
    const float h = float(height);
    for (int r = 0; r < height; ++r) {
        int source = (r + d) % height;
        if (source < 0)
            source += height;
        const float v0 = float(source) / h;
        const float v1 = float(source + 1) / h;
        const float oldAngle = float(720LL * r / height) * kPi / 180.0f + phase;
        const float newAngle = float(360LL * r / height) * kPi / 180.0f + phase + kPi / 2;
        second = WriteRow(second, width, r, TruncateToInt(std::sin(oldAngle) * m * envelope), oldColour, v0, v1);
        first = WriteRow(first, width, r, TruncateToInt(std::sin(newAngle) * m * envelope), newColour, v0, v1);
    }
}

} // namespace viewtrans

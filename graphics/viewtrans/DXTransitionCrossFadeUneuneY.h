#pragma once

#include "graphics/viewtrans/DXTransitionType.h"

namespace viewtrans {

// The wavy cross-fade: both pictures fade over black, each row shifted
// sideways by a wave that swells and dies down again; with scroll on both
// also move up by one view height over the transition.
class CDXTransitionCrossFadeUneuneY final : public CDXTransitionType {
public:
    CDXTransitionCrossFadeUneuneY(float amplitude, bool scroll) : m_amplitude(amplitude), m_scroll(scroll) {}

    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress) override;

    float GetAmplitude() const { return m_amplitude; }
    bool Scrolls() const { return m_scroll; }

    // Three quads a row: both buffers hold this many vertices.
    static int Capacity(int height) { return 18 * height; }

    // The first buffer (the new picture's rows) and the second (the old
    // picture's rows), each row three quads side by side so that a shifted
    // row wraps around.
    static void Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress,
                      float amplitude, bool scroll);

private:
    float m_amplitude;
    bool m_scroll;
};

} // namespace viewtrans

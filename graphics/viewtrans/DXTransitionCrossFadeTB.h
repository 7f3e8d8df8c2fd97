#pragma once

#include "graphics/viewtrans/DXTransitionSweep.h"

namespace viewtrans {

// The soft wipe down (or up): the new picture is revealed behind a gradient
// band 254 pixels high moving from the top edge (or from the bottom).
class CDXTransitionCrossFadeTB final : public TDXTransitionSweep<CDXTransitionCrossFadeTB> {
public:
    static constexpr int kFirstCapacity = 6;
    static constexpr int kSecondCapacity = 4;

    explicit CDXTransitionCrossFadeTB(bool fromTop) : m_fromTop(fromTop) {}

    bool IsFromTop() const { return m_fromTop; }

    // The first buffer (a strip of six over the new picture) and the second
    // (the old picture) for the progress.
    static void Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress,
                      bool fromTop);

private:
    friend class TDXTransitionSweep<CDXTransitionCrossFadeTB>;
    void WriteFor(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress) const
    {
        Write(first, second, width, height, progress, m_fromTop);
    }
    bool DrawFirst(IGraphEngine* engine, ITexture* texture) { return DrawFirstStripBlended(engine, texture); }

    bool m_fromTop;
};

} // namespace viewtrans

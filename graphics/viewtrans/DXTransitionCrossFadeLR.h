#pragma once

#include "graphics/viewtrans/DXTransitionSweep.h"

namespace viewtrans {

// The soft wipe across: the new picture is revealed behind a gradient band
// 254 pixels wide moving from the left edge (or from the right).
class CDXTransitionCrossFadeLR final : public TDXTransitionSweep<CDXTransitionCrossFadeLR> {
public:
    static constexpr int kFirstCapacity = 6;
    static constexpr int kSecondCapacity = 4;

    explicit CDXTransitionCrossFadeLR(bool fromLeft) : m_fromLeft(fromLeft) {}

    bool IsFromLeft() const { return m_fromLeft; }

    // The first buffer (a strip of six over the new picture: the opaque
    // part, the band's start and its end) and the second (the old picture)
    // for the progress.
    static void Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress,
                      bool fromLeft);

private:
    friend class TDXTransitionSweep<CDXTransitionCrossFadeLR>;
    void WriteFor(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress) const
    {
        Write(first, second, width, height, progress, m_fromLeft);
    }
    bool DrawFirst(IGraphEngine* engine, ITexture* texture) { return DrawFirstStripBlended(engine, texture); }

    bool m_fromLeft;
};

} // namespace viewtrans

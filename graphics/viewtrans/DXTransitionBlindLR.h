#pragma once

#include "graphics/viewtrans/DXTransitionSweep.h"

namespace viewtrans {

// Blinds left to right: the new picture is revealed through 16-pixel columns
// that close toward the moving front.
class CDXTransitionBlindLR final : public TDXTransitionSweep<CDXTransitionBlindLR> {
public:
    static constexpr int kFirstCapacity = 96;
    static constexpr int kSecondCapacity = 4;

    // The first buffer (a triangle list of the blinds over the new picture,
    // unused vertices parked) and the second (the old picture).
    static void Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress);

private:
    friend class TDXTransitionSweep<CDXTransitionBlindLR>;
    void WriteFor(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress) const
    {
        Write(first, second, width, height, progress);
    }
    bool DrawFirst(IGraphEngine* engine, ITexture* texture) { return DrawFirstTriangles(engine, texture); }
};

} // namespace viewtrans

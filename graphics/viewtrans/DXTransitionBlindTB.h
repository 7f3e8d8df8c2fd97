#pragma once

#include "graphics/viewtrans/DXTransitionSweep.h"

namespace viewtrans {

// Blinds top to bottom: the new picture is revealed through 16-pixel bands
// that close toward the moving front.
class CDXTransitionBlindTB final : public TDXTransitionSweep<CDXTransitionBlindTB> {
public:
    static constexpr int kFirstCapacity = 96;
    static constexpr int kSecondCapacity = 4;

    // The first buffer (a triangle list of the blinds over the new picture,
    // unused vertices parked) and the second (the old picture).
    static void Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress);

private:
    friend class TDXTransitionSweep<CDXTransitionBlindTB>;
    void WriteFor(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress) const
    {
        Write(first, second, width, height, progress);
    }
    bool DrawFirst(IGraphEngine* engine, ITexture* texture) { return DrawFirstTriangles(engine, texture); }
};

} // namespace viewtrans

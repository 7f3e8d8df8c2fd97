#pragma once

#include "graphics/viewtrans/DXTransitionType.h"

namespace viewtrans {

// Blinds from the top left: column blinds and band blinds at once, each
// family with its own front.
class CDXTransitionBlindTBLR final : public CDXTransitionType {
public:
    static constexpr int kFirstCapacity = 192;
    static constexpr int kSecondCapacity = 4;

    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress) override;

    // The first buffer (a triangle list: for each k the column blind, and
    // the band blind only where the column blind is written; then both
    // leading quads; the rest parked) and the second (the old picture).
    static void Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress);
};

} // namespace viewtrans

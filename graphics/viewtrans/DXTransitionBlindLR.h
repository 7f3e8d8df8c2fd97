#pragma once

#include "graphics/viewtrans/DXTransitionType.h"

namespace viewtrans {

// Blinds left to right: the new picture is revealed through 16-pixel columns
// that close toward the moving front.
class CDXTransitionBlindLR final : public CDXTransitionType {
public:
    static constexpr int kFirstCapacity = 96;
    static constexpr int kSecondCapacity = 4;

    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress) override;

    // The first buffer (a triangle list of the blinds over the new picture,
    // unused vertices parked) and the second (the old picture).
    static void Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress);
};

} // namespace viewtrans

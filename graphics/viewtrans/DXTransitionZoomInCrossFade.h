#pragma once

#include "graphics/viewtrans/DXTransitionType.h"

namespace viewtrans {

// The zoom-out fade: the old picture grows to almost twice its size while
// it fades out over the new one.
class CDXTransitionZoomInCrossFade final : public CDXTransitionType {
public:
    static constexpr int kFirstCapacity = 4;
    static constexpr int kSecondCapacity = 4;

    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress) override;

    // The first buffer (the new picture over the view) and the second (the
    // old picture, grown about the centre, with alpha 255 - A).
    static void Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress);
};

} // namespace viewtrans

#pragma once

#include "graphics/viewtrans/DXTransitionType.h"

namespace viewtrans {

// The plain cross-fade: the old picture drawn opaque, the new one over it
// with alpha A = progress x 255.
class CDXTransitionCrossFade final : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress) override;
};

} // namespace viewtrans

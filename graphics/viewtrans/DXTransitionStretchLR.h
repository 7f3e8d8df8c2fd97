#pragma once

#include "graphics/viewtrans/DXTransitionType.h"

namespace viewtrans {

// The stretch: the new picture pushes in from the left (or from the right),
// each picture squeezed into its part of the view.
class CDXTransitionStretchLR final : public CDXTransitionType {
public:
    static constexpr int kFirstCapacity = 4;
    static constexpr int kSecondCapacity = 4;

    explicit CDXTransitionStretchLR(bool fromRight) : m_fromRight(fromRight) {}

    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress) override;

    bool IsFromRight() const { return m_fromRight; }

    // The first buffer covers the view left of the split, the second the
    // rest; each with the whole picture.
    static void Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress,
                      bool fromRight);

private:
    bool m_fromRight;
};

} // namespace viewtrans

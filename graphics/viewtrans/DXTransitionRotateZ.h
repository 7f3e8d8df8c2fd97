#pragma once

#include "graphics/viewtrans/DXTransitionType.h"

namespace viewtrans {

// The spinning zoom: one full turn while the old picture shrinks to nothing
// (or the new one grows from nothing) over the other.
class CDXTransitionRotateZ final : public CDXTransitionType {
public:
    static constexpr int kFirstCapacity = 4;
    static constexpr int kSecondCapacity = 4;

    CDXTransitionRotateZ(bool shrinkOld, bool counterClockwise)
        : m_shrinkOld(shrinkOld), m_counterClockwise(counterClockwise)
    {
    }

    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress) override;

    bool ShrinksOld() const { return m_shrinkOld; }
    bool IsCounterClockwise() const { return m_counterClockwise; }

    // The first buffer (the still picture over the view) and the second
    // (the moving picture, turned about the view's centre and scaled). With
    // y pointing down a positive angle turns clockwise.
    static void Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress,
                      bool shrinkOld, bool counterClockwise);

private:
    bool m_shrinkOld;
    bool m_counterClockwise;
};

} // namespace viewtrans

#pragma once

#include "graphics/viewtrans/DXTransitionModel.h"

namespace viewtrans {

// The card flip: the old picture turns about the view's vertical (or
// horizontal) axis until it stands edge-on half-way, where the new picture
// takes its place and turns on until it lies flat.
class CDXTransitionRotate final : public CDXTransitionModel {
public:
    CDXTransitionRotate(bool aboutX, bool reversed) : m_aboutX(aboutX), m_reversed(reversed) {}

    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress) override;

    // The view-space corners of the last Draw: top left, top right, bottom
    // left, bottom right.
    const math3d::S3D* GetCorners() const { return m_corners; }
    bool IsAboutX() const { return m_aboutX; }
    bool IsReversed() const { return m_reversed; }

private:
    bool m_aboutX;
    bool m_reversed;
    math3d::S3D m_corners[4] = {};
};

} // namespace viewtrans

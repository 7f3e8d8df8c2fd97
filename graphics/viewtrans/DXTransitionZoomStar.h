#pragma once

#include "graphics/viewtrans/DXTransitionType.h"

namespace viewtrans {

// The star mask: a rotating five- or six-pointed star opens from the centre
// onto the new picture (grow) or closes onto the centre over the old one.
class CDXTransitionZoomStar final : public CDXTransitionType {
public:
    static constexpr int kSecondCapacity = 4;

    CDXTransitionZoomStar(bool grow, bool sixPoints) : m_grow(grow), m_sixPoints(sixPoints) {}

    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress) override;

    bool Grows() const { return m_grow; }
    bool HasSixPoints() const { return m_sixPoints; }

    // Two triangles for six points, four for five.
    static int FirstCapacity(bool sixPoints) { return sixPoints ? 6 : 12; }

    // The star's radius at full size: far enough for the star to cover the
    // view.
    static float FullRadius(int width, int height, bool sixPoints);

    // The first buffer (the star's triangles, showing the picture in place)
    // and the second (the picture behind it over the view).
    static void Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress, bool grow,
                      bool sixPoints);

private:
    bool m_grow;
    bool m_sixPoints;
};

} // namespace viewtrans

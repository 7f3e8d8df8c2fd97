#pragma once

#include "foundation/common/ValueRecords.h"

#include <string_view>

namespace textsurface {

// How one character is drawn: the font (a system face below 256, a font of
// the font pack from 256 up), its height in pixels, its colour, how many
// pixels it is thickened by (bold) and outlined by (the edge), and the
// outline's colour.
class CTextSurfaceProperty {
public:
    static constexpr int kFirstPackFont = 256;

    CTextSurfaceProperty() = default;
    // Colour components are clamped into 0-255; both alphas are 255.
    CTextSurfaceProperty(int fontType, int size, int red, int green, int blue, float weight, float edgeWeight,
                         int edgeRed, int edgeGreen, int edgeBlue);
    virtual ~CTextSurfaceProperty() = default;
    CTextSurfaceProperty(const CTextSurfaceProperty&) = default;
    CTextSurfaceProperty& operator=(const CTextSurfaceProperty&) = default;

    // A line's height: the size made even, and the margins above and below.
    int GetSurfaceHeight() const;
    // The margin on every side of a rendered character: the larger of the
    // bold and the edge, each rounded up and capped at the size.
    int GetMargin() const;
    // The bold and the edge rounded up and capped at the size.
    int GetBoldMargin() const;
    int GetEdgeMargin() const;

    int fontType = 0;
    int size = 16;
    SColor color{255, 255, 255, 255};
    float weight = 0.0f;
    float edgeWeight = 0.0f;
    SColor edgeColor{0, 0, 0, 255};
};

// A weight as the renderers use it: one that is not finite counts as 0, so
// that it can neither spoil a margin nor the cache's order.
float UsableWeight(float weight);
// The weight rounded up, saturating far beyond any character size.
int CeilWeight(float weight);

// The width of one character's cell: the size for a two-byte character,
// half of it (rounded up) for a one-byte one, 0 for no text.
int GetCellWidth(int size, std::string_view text);

} // namespace textsurface

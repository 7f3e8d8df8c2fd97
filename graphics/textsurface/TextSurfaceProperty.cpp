/*
 * Turns a character's size and weights into the margins, line height and cell width used for
 * layout. Weights pass through UsableWeight first, so NaN and infinities count as 0.
 */
#include "graphics/textsurface/TextSurfaceProperty.h"

#include "platform/ShiftJIS.h"

#include <algorithm>
#include <cmath>

namespace textsurface {

CTextSurfaceProperty::CTextSurfaceProperty(int fontType_, int size_, int red, int green, int blue, float weight_,
                                           float edgeWeight_, int edgeRed, int edgeGreen, int edgeBlue)
    : fontType(fontType_), size(size_), weight(UsableWeight(weight_)), edgeWeight(UsableWeight(edgeWeight_))
{
    color.SetRGB(red, green, blue);
    edgeColor.SetRGB(edgeRed, edgeGreen, edgeBlue);
}

float UsableWeight(float weight)
{
    return std::isfinite(weight) ? weight : 0.0f;
}

int CeilWeight(float weight)
{
    // Weights this large are capped by the size anyway.
    constexpr float kLimit = 1 << 24;
    const float w = UsableWeight(weight);
    // Clamping comes before the cast because converting a float outside the int range is
    // undefined.
    return static_cast<int>(std::ceil(std::clamp(w, -kLimit, kLimit)));
}

int CTextSurfaceProperty::GetBoldMargin() const
{
    return std::min(CeilWeight(weight), size);
}

int CTextSurfaceProperty::GetEdgeMargin() const
{
    return std::min(CeilWeight(edgeWeight), size);
}

int CTextSurfaceProperty::GetMargin() const
{
    return std::max(GetBoldMargin(), GetEdgeMargin());
}

int CTextSurfaceProperty::GetSurfaceHeight() const
{
    // Size 17 with weight 1.5 and edge weight 0.5 has margins 2 and 1; the larger counts, giving
    // 17 + 1 + 2 x 2 = 22.
    return size + (size & 1) + 2 * GetMargin();
}

int GetCellWidth(int size, std::string_view text)
{
    if (text.empty())
        return 0;
    return IsShiftJISLeadByte(static_cast<unsigned char>(text[0])) ? size : (size + 1) / 2;
}

} // namespace textsurface

/*
 * Checks a widget's new size against the picture limits and stores it only if it passes.
 * SetChangedSize takes a size outright and GrowChangedSize adds to the present one; a refusal
 * leaves both sides and the changed flag alone.
 */
#include "parts/widgets/ChangedField.h"

#include "foundation/common/FloatToInt.h"
#include "foundation/graphics/SurfaceLimit.h"

#include <cstdint>

namespace partsengine {

bool AcceptWidgetSize(int width, int height, const SSizedPictures* pictures)
{
    return graphics::AcceptSurfaceSize(width, height) &&
           (!pictures || graphics::AcceptPicturesArea(pictures->widget, width, height, pictures->pixels(width, height)));
}

bool IsWidgetSizeWithinLimit(int width, int height, const SSizedPictures* pictures)
{
    return graphics::IsWithinSurfaceLimit(width, height) &&
           (!pictures || graphics::IsPicturesAreaWithinLimit(pictures->pixels(width, height)));
}

bool SetChangedSize(int& width, int& height, int newWidth, int newHeight, bool& changed,
                    const SSizedPictures* pictures)
{
    if (!AcceptWidgetSize(newWidth, newHeight, pictures))
        return false;
    // Stored before the return line, because both sides must be set: joined directly with ||, a
    // changed first side would skip the second.
    const bool widthChanged = SetChangedField(width, newWidth, changed);
    return SetChangedField(height, newHeight, changed) || widthChanged;
}

bool GrowChangedSize(int& width, int& height, int dx, int dy, bool& changed, const SSizedPictures* pictures)
{
    // A sum beyond the int range stops at its end and does not wrap round to a small or negative
    // size that might pass the check.
    const int grownWidth = SaturateToInt(std::int64_t(width) + dx);
    const int grownHeight = SaturateToInt(std::int64_t(height) + dy);
    if (!IsWidgetSizeWithinLimit(grownWidth, grownHeight, pictures))
        return false;
    const bool widthChanged = SetChangedField(width, grownWidth, changed);
    return SetChangedField(height, grownHeight, changed) || widthChanged;
}

} // namespace partsengine

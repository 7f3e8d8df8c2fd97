#include "parts/widgets/ChangedField.h"

#include "foundation/common/FloatToInt.h"
#include "foundation/graphics/SurfaceLimit.h"

#include <cstdint>

namespace partsengine {

bool SetChangedSize(int& width, int& height, int newWidth, int newHeight, bool& changed)
{
    if (!graphics::AcceptSurfaceSize(newWidth, newHeight))
        return false;
    const bool widthChanged = SetChangedField(width, newWidth, changed);
    return SetChangedField(height, newHeight, changed) || widthChanged;
}

bool GrowChangedSize(int& width, int& height, int dx, int dy, bool& changed)
{
    const int grownWidth = SaturateToInt(std::int64_t(width) + dx);
    const int grownHeight = SaturateToInt(std::int64_t(height) + dy);
    if (!graphics::IsWithinSurfaceLimit(grownWidth, grownHeight))
        return false;
    const bool widthChanged = SetChangedField(width, grownWidth, changed);
    return SetChangedField(height, grownHeight, changed) || widthChanged;
}

} // namespace partsengine

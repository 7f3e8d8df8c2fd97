/*
 * Asks the main window for its view size and scale factor on each call, and divides window
 * coordinates by that factor.
 */
#include "parts/core/ViewMetrics.h"

#include "foundation/common/FloatToInt.h"
#include "foundation/host/WindowServices.h"
#include "parts/core/FrameServices.h"

namespace partsengine {

SViewSize GetViewSize()
{
    IMainWindow* window = CFrameServices::GetMainWindow();
    if (!window)
        return {};
    return {window->GetViewWidth(), window->GetViewHeight()};
}

float GetWindowScale()
{
    IMainWindow* window = CFrameServices::GetMainWindow();
    const float scale = window ? window->GetScale() : 1.0f;
    // NaN fails this comparison as well and so becomes 1.
    return scale > 0.0f ? scale : 1.0f;
}

float WindowToViewFloat(float value)
{
    const float scale = GetWindowScale();
    return scale == 1.0f ? value : value / scale;
}

int WindowToViewInt(int value)
{
    return WindowToViewInt(value, GetWindowScale());
}

int WindowToViewInt(int value, float scale)
{
    // With a factor of 2, 101 gives 50 and -101 gives -50. A factor of 1 skips the float, which
    // cannot hold every int above 16777216 exactly.
    return scale == 1.0f ? value : TruncateFloatToInt(static_cast<float>(value) / scale);
}

} // namespace partsengine

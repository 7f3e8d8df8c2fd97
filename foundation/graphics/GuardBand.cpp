/*
 * Works out how wide a border a view's picture gets and how view coordinates map into it.
 */
#include "foundation/graphics/GuardBand.h"

#include "foundation/graphics/SurfaceLimit.h"

#include <algorithm>

namespace graphics {

SGuardBand SGuardBand::Around(int width, int height)
{
    constexpr int kShare = 8;
    constexpr int kLeast = 8;
    // Rounds up: a height of 1081 wants 136 texels, while 40 gives 5, raised to 8.
    const int wanted = std::max((height + kShare - 1) / kShare, kLeast);
    // The longer side sets the room, since both axes share one margin.
    const int room = (kMaxSurfaceSide - std::max(width, height)) / 2;
    return {width, height, std::clamp(wanted, 0, std::max(room, 0))};
}

std::array<float, 4> SGuardBand::Window() const
{
    if (margin == 0 || width <= 0 || height <= 0)
        return {1.0f, 1.0f, 0.0f, 0.0f};
    const float across = float(PictureWidth());
    const float down = float(PictureHeight());
    return {float(width) / across, float(height) / down, float(margin) / across, float(margin) / down};
}

} // namespace graphics

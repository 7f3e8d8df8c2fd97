/*
 * Turns a requested area into the rectangle of the picture that shows, settling the empty-area
 * rule before any clipping.
 */
#include "parts/sprites/SpriteArea.h"

#include <algorithm>
#include <cstdint>

namespace partsengine {

common::CRect CutArea(const common::CRect& area, int width, int height, EEmptyArea empty)
{
    // An area of 0 x 50 shows the whole picture under kWholePicture, but a width of 0 under the
    // other rule.
    const bool whole = empty == EEmptyArea::kWholePicture ? (area.size.cx <= 0 || area.size.cy <= 0)
                                                          : (area.size.cx < 1 && area.size.cy < 1);
    if (whole)
        return common::CRect(0, 0, width, height);
    // Raising a negative place to 0 does not shorten the size. In a picture 100 wide, a width of
    // 50 stays 50 at place -10, becomes 20 at 80 and 0 at 120.
    const std::int64_t x = std::max(area.pos.x, 0);
    const std::int64_t y = std::max(area.pos.y, 0);
    const std::int64_t w = std::clamp<std::int64_t>(std::min<std::int64_t>(area.size.cx, width - x), 0, width);
    const std::int64_t h = std::clamp<std::int64_t>(std::min<std::int64_t>(area.size.cy, height - y), 0, height);
    return common::CRect(int(x), int(y), int(w), int(h));
}

} // namespace partsengine

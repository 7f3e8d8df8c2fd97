#include "foundation/graphics/GuardBand.h"

#include "foundation/graphics/SurfaceLimit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The band around a view is an eighth of its height, at least 8 texels,
// and never makes the picture larger than the largest one made: a view
// that wide gets none.
TEST(GuardBand, AroundAViewIsAnEighthOfItsHeightAndKeepsThePictureWithinTheLargest)
{
    const struct {
        int width, height, margin;
    } cases[] = {
        {200, 200, 25}, {400, 300, 38}, {64, 48, 8}, {4096, 4096, 512}, {16300, 4000, 42}, {16384, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const graphics::SGuardBand band = graphics::SGuardBand::Around(c.width, c.height);
        EXPECT_EQ(band, (graphics::SGuardBand{c.width, c.height, c.margin}));
        EXPECT_LE(band.PictureWidth(), graphics::kMaxSurfaceSide);
        EXPECT_LE(band.PictureHeight(), graphics::kMaxSurfaceSide);
    }
}

} // namespace

#include "foundation/graphics/SurfaceLimit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A view size is taken when the pictures it makes (its texture and depth at
// powers of two, its present and depth, a capture's four pictures and the
// script's copy) hold at most a view's budget together: every size a game
// uses is, and the first beyond the largest of each width is not.
TEST(SurfaceLimit, AViewSizeIsTakenWhenThePicturesItMakesKeepToAViewsBudget)
{
    const struct {
        int width, height;
        bool taken;
    } cases[] = {
        {1, 1, true},          {640, 480, true},     {1920, 1080, true},   {2560, 1600, true},
        {3840, 2160, true},    {5120, 1440, true},   {4096, 2340, true},   {4096, 2341, false},
        {2340, 4096, true},    {8192, 1170, true},   {8192, 1171, false},  {16384, 585, true},
        {16384, 586, false},   {16385, 1, false},    {5000, 5000, false},  {4096, 8192, false},
        {8192, 8192, false},   {7000, 9000, false},  {4100, 16000, false}, {0, 0, false},
        {-5, 100, false},      {100, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(graphics::AcceptViewSize(c.width, c.height), c.taken);
    }
}

} // namespace

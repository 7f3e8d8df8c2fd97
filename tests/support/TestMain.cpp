#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Whoever runs a test program by hand on a desktop must not get real
    // message boxes waiting for a click.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

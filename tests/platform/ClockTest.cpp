/*
 * Puts a fixed tick source in and takes it out again; SetTickSource returns the source it
 * replaces, null meaning the built-in clock.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

std::uint32_t FixedTicks()
{
    return 0xFFFFFFF0u;
}

TEST(Clock, TickSourceCanBeReplacedAndRestored)
{
    EXPECT_EQ(platform::SetTickSource(FixedTicks), nullptr);
    EXPECT_EQ(platform::GetTickCount32(), 0xFFFFFFF0u);
    EXPECT_EQ(platform::SetTickSource(nullptr), &FixedTicks);
    EXPECT_NE(platform::GetTickCount32(), 0xFFFFFFF0u);
}

} // namespace

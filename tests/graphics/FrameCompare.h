#pragma once

#include "tests/support/PngWriter.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace graphtest {

// A colour in 0.0 to 1.0 a channel; alpha below 0 leaves the pixel out (on
// an edge the rasteriser's rule decides).
struct SExpectedPixel {
    double r = 0, g = 0, b = 0, a = 0;
};

// Keeps the frame as "<name>.png" in the frame folder for a person to look
// at, and compares every pixel with the reference within tolerance (of
// 255) a channel, reporting the first few that differ.
inline void CompareFrame(const std::string& name, testsupport::CTestSurface& frame,
                         const std::function<SExpectedPixel(int, int)>& reference, int tolerance = 1)
{
    const int width = frame.GetWidth();
    const int height = frame.GetHeight();
    testsupport::WritePng(testsupport::FrameFolder() + "/" + name + ".png", frame.Pixel(0, 0), width, height,
                          frame.GetPitch());
    int bad = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const SExpectedPixel expected = reference(x, y);
            if (expected.a < 0)
                continue;
            const double want[4] = {expected.r, expected.g, expected.b, expected.a};
            for (int c = 0; c < 4; ++c) {
                const int value = int(std::lround(std::clamp(want[c], 0.0, 1.0) * 255.0));
                if (std::abs(frame.Pixel(x, y)[c] - value) > tolerance && bad++ < 5)
                    ADD_FAILURE() << name << " at " << x << "," << y << " channel " << c << ": "
                                  << int(frame.Pixel(x, y)[c]) << " against " << value;
            }
        }
    EXPECT_EQ(bad, 0) << name;
}

} // namespace graphtest

/*
 * Reduces two sample planes to one quality figure through their mean squared difference, so that
 * tests can set a single floor.
 */
#include "tests/images/apeg/ApegFixtures.h"

#include <cmath>

namespace apegtest {

double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.size() ? a.size() : 1);
    // Equal planes would divide by zero, so they get 99.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace apegtest

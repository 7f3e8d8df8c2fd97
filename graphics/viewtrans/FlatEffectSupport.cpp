/*
 * Turns a progress into pixel counts, alpha colours and band edges for the flat effects, and parks
 * vertices they do not need.
 */
#include "graphics/viewtrans/FlatEffectSupport.h"

namespace viewtrans {

namespace {
constexpr double kLimit = double(1 << 30);
constexpr int kBand = 254;
} // namespace

int TruncateToInt(double x)
{
    // Not a number is the one value that differs from itself; it would slip past both limits below
    // and reach the cast.
    if (x != x)
        return 0;
    if (x <= -kLimit)
        return -(1 << 30);
    if (x >= kLimit)
        return 1 << 30;
    return static_cast<int>(x);
}

std::uint32_t ClampedAlphaColour(int a)
{
    return AlphaColour(a < 0 ? 0 : a > 255 ? 255 : a);
}

void ParkVertices(SFlatVertex* from, SFlatVertex* end)
{
    for (; from < end; ++from)
        *from = {-1024.0f, -1024.0f, 0.5f, 1.0f, kOpaque, 0.0f, 0.0f};
}

SSoftBand SoftBand(int extent, float progress)
{
    // Over 800 pixels, progress 0.5 gives reach 527: start 273, width 254, alpha 255 down to 0.
    // Progress 0.9 gives reach 948: start 694, width 106, and alpha 149 at the far edge.
    const int reach = TruncateToInt(float(extent + kBand) * progress);
    const bool inBand = reach < kBand;
    SSoftBand band;
    band.start = inBand ? 0 : reach - kBand;
    band.startColour = inBand ? ClampedAlphaColour(reach) : AlphaColour(255);
    if (extent < reach) {
        // The band runs off the far edge: it ends partly faded in.
        band.width = extent - band.start;
        band.endColour = ClampedAlphaColour(255 - band.width);
    } else {
        band.width = inBand ? reach : kBand;
        band.endColour = AlphaColour(0);
    }
    return band;
}

} // namespace viewtrans

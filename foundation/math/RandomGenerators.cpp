/*
 * Owns the two program-wide generators and lends out raw pointers to them. Creating them again
 * destroys the old pair, so a pointer fetched before that dangles and must be fetched anew.
 */
#include "foundation/math/RandomGenerators.h"

#include <memory>

namespace math {

namespace {

std::unique_ptr<CGFSRRand> g_gfsrRand;
std::unique_ptr<CMTRand> g_mtRand;

} // namespace

CGFSRRand* GetGlobalGFSRRand()
{
    return g_gfsrRand.get();
}

CMTRand* GetGlobalMTRand()
{
    return g_mtRand.get();
}

bool CreateRandomGenerators()
{
    g_gfsrRand = std::make_unique<CGFSRRand>();
    g_mtRand = std::make_unique<CMTRand>();
    return true;
}

void SeedGFSRRandFromTime(std::uint32_t clockMilliseconds)
{
    if (g_gfsrRand)
        g_gfsrRand->Seed(clockMilliseconds);
}

void SeedMTRandFromTime(std::uint32_t clockMilliseconds)
{
    if (g_mtRand)
        g_mtRand->Seed(clockMilliseconds);
}

} // namespace math

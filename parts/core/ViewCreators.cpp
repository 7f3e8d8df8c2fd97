/*
 * Keeps one table of sixteen creator pointers, indexed by kind, which registration fills and
 * look-up reads.
 */
#include "parts/core/ViewCreators.h"

#include <array>

namespace partsengine {

namespace {

std::array<ViewCreator, 16>& Creators()
{
    // Built on first use, so registrations made during static start-up find it ready.
    static std::array<ViewCreator, 16> creators{};
    return creators;
}

} // namespace

void RegisterViewCreator(int kind, ViewCreator creator)
{
    if (kind >= 0 && kind < 16)
        Creators()[kind] = creator;
}

ViewCreator FindViewCreator(int kind)
{
    return kind >= 0 && kind < 16 ? Creators()[kind] : nullptr;
}

} // namespace partsengine

#include "graphics/viewtrans/TransitionTable.h"

#include "graphics/viewtrans/DXTransitionCrossFade.h"

namespace viewtrans {

namespace {

// Types with an effect of their own; every other number from 1 to 60 but
// 53 is the plain cross-fade. Those listed here answer null until their
// effects are written.
bool HasOwnEffect(int type)
{
    switch (type) {
    case 7: case 8: case 9:                     // blinds
    case 12: case 13:                           // soft wipe top/bottom
    case 14: case 15: case 16: case 17:         // star mask
    case 20: case 21: case 22: case 23:         // spinning zoom
    case 25: case 26: case 28: case 29:         // card flip
    case 34:                                    // explosion
    case 39: case 54: case 55: case 56:         // wavy cross-fade, scrolling
    case 57: case 58: case 59: case 60:         // wavy cross-fade
    case 43: case 44:                           // stretch
    case 45: case 46:                           // soft wipe left/right
    case 48:                                    // zoom-out fade
        return true;
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<CDXTransitionType> MakeTransitionEffect(int type)
{
    if (type < 1 || type > 60 || type == 53)
        return nullptr;
    if (HasOwnEffect(type))
        return nullptr;
    return std::make_unique<CDXTransitionCrossFade>();
}

} // namespace viewtrans

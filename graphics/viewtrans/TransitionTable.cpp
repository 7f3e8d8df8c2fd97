/*
 * Maps a transition number to a newly made effect object that the caller owns. Several numbers
 * often share one class and differ in constructor arguments worked out from the number. The object
 * still needs Init before it can draw, since the effects create their buffers there.
 */
#include "graphics/viewtrans/TransitionTable.h"

#include "graphics/viewtrans/DXTransitionBlindLR.h"
#include "graphics/viewtrans/DXTransitionBlindTB.h"
#include "graphics/viewtrans/DXTransitionBlindTBLR.h"
#include "graphics/viewtrans/DXTransitionCrossFade.h"
#include "graphics/viewtrans/DXTransitionCrossFadeLR.h"
#include "graphics/viewtrans/DXTransitionCrossFadeTB.h"
#include "graphics/viewtrans/DXTransitionCrossFadeUneuneY.h"
#include "graphics/viewtrans/DXTransitionPolyExplosion.h"
#include "graphics/viewtrans/DXTransitionRotate.h"
#include "graphics/viewtrans/DXTransitionRotateZ.h"
#include "graphics/viewtrans/DXTransitionStretchLR.h"
#include "graphics/viewtrans/DXTransitionZoomInCrossFade.h"
#include "graphics/viewtrans/DXTransitionZoomStar.h"

namespace viewtrans {

namespace {

// The wave's amplitude, a share of the view width.
float WaveAmplitude(int type)
{
    // Each amplitude serves two numbers, one from either group of wave cases below. The default is
    // reached just for 56 and 60, so a further wave number needs its own case here or it gets
    // 0.0625.
    switch (type) {
    case 39: case 57: return 0.5f;
    case 54: case 58: return 0.25f;
    case 55: case 59: return 0.125f;
    default: return 0.0625f; // 56, 60
    }
}

} // namespace

std::unique_ptr<CDXTransitionType> MakeTransitionEffect(int type)
{
    switch (type) {
    case 7: return std::make_unique<CDXTransitionBlindTB>();
    case 8: return std::make_unique<CDXTransitionBlindLR>();
    case 9: return std::make_unique<CDXTransitionBlindTBLR>();
    case 12: case 13: return std::make_unique<CDXTransitionCrossFadeTB>(type == 12);
    case 14: case 15: case 16: case 17:
        // 14 opens and 15 closes a five-pointed star; 16 and 17 do the same with six points.
        return std::make_unique<CDXTransitionZoomStar>(type == 14 || type == 16, type >= 16);
    case 20: case 21: case 22: case 23:
        // 20 and 21 turn counter-clockwise, 22 and 23 clockwise. The even numbers shrink the old
        // picture, the odd ones grow the new.
        return std::make_unique<CDXTransitionRotateZ>(type == 20 || type == 22, type <= 21);
    case 39: case 54: case 55: case 56:
        return std::make_unique<CDXTransitionCrossFadeUneuneY>(WaveAmplitude(type), true);
    case 57: case 58: case 59: case 60:
        return std::make_unique<CDXTransitionCrossFadeUneuneY>(WaveAmplitude(type), false);
    case 43: case 44: return std::make_unique<CDXTransitionStretchLR>(type == 44);
    case 45: case 46: return std::make_unique<CDXTransitionCrossFadeLR>(type == 45);
    case 48: return std::make_unique<CDXTransitionZoomInCrossFade>();
    case 25: return std::make_unique<CDXTransitionRotate>(false, false);
    case 26: return std::make_unique<CDXTransitionRotate>(false, true);
    // The second flag runs the other way in this pair: 28 passes true and 29 false, while 25
    // passes false and 26 true.
    case 28: return std::make_unique<CDXTransitionRotate>(true, true);
    case 29: return std::make_unique<CDXTransitionRotate>(true, false);
    case 34: return std::make_unique<CDXTransitionPolyExplosion>();
    // Without its own case 53 would pass the range test below and get the cross fade.
    case 53: return nullptr;
    default: break;
    }
    // Numbers in range without a case, such as 1 or 24, pass this test and get the cross fade.
    if (type < 1 || type > 60)
        return nullptr;
    return std::make_unique<CDXTransitionCrossFade>();
}

} // namespace viewtrans

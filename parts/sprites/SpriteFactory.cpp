/*
 * Maps a type number to a new sprite object and tells which numbers have a kind of their own. Both
 * questions first consult the creator slot that RegisterSpriteCreator fills for the Flat sprite,
 * then a fixed switch. The answer for the Flat type therefore depends on whether registration has
 * already happened.
 */
#include "parts/sprites/SpriteFactory.h"

#include "parts/core/LLParts.h"
#include "parts/core/LLPartsFactory.h"
#include "parts/sprites/3DLayerSprite.h"
#include "parts/sprites/CGDetectionSprite.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/GaugeSprite.h"
#include "parts/sprites/LoopCGSprite.h"
#include "parts/sprites/MovieSprite.h"
#include "parts/sprites/NumeralSprite.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/sprites/text/TextSprite.h"

namespace partsengine {

namespace {

// The kinds of the higher libraries: only the Flat sprite so far.
SpriteCreator& FlatCreator()
{
    // A static inside the function is ready on first use, so a library may register during its own
    // static initialisation whatever the order.
    static SpriteCreator creator = nullptr;
    return creator;
}

SpriteCreator FindSpriteCreator(int type)
{
    return type == kSpriteFlat ? FlatCreator() : nullptr;
}

} // namespace

// Types other than Flat are ignored without notice. A later call replaces the creator, and null
// takes the type back to unbuilt.
void RegisterSpriteCreator(int type, SpriteCreator creator)
{
    if (type == kSpriteFlat)
        FlatCreator() = creator;
}

// One case per sprite kind that is built; every other type gives a CG
// sprite.
CSprite* CreateSpriteOfType(int type, CLLParts* owner)
{
    // Without a registered creator the Flat type has no case below and falls to the default CG
    // sprite.
    if (SpriteCreator creator = FindSpriteCreator(type))
        return creator(owner);
    switch (type) {
    case kSpriteLoopCG:
        return new CLoopCGSprite;
    case kSpriteHGauge:
        return new CHGaugeSprite;
    case kSpriteVGauge:
        return new CVGaugeSprite;
    case kSpriteNumeral:
        return new CNumeralSprite;
    case kSprite3DLayer:
        // A null owner is allowed here and gives part number 0.
        return new C3DLayerSprite(owner ? owner->GetPartNumber() : 0);
    case kSpriteMovie:
        return new CMovieSprite;
    case kSpriteRectangleDetection:
        return new CRectangleDetectionSprite;
    case kSpriteCGDetection:
        return new CCGDetectionSprite;
    case kSpriteConstruction:
        // The surface maker is reached through owner and factory; if either is null the sprite is
        // built with a null maker.
        return new CConstructionSprite(owner && owner->GetFactory() ? owner->GetFactory()->GetConstructionSurfaceMaker()
                                                                    : nullptr);
    case kSpriteText:
        return new CTextSprite;
    default:
        return new CCGSprite;
    }
}

bool IsSpriteTypeBuilt(int type)
{
    if (FindSpriteCreator(type))
        return true;
    // Must be kept in step with the switch in CreateSpriteOfType. The CG type is listed here
    // although the default case makes it there.
    switch (type) {
    case kSpriteCG:
    case kSpriteLoopCG:
    case kSpriteHGauge:
    case kSpriteVGauge:
    case kSpriteNumeral:
    case kSprite3DLayer:
    case kSpriteMovie:
    case kSpriteRectangleDetection:
    case kSpriteCGDetection:
    case kSpriteConstruction:
    case kSpriteText:
        return true;
    default:
        return false;
    }
}

} // namespace partsengine

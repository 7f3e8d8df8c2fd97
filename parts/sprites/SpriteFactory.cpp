#include "parts/sprites/SpriteFactory.h"

#include "parts/core/LLParts.h"
#include "parts/core/LLPartsFactory.h"
#include "parts/sprites/CGDetectionSprite.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/construction/ConstructionSprite.h"

namespace partsengine {

// One case per sprite kind that is built; every other type gives a CG
// sprite.
CSprite* CreateSpriteOfType(int type, CLLParts* owner)
{
    switch (type) {
    case kSpriteRectangleDetection:
        return new CRectangleDetectionSprite;
    case kSpriteCGDetection:
        return new CCGDetectionSprite;
    case kSpriteConstruction:
        return new CConstructionSprite(owner && owner->GetFactory() ? owner->GetFactory()->GetConstructionSurfaceMaker()
                                                                    : nullptr);
    default:
        return new CCGSprite;
    }
}

bool IsSpriteTypeBuilt(int type)
{
    switch (type) {
    case kSpriteCG:
    case kSpriteRectangleDetection:
    case kSpriteCGDetection:
    case kSpriteConstruction:
        return true;
    default:
        return false;
    }
}

} // namespace partsengine

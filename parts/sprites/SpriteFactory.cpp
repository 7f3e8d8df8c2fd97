#include "parts/sprites/SpriteFactory.h"

#include "parts/sprites/CGDetectionSprite.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/RectangleDetectionSprite.h"

namespace partsengine {

// One case per sprite kind that is built; every other type gives a CG
// sprite.
CSprite* CreateSpriteOfType(int type, CLLParts* owner)
{
    (void)owner;
    switch (type) {
    case kSpriteRectangleDetection:
        return new CRectangleDetectionSprite;
    case kSpriteCGDetection:
        return new CCGDetectionSprite;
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
        return true;
    default:
        return false;
    }
}

} // namespace partsengine

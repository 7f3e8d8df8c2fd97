#pragma once

namespace partsengine {

class CLLParts;
class CSprite;

// A new, empty sprite of the type, with one reference, for the plain part
// whose state it shows (the Flat sprite and the 3-D layer sprite need it).
// Types whose kind is not built, and every value outside 17 to 28, give a
// CG sprite.
CSprite* CreateSpriteOfType(int type, CLLParts* owner);
// Whether CreateSpriteOfType makes the type's own kind; images and EX text
// naming a type that is not built are refused.
bool IsSpriteTypeBuilt(int type);

} // namespace partsengine

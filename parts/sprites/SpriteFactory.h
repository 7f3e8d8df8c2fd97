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

// Makes a sprite of a kind a higher library builds (the Flat sprite), with
// one reference, for the plain part.
using SpriteCreator = CSprite* (*)(CLLParts* owner);
// A higher library registers its kind's creator when it starts; until then
// the type gives a CG sprite and is not built.
void RegisterSpriteCreator(int type, SpriteCreator creator);

} // namespace partsengine

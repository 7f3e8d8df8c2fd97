#pragma once

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/sprites/Sprite.h"

namespace partsengine {

// State 1 of a widget's low-level child as a sprite of the type; null when
// the part cannot hold one.
template <typename TSprite>
TSprite* ChildSpriteOf(CGUIComponent& part, int type)
{
    CSprite* sprite = part.EnsurePartsView()->EnsureSprite(type, 1);
    return sprite && sprite->GetType() == type ? static_cast<TSprite*>(sprite) : nullptr;
}

} // namespace partsengine

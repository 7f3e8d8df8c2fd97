/*
 * Copies sprite fields in a fixed order into one string, so that two sprites can be compared with
 * ==.
 */
#pragma once

#include "graphics/ririduri/Sprite.h"

#include <string>

namespace partstest {

// What the frame reads of an engine sprite, as bytes.
inline std::string EngineSpriteBytes(const ririduri::CSprite& s)
{
    std::string bytes;
    const auto add = [&bytes](const auto& value) {
        // Raw memory is compared, so 0.0f and -0.0f count as different.
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
    };
    add(s.corners), add(s.texCoords), add(s.projected), add(s.scale), add(s.tile), add(s.colour);
    add(s.addColour), add(s.alpha), add(s.blendType), add(s.filter), add(s.clip), add(s.shown);
    add(s.textureOption), add(s.viewSize.cx), add(s.viewSize.cy), add(s.clipRect.pos.x), add(s.clipRect.pos.y);
    add(s.clipRect.size.cx), add(s.clipRect.size.cy);
    // Records only whether there is a mask, not which one.
    bytes += s.GetMask() ? 'm' : '-';
    return bytes;
}

} // namespace partstest

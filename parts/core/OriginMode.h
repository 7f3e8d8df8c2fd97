#pragma once

namespace partsengine {

// The offset of a 3 x 3 grid position (0, 1, 2) along one axis.
inline int OriginGridOffset(int cell, int size)
{
    if (cell == 1)
        return -(size / 2);
    if (cell == 2)
        return -size;
    return 0;
}

// How far the picture's left (top) edge lies from the part's position for
// an origin mode (1 to 9, a 3 x 3 grid from top left to bottom right; other
// modes name the top left). Inline: every sprite asks for every quad.
inline int OriginOffsetX(int originMode, int width)
{
    if (originMode < 1 || originMode > 9)
        return 0;
    return OriginGridOffset((originMode - 1) % 3, width);
}

inline int OriginOffsetY(int originMode, int height)
{
    if (originMode < 1 || originMode > 9)
        return 0;
    return OriginGridOffset((originMode - 1) / 3, height);
}

} // namespace partsengine

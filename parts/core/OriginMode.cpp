#include "parts/core/OriginMode.h"

namespace partsengine {

namespace {

// The offset of a 3 x 3 grid position (0, 1, 2) along one axis.
int GridOffset(int cell, int size)
{
    if (cell == 1)
        return -(size / 2);
    if (cell == 2)
        return -size;
    return 0;
}

} // namespace

int OriginOffsetX(int originMode, int width)
{
    if (originMode < 1 || originMode > 9)
        return 0;
    return GridOffset((originMode - 1) % 3, width);
}

int OriginOffsetY(int originMode, int height)
{
    if (originMode < 1 || originMode > 9)
        return 0;
    return GridOffset((originMode - 1) / 3, height);
}

} // namespace partsengine

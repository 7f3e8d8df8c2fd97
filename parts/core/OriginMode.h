#pragma once

namespace partsengine {

// How far the picture's left (top) edge lies from the part's position for
// an origin mode (1 to 9, a 3 x 3 grid from top left to bottom right; other
// modes name the top left).
int OriginOffsetX(int originMode, int width);
int OriginOffsetY(int originMode, int height);

} // namespace partsengine

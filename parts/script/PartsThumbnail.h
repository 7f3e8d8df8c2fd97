#pragma once

#include <string>

namespace partsengine {

// The screen as it stands, shrunk to the width (at least 1; the height
// keeps the screen's proportions, at least 1) and written as a QNT file.
// A relative name lies in the start folder. False without the pixel
// operations (the player is told), without a screen, or when the picture
// cannot be made, encoded or written; the file is replaced whole or not at
// all.
bool SaveThumbnail(const std::string& fileName, int width);

} // namespace partsengine

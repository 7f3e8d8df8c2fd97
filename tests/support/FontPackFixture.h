#pragma once

#include "tools/fontpack/FontPackWriter.h"

#include <string>
#include <vector>

namespace testsupport {

// A glyph of the given width whose rows are all ink (height rows).
fontpack::SGlyph SolidGlyph(int width, int height);

// The bytes of a pack of these fonts; an empty string when the writer
// refused them.
std::string FontPackBytes(const std::vector<fontpack::SFont>& fonts);

// One font of one set of the size, holding the glyphs given by number.
fontpack::SFont OneSetFont(int size, std::map<int, fontpack::SGlyph> glyphs);

} // namespace testsupport

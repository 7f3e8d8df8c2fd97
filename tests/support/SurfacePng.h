#pragma once

#include "foundation/graphics/Surface.h"

#include <string>

namespace testsupport {

// Writes a 32-bit surface (bytes red, green, blue, alpha) as an RGBA PNG
// under the build folder's "frames" folder, for a person to look at; the
// path written, or an empty string when it could not be written.
std::string SaveSurfacePng(ISurface* surface, const std::string& name);

} // namespace testsupport

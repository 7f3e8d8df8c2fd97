#pragma once

#include <string>

namespace partsengine {

// Formats a CG name pattern with a number. The pattern must hold exactly
// one integer conversion (d, i, o, u, x or X, with flags, width, precision
// and length only), so that no pattern from a script or save image can ask
// for an argument that is not there; false otherwise.
bool FormatNamePattern(const std::string& pattern, int number, std::string& name);

} // namespace partsengine

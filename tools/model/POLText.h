#pragma once

#include "engine3d/core/POLWriter.h"

#include <string>

// The model tool's text description of a POL file (tools/MODEL.md).
namespace modeltool {

// False with the line and what is wrong with it in error.
bool ParsePOLText(const std::string& text, sealengine::SPOLFile& file, std::string& error);

} // namespace modeltool

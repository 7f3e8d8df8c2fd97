#pragma once

#include "tools/flat/FlatPayloads.h"

#include <string>

namespace exfile {
class CDefineDataTree;
}

// merel-flat's build descriptions: a tree "Flat" of EX text naming the
// header values, the library (PNG or other image files for textures and
// atlases, WAV or Ogg files for sounds, stop motions, emitters, entries of
// other types) and the time lines, "Main" among them. Graphic keys are rows
// of a table by frame; a frame without rows shows the keys before it, or,
// with Tween = 1, values worked out in a line between single keys.
// merel-flat --help lists every name.
namespace flattool {

// The Flat a description file makes; files it names are found beside it.
// False with the reason when the description cannot be read or a file is
// missing.
bool BuildFlatFromDescription(const std::string& descriptionPath, Bytes& flat, std::string& error);

// The same from a tree already read; the files it names are found in
// folder (an engine path ending in a separator, or "" for the current one).
bool BuildFlatFromTree(exfile::CDefineDataTree& root, const std::string& folder, Bytes& flat, std::string& error);

} // namespace flattool

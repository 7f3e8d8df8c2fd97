#pragma once

#include <string>

namespace partsengine {

// Whether a CG name begins with "<save>" (exactly, case and all): such a
// name names an image file in the game's save folder.
bool HasSaveFolderPrefix(const std::string& name);

// The engine path of a "<save>" name's file: the save folder, the start
// ini's save-folder name and the rest of the name. False when the rest
// could lead outside that folder (an absolute path, a drive, a ".."
// component) or no save folder is known; any other name comes back as it
// is.
bool ExpandSaveFolderPrefix(const std::string& name, std::string& path);

// Whether a "<save>" name names a file that is there, inside the folder.
bool SaveFolderFileExists(const std::string& name, std::string& path);

} // namespace partsengine

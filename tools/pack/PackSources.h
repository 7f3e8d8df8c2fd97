#pragma once

#include "tools/pack/OBKWriter.h"

#include <string>
#include <vector>

// Where the packer takes its entries from. Paths here are host paths
// (UTF-8, '/'); entry names are code page 932 with '\' between folders.
namespace obkpack {

// Every regular file below the folder, named by its path relative to it,
// in byte order of those names.
bool CollectFolder(const std::string& folder, std::vector<SPackEntry>& entries, std::string& error);

// One entry per line: a path, or an entry name, a tab and a path. A path
// without a name gives the entry its own (relative) spelling as the name.
// Relative paths start from the list's folder; blank lines and lines
// starting with '#' are skipped.
bool CollectList(const std::string& listFile, std::vector<SPackEntry>& entries, std::string& error);

bool ReadHostFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
bool WriteHostFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

} // namespace obkpack

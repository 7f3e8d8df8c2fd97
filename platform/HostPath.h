#pragma once

#include <string>
#include <string_view>

// Engine paths are code page 932 with '\' between components and were made
// for a file system that ignores case. Host paths are UTF-8 with '/'.
namespace platform {

// The host path for an engine path. Where the exact name does not exist,
// each component is matched without regard to ASCII case against what the
// folder holds (the byte-wise smallest match wins when several do); from
// the first component that matches nothing on, the rest is kept as written,
// so a file about to be created keeps the name it was given.
std::string ToHostPath(std::string_view enginePath);

// The engine form of a host path: code page 932, '/' turned into '\'.
std::string ToEnginePath(std::string_view hostPath);

} // namespace platform

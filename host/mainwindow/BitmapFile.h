#pragma once

#include <cstdint>
#include <vector>

class ISurface;

namespace mainwindow {

// The bytes of a 24-bit BMP file of the surface: the 14-byte file header,
// the 40-byte information header, then the rows from the last to the first,
// each padded with zeros to a multiple of 4 bytes. A 32-bit pixel gives its
// first three bytes in reverse order, which turns our red, green, blue into
// the file's blue, green, red. Empty for surfaces of other depths or sizes
// a file cannot hold.
std::vector<std::uint8_t> EncodeBitmapFile(ISurface& surface);

// Writes that file at the engine path, whole or not at all: a failed write
// leaves the file that was there.
bool SaveBitmapFile(const char* path, ISurface& surface);

} // namespace mainwindow

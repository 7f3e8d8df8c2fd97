#pragma once

#include "foundation/graphics/Surface.h"

#include <cstdint>
#include <string>
#include <vector>

// Writers of the image files the engine reads, for tests, fuzz seeds and
// the sample game. Every writer takes a 32-bit surface (bytes R, G, B, A)
// and answers the file's bytes, or an empty vector when it cannot.
namespace cgtool {

using Bytes = std::vector<std::uint8_t>;

// QNT version 2 through the engine's own encoder.
Bytes WriteQNT(ISurface* surface);
// A baseline JFIF of quality 80 through the engine's own encoder.
Bytes WriteJPEG(ISurface* surface);

// AJP: the colour as JPEG unless colour is false, the alpha as a deflated
// mask unless alpha is false, both parts' heads scrambled with our key.
Bytes WriteAJP(ISurface* surface, bool color = true, bool alpha = true);
// An AJP from a JPEG file made elsewhere and the mask's bytes before they
// are deflated (either may be empty), with the header's width and height.
Bytes WriteAJPParts(int width, int height, const Bytes& jpeg, const Bytes& mask);

// A difference CG: the picture file, the base CG's name, and one flag per
// whole 16 x 16 tile (non-zero: taken from the base). Width and height go
// into the header as given.
Bytes WriteDCF(const std::string& baseName, int width, int height, const std::vector<std::uint8_t>& flags,
               const Bytes& picture);
// The flags of a picture against its base: a tile is flagged when its
// pixels equal the base's.
std::vector<std::uint8_t> DiffTiles(ISurface* base, ISurface* picture);

// BMP of 24 or 32 bits (colour, bottom-up), or 8 bits (the alpha byte as
// the index into a grey palette of colorsUsed entries, 0 meaning 256).
Bytes WriteBMP(ISurface* surface, int bitCount, std::uint32_t colorsUsed = 0);

struct STGAOptions {
    int depth = 32;           // 24 or 32
    bool runLength = false;   // type 10 instead of 2
    std::string imageId;      // up to 255 bytes
    bool footer = true;       // the 2.0 footer by which the engine knows a TGA
};
Bytes WriteTGA(ISurface* surface, const STGAOptions& options);

// A PNG of the given colour type (0 grey, 2 RGB, 3 palette, 4 grey-alpha,
// 6 RGBA) and bit depth, from the surface's bytes: grey and palette index
// from the alpha byte, grey-alpha and RGB(A) from their channels, 16-bit
// samples as the byte repeated in both halves.
Bytes WritePNG(ISurface* surface, int colorType, int bitDepth, bool interlaced = false);

// Reads a PNG through the engine's decoder (for the tool's input).
ISurface* ReadImage(const Bytes& file);

} // namespace cgtool

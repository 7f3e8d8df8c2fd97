#pragma once

#include "tools/ainasm/AinImage.h"

#include <cstdint>
#include <vector>

namespace fileimage {
class CFileImageMaker;
}

namespace ainasm {

// Writes a compiled script file: the chunk stream in the image's chunk
// order, compressed into the container.
class CAinWriter {
public:
    // The chunk stream, before compression and before any cut.
    static std::vector<std::uint8_t> WriteChunkStream(const SAinImage& image);
    // The whole file; empty only when compression fails.
    static std::vector<std::uint8_t> WriteFile(const SAinImage& image);

private:
    static void WriteChunk(const SAinImage& image, const SChunk& chunk, fileimage::CFileImageMaker& out);
};

} // namespace ainasm

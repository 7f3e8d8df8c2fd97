#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace advengine {
class CCharMap;
}

// Writes archive files that the engine's archive reader reads, in either
// version, with the reader's own key and character-map constants.
namespace obkpack {

struct SPackEntry {
    std::string name; // code page 932, with its folders and extension
    std::vector<std::uint8_t> data;
    std::uint32_t wordA = 0;
    std::uint32_t wordB = 0;
};

struct SPackOptions {
    int version = 3;     // 2 or 3
    bool rebuilt = true; // the mark that the archive was rebuilt for release
    // Tests write archives whose names collide, to see which one the reader
    // keeps; the tool never does.
    bool allowSharedKeys = false;
};

// The whole archive file. False, with the reason in error, for another
// version, for two names that share a key (the reader would keep only the
// first) and for archives beyond 32-bit offsets.
bool BuildOBKImage(const std::vector<SPackEntry>& entries, const SPackOptions& options,
                   std::vector<std::uint8_t>& image, std::string& error);

// The containers around an entry table already laid out, followed by the
// entry data to which the table's offsets are relative. They check
// nothing about the table, so they also make damaged archives for tests.
void MakeV2Image(const std::vector<std::uint8_t>& table, std::uint32_t entryCount, bool rebuilt,
                 const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& image);
// tableBits is the bit-packed table as the reader inflates it.
void MakeV3Image(const advengine::CCharMap& charMap, bool rebuilt, const std::vector<std::uint8_t>& tableBits,
                 const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& image);

// One zlib stream at the best level.
std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& bytes);

} // namespace obkpack

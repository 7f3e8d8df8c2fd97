/*
 * Builds a whole PNG in memory before touching the disk. WritePng gathers the rows into one
 * buffer, packs it with zlib, and has Chunk frame the header, the pixels and the empty end chunk.
 * FrameFolder stands apart and only makes the folder and names it.
 */
#include "tests/support/PngWriter.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace testsupport {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // Highest byte first, as PNG stores numbers: 0x102 goes out as 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers type and data but not the length, so start is taken after the length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

} // namespace

bool WritePng(const std::string& hostPath, const std::uint8_t* pixels, int width, int height, int pitch)
{
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        // Each row starts with its filter byte; 0 means unfiltered. Row padding is not copied.
        raw.push_back(0);
        raw.insert(raw.end(), pixels + std::size_t(y) * pitch, pixels + std::size_t(y) * pitch + std::size_t(width) * 4);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    // packedSize goes in as the room available and comes back as the bytes used.
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<std::uint8_t> header;
    PutU32(header, static_cast<std::uint32_t>(width));
    PutU32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", packed);
    Chunk(file, "IEND", {});
    FILE* out = std::fopen(hostPath.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // The file is closed even after a short write, and a failed close also counts as failure.
    return std::fclose(out) == 0 && written;
}

std::string FrameFolder()
{
    // Tests run in the build folder.
    const std::string folder = "frames";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

} // namespace testsupport

/*
 * Builds a whole BMP file in memory from a surface and writes it in one call. EncodeBitmapFile
 * checks the format and size, fills the headers in order through a moving output pointer, then
 * appends the rows. An empty result means refusal, and SaveBitmapFile then writes nothing.
 */
#include "host/mainwindow/BitmapFile.h"

#include "foundation/filesystem/WholeFile.h"
#include "foundation/graphics/Surface.h"

#include <cstdint>
#include <limits>

namespace mainwindow {

namespace {

constexpr std::uint32_t kHeadersSize = 14 + 40;

// Low byte first, whatever the host's byte order; the pointer is taken by reference, so successive
// calls append.
void Put16(std::uint8_t*& out, std::uint32_t value)
{
    *out++ = static_cast<std::uint8_t>(value);
    *out++ = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t*& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

std::vector<std::uint8_t> EncodeBitmapFile(ISurface& surface)
{
    const int width = surface.GetWidth();
    const int height = surface.GetHeight();
    const int bits = surface.GetBitsPerPixel();
    if (width < 1 || height < 1 || (bits != 24 && bits != 32))
        return {};
    // Rounds up to a multiple of 4: a width of 5 gives 15 bytes, 15 + 3 = 18, and clearing the low
    // two bits leaves 16. The 64-bit arithmetic keeps a large width from overflowing before the
    // limit check below.
    const std::uint64_t rowSize = (std::uint64_t{static_cast<std::uint32_t>(width)} * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t imageSize = rowSize * static_cast<std::uint32_t>(height);
    if (imageSize + kHeadersSize > std::numeric_limits<std::int32_t>::max())
        return {};

    // The zero fill also supplies the row padding, which the loops below skip.
    std::vector<std::uint8_t> file(kHeadersSize + imageSize, 0);
    std::uint8_t* out = file.data();
    *out++ = 'B';
    *out++ = 'M';
    Put32(out, static_cast<std::uint32_t>(file.size()));
    Put32(out, 0);
    Put32(out, kHeadersSize);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height)); // positive: rows bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(imageSize));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);

    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = surface.GetPixelAddress(0, y);
        std::uint8_t* target = out;
        if (bits == 24) {
            for (int i = 0; i < width * 3; ++i)
                target[i] = row[i];
        } else {
            for (int x = 0; x < width; ++x, row += 4, target += 3) {
                target[0] = row[2];
                target[1] = row[1];
                target[2] = row[0];
            }
        }
        // Moves by the padded size, not by the bytes copied.
        out += rowSize;
    }
    return file;
}

bool SaveBitmapFile(const char* path, ISurface& surface)
{
    const std::vector<std::uint8_t> file = EncodeBitmapFile(surface);
    return path && !file.empty() && WriteWholeFile(path, file.data(), static_cast<int>(file.size()));
}

} // namespace mainwindow

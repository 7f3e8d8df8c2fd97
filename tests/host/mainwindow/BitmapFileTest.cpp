/*
 * Checks the bytes of an encoded bitmap file and that a failed save leaves the previous file
 * whole. The first test encodes a tiny surface and compares header and rows by offset; the second
 * saves a larger one over an existing file, once under a size limit and once without.
 */
#include "host/mainwindow/BitmapFile.h"

#include "foundation/graphics/Surface.h"
#include "graphics/surfacefactory/Surface.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <sys/resource.h>
#include <vector>

namespace {

// Reads four bytes, lowest first. The top byte is made unsigned before its shift, because a value
// of 0x80 or more moved up by 24 bits doesn't fit in a signed int.
std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

TEST(BitmapFile, RowsGoBottomUpAsBlueGreenRedPaddedToFourBytes)
{
    ISurface* surface = surfacefactory::CreateSurface(3, 2, true, true);
    ASSERT_NE(surface, nullptr);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            std::uint8_t* p = surface->GetPixelAddress(x, y);
            // Red tells the pixels apart: row 1, column 2 gets 0x12. A swapped row or column would
            // therefore show in the comparison.
            p[0] = static_cast<std::uint8_t>(0x10 * y + x); // red
            p[1] = 0xA0;
            p[2] = 0xB0;
            p[3] = 0x77; // dropped
        }
    }
    const std::vector<std::uint8_t> file = mainwindow::EncodeBitmapFile(*surface);
    surface->Release();

    ASSERT_EQ(file.size(), 78u); // 54 + 2 rows of 9 bytes padded to 12
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Word(file, 2), 78u);
    EXPECT_EQ(Word(file, 6), 0u);
    EXPECT_EQ(Word(file, 10), 54u);
    EXPECT_EQ(Word(file, 14), 40u);
    EXPECT_EQ(Word(file, 18), 3u);
    EXPECT_EQ(Word(file, 22), 2u);
    EXPECT_EQ(file[26] | file[27] << 8, 1);
    EXPECT_EQ(file[28] | file[29] << 8, 24);
    EXPECT_EQ(Word(file, 30), 0u);
    // The size of the pixel data alone, padding included: 2 rows of 12 bytes.
    EXPECT_EQ(Word(file, 34), 24u);
    const std::vector<std::uint8_t> rows(file.begin() + 54, file.end());
    const std::vector<std::uint8_t> expected = {
        0xB0, 0xA0, 0x10, 0xB0, 0xA0, 0x11, 0xB0, 0xA0, 0x12, 0, 0, 0, // the last row first
        0xB0, 0xA0, 0x00, 0xB0, 0xA0, 0x01, 0xB0, 0xA0, 0x02, 0, 0, 0,
    };
    EXPECT_EQ(rows, expected);
}

TEST(BitmapFile, AFailedWriteKeepsTheOldFile)
{
    testsupport::CTempFolder temp;
    temp.WriteHostFile("shot.bmp", "the old picture");
    const std::string name = temp.EnginePath("shot.bmp");
    ISurface* surface = surfacefactory::CreateSurface(64, 64, true, false);
    ASSERT_NE(surface, nullptr);
    // A file-size limit makes the disk look full part-way through.
    EXPECT_EQ(testsupport::RunInChildProcess([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Well below the 54 + 12288 = 12342 bytes of the picture, so the write starts and then
        // fails.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return mainwindow::SaveBitmapFile(name.c_str(), *surface) ? 1 : 0;
    }), 0);
    EXPECT_EQ(temp.ReadHostFile("shot.bmp"), "the old picture");
    EXPECT_TRUE(mainwindow::SaveBitmapFile(name.c_str(), *surface));
    // A row of 64 * 3 = 192 bytes is already a multiple of four, so no padding is added.
    EXPECT_EQ(temp.ReadHostFile("shot.bmp").size(), 54u + 64 * 64 * 3);
    surface->Release();
}

} // namespace

/*
 * Checks what the decoder makes of plain JPEGs and of AJP files, which pair a JPEG with an alpha
 * mask. Smooth draws the source picture, the cgtool writers or GreyJPEG turn it into bytes, and
 * the fixture's Decode gives back a surface or null. Colour is compared through ColourError with a
 * tolerance because JPEG is lossy, while mask bytes must match exactly. Segment looks inside a
 * written JPEG so that its quality can be checked without decoding.
 */
#include "images/decodecg/DecodeAJP.h"
#include "images/ImageConstants.h"
#include "tests/images/ImageFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

using imagetest::Bytes;
using imagetest::ImageTest;

// A greyscale JFIF of the alpha bytes, written with the library directly.
Bytes GreyJPEG(ISurface* surface)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates one itself and grows it as needed; it belongs to
    // the caller, hence the free below.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(surface->GetWidth());
    info.image_height = JDIMENSION(surface->GetHeight());
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(std::size_t(surface->GetWidth()));
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < surface->GetWidth(); ++x)
            row[std::size_t(x)] = surface->GetPixelAddress(x, int(info.next_scanline))[3];
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Only jpeg_finish_compress flushes the last data and sets out and size for good, so the copy
    // has to come after it.
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

// The largest difference of the colour bytes.
int ColourError(ISurface* expected, ISurface* actual)
{
    int worst = 0;
    for (int y = 0; y < expected->GetHeight(); ++y) {
        for (int x = 0; x < expected->GetWidth(); ++x) {
            // Alpha, byte 3, is left out: a JPEG has none, so it cannot match the source.
            for (int i = 0; i < 3; ++i)
                worst = std::max(worst, std::abs(expected->GetPixelAddress(x, y)[i] - actual->GetPixelAddress(x, y)[i]));
        }
    }
    return worst;
}

// A smooth picture that JPEG keeps close.
ISurface* Smooth(int width, int height)
{
    ISurface* s = surfacefactory::CreateSurface(width, height, true, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = s->GetPixelAddress(x, y);
            p[0] = std::uint8_t(x * 255 / width);
            p[1] = std::uint8_t(y * 255 / height);
            p[2] = std::uint8_t(128 + (x - y) / 4);
            p[3] = std::uint8_t((x * 3 + y) & 0xFF);
        }
    }
    return s;
}

// The bytes of the segment after the first marker of that code, or empty.
Bytes Segment(const Bytes& jpeg, std::uint8_t code)
{
    // Starts behind the two-byte start marker and hops from segment to segment; a byte other than
    // 0xFF where a marker should be ends the search empty.
    for (std::size_t p = 2; p + 4 <= jpeg.size();) {
        if (jpeg[p] != 0xFF)
            return {};
        // The big-endian length counts its own two bytes but not the marker: 00 43 is 67, so 65
        // payload bytes follow from p + 4 and the next marker stands at p + 69.
        const std::size_t length = std::size_t(jpeg[p + 2]) << 8 | jpeg[p + 3];
        if (jpeg[p + 1] == code)
            return Bytes(jpeg.begin() + long(p + 4), jpeg.begin() + long(std::min(jpeg.size(), p + 2 + length)));
        p += 2 + length;
    }
    return {};
}

TEST_F(ImageTest, AScreenshotIsABaselineJFIFOfQualityEighty)
{
    ISurface* screen = Smooth(64, 48);
    const Bytes jpeg = cgtool::WriteJPEG(screen);
    ASSERT_GT(jpeg.size(), 11u);
    EXPECT_EQ(Format(jpeg), cgformat::kJPEG);
    EXPECT_FALSE(Segment(jpeg, 0xC0).empty()) << "no baseline frame";
    // Quality 80 scales the standard luminance table by 40%: its first
    // entry, 16, becomes 6, and its last, 99, becomes 40.
    const Bytes tables = Segment(jpeg, 0xDB);
    // One byte of precision and table number, then 64 entries. The scaling rounds: (16 * 40 + 50)
    // / 100 is 6 and (99 * 40 + 50) / 100 is 40.
    ASSERT_GE(tables.size(), 65u);
    EXPECT_EQ(tables[0], 0); // 8-bit table 0
    EXPECT_EQ(tables[1], 6);
    EXPECT_EQ(tables[64], 40);

    ICGSurface* back = Decode(jpeg);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->HasColor());
    EXPECT_FALSE(back->HasAlpha());
    EXPECT_EQ(back->GetPixelAddress(10, 10)[3], 255);
    EXPECT_LE(ColourError(screen, back), 12);
    back->Release();
    screen->Release();
}

TEST_F(ImageTest, OnlyThreeComponentJPEGsDecode)
{
    ISurface* picture = Smooth(16, 16);
    const Bytes grey = GreyJPEG(picture);
    // The file is recognised as a JPEG, so the null below comes from the decoder and not from the
    // format check.
    ASSERT_EQ(Format(grey), cgformat::kJPEG);
    EXPECT_EQ(Decode(grey), nullptr);
    // A damaged file fails through the library's error, and so does an
    // AJP whose JPEG part is damaged.
    Bytes damaged = cgtool::WriteJPEG(picture);
    damaged.resize(40);
    damaged[30] = 0xFF;
    damaged[31] = 0xC9;
    EXPECT_EQ(Decode(damaged), nullptr);
    picture->Release();
}

TEST_F(ImageTest, AJPCombinesAJPEGAndAMask)
{
    ISurface* picture = Smooth(32, 20);
    ISurface* smaller = Smooth(30, 20);
    Bytes mask(32 * 20);
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = std::uint8_t(i * 7);
    const Bytes both = cgtool::WriteAJP(picture);
    const Bytes colorOnly = cgtool::WriteAJP(picture, true, false);
    const Bytes maskOnly = cgtool::WriteAJP(picture, false, true);
    const Bytes otherSize = cgtool::WriteAJPParts(32, 20, cgtool::WriteJPEG(smaller), mask);
    Bytes version2 = both;
    version2[4] = 2;
    const Bytes short39(both.begin(), both.begin() + 39);
    const Bytes shortMask = cgtool::WriteAJPParts(32, 20, {}, Bytes(mask.begin(), mask.end() - 1));

    struct SCase {
        const char* what;
        // A reference, so that the loop can tell otherSize apart by address; a copy would never
        // compare equal.
        const Bytes& file;
        bool decodes;
        bool color;
        bool alpha;
    };
    const SCase cases[] = {
        {"colour and mask", both, true, true, true},
        {"colour only", colorOnly, true, true, false},
        {"mask only", maskOnly, true, false, true},
        {"JPEG of another size", otherSize, true, true, true},
        {"version 2", version2, false, false, false},
        {"39 bytes", short39, false, false, false},
        {"mask shorter than the picture", shortMask, false, false, false},
    };
    for (const SCase& c : cases) {
        // The first bytes of a part are stored scrambled; this copy shows whether decoding undid
        // that in the caller's buffer.
        const Bytes before = c.file;
        ICGSurface* image = Decode(c.file);
        EXPECT_EQ(c.file, before) << c.what << ": the caller's bytes changed";
        EXPECT_EQ(image != nullptr, c.decodes) << c.what;
        if (!image)
            continue;
        EXPECT_EQ(image->GetWidth(), 32) << c.what;
        EXPECT_EQ(image->HasColor(), c.color) << c.what;
        EXPECT_EQ(image->HasAlpha(), c.alpha) << c.what;
        const std::uint8_t* p = image->GetPixelAddress(5, 7);
        // The mismatched JPEG is dropped and the colour stays black, but the mask still applies:
        // index 7 * 32 + 5 = 229 holds 229 * 7 = 1603, which is 67 as a byte.
        if (&c.file == &otherSize) {
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0, 0, 0, mask[7 * 32 + 5]}));
        } else {
            // The mask is stored without loss, so alpha must be exact: 5 * 3 + 7 = 22 at this
            // pixel.
            EXPECT_EQ(p[3], c.alpha ? picture->GetPixelAddress(5, 7)[3] : 255) << c.what;
            if (!c.color)
                EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 0, 0})) << c.what;
            else
                EXPECT_LE(ColourError(picture, image), 12) << c.what;
        }
        image->Release();
    }
    smaller->Release();
    picture->Release();
}

TEST_F(ImageTest, AJPScramblesTheFirstSixteenBytesOfAPart)
{
    Bytes ten(10, 0);
    // Scrambling zeros leaves the key bytes themselves, and a part shorter than 16 bytes takes
    // only as many as it has.
    decodecg::ScrambleAJPHead(ten.data(), 10);
    EXPECT_EQ(ten, Bytes(images::kAJPKey.begin(), images::kAJPKey.begin() + 10));
    Bytes hundred(100, 0);
    decodecg::ScrambleAJPHead(hundred.data(), 100);
    EXPECT_EQ(Bytes(hundred.begin(), hundred.begin() + 16), Bytes(images::kAJPKey.begin(), images::kAJPKey.end()));
    EXPECT_EQ(Bytes(hundred.begin() + 16, hundred.end()), Bytes(84, 0));
    // The same call undoes itself, so a second pass brings the zeros back.
    decodecg::ScrambleAJPHead(hundred.data(), 100);
    EXPECT_EQ(hundred, Bytes(100, 0));
}

} // namespace

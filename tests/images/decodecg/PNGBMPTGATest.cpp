/*
 * Decodes PNG, BMP and TGA files written from a known pattern and compares the pixels with it. A
 * variant is given with its EKind, Expected turns a source pixel into the four bytes that kind
 * should give, and ExpectDecodes compares the whole image and releases it. Variants the decoders
 * refuse must give null; some of them are good files with one field or a few bytes altered. The
 * pattern surface stays with the test, which releases it last.
 */
#include "tests/images/ImageFixture.h"

#include <cstring>

namespace {

using imagetest::Bytes;
using imagetest::ImageTest;

std::vector<int> PixelOf(ISurface* s, int x, int y)
{
    const std::uint8_t* p = s->GetPixelAddress(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// What each accepted variant makes of the pattern's pixel: the surface
// kind and the four bytes expected from the source pixel.
enum class EKind { ColorAlpha, ColorOnly, AlphaOnly };

std::vector<int> Expected(EKind kind, const std::uint8_t* p)
{
    switch (kind) {
    case EKind::ColorAlpha:
        return {p[0], p[1], p[2], p[3]};
    case EKind::ColorOnly:
        return {p[0], p[1], p[2], 255};
    case EKind::AlphaOnly:
        // The colour bytes of an alpha-only surface are expected to be white, not left out of the
        // comparison.
        return {255, 255, 255, p[3]};
    }
    return {};
}

// Takes over the caller's reference to image; source stays with the caller. An ASSERT here leaves
// only this function, so the calling test goes on with its next variant.
void ExpectDecodes(ImageTest& test, ICGSurface* image, ISurface* source, EKind kind, const std::string& what)
{
    ASSERT_NE(image, nullptr) << what;
    EXPECT_EQ(image->GetWidth(), source->GetWidth()) << what;
    EXPECT_EQ(image->GetHeight(), source->GetHeight()) << what;
    EXPECT_EQ(image->HasColor(), kind != EKind::AlphaOnly) << what;
    EXPECT_EQ(image->HasAlpha(), kind != EKind::ColorOnly) << what;
    for (int y = 0; y < source->GetHeight(); ++y) {
        for (int x = 0; x < source->GetWidth(); ++x) {
            ASSERT_EQ(PixelOf(image, x, y), Expected(kind, source->GetPixelAddress(x, y)))
                << what << " at " << x << "," << y;
        }
    }
    (void)test;
    image->Release();
}

TEST_F(ImageTest, PNGVariants)
{
    ISurface* picture = imagetest::Pattern(7, 5);
    const struct {
        const char* what;
        int colorType;
        int depth;
        bool interlaced;
        bool decodes;
        // Read only when decodes is true; the rows that must fail carry a filler.
        EKind kind;
    } cases[] = {
        {"grey 8", 0, 8, false, true, EKind::AlphaOnly},
        {"grey 16", 0, 16, false, true, EKind::AlphaOnly},
        {"RGB 8", 2, 8, false, true, EKind::ColorOnly},
        {"RGB 16", 2, 16, false, true, EKind::ColorOnly},
        {"palette index as alpha", 3, 8, false, true, EKind::AlphaOnly},
        {"RGBA 8", 6, 8, false, true, EKind::ColorAlpha},
        {"RGBA 8 interlaced", 6, 8, true, true, EKind::ColorAlpha},
        {"grey 1", 0, 1, false, false, EKind::AlphaOnly},
        {"palette 4", 3, 4, false, false, EKind::AlphaOnly},
        {"grey with alpha", 4, 8, false, false, EKind::AlphaOnly},
        {"RGBA 16", 6, 16, false, false, EKind::AlphaOnly},
    };
    for (const auto& c : cases) {
        const Bytes file = cgtool::WritePNG(picture, c.colorType, c.depth, c.interlaced);
        ASSERT_FALSE(file.empty()) << c.what;
        ASSERT_EQ(Format(file), cgformat::kPNG) << c.what;
        if (c.decodes)
            ExpectDecodes(*this, Decode(file), picture, c.kind, c.what);
        else
            EXPECT_EQ(Decode(file), nullptr) << c.what;
    }
    // Cut anywhere, a PNG fails rather than showing what it never read.
    const Bytes whole = cgtool::WritePNG(picture, 6, 8);
    // The signature and header chunk take 33 bytes, so 30 cuts inside the header. The closing
    // chunk takes 12, so size - 13 removes it and the last byte of the chunk before.
    for (std::size_t cut : {std::size_t(30), whole.size() / 2, whole.size() - 13})
        EXPECT_EQ(Decode(Bytes(whole.begin(), whole.begin() + long(cut))), nullptr) << cut;
    picture->Release();
}

// Overwrites four bytes in host order, which matches the file's little-endian fields on a
// little-endian machine. at + 4 must lie within b, as nothing is grown.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

TEST_F(ImageTest, BMPVariants)
{
    ISurface* picture = imagetest::Pattern(3, 4);
    ExpectDecodes(*this, Decode(cgtool::WriteBMP(picture, 24)), picture, EKind::ColorOnly, "24 bits");
    // 32 bits: the stored fourth byte is ignored, alpha is 255 everywhere.
    ICGSurface* deep = Decode(cgtool::WriteBMP(picture, 32));
    // ExpectDecodes does not fit here: the surface has an alpha channel, yet its alpha is 255
    // throughout, which no EKind describes.
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(deep->HasAlpha());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelOf(deep, x, y), Expected(EKind::ColorOnly, picture->GetPixelAddress(x, y)));
    }
    deep->Release();

    // Eight bits: the palette is not applied, whatever its length says.
    const Bytes used16 = cgtool::WriteBMP(picture, 8, 16);
    const Bytes used0 = cgtool::WriteBMP(picture, 8, 0);
    // The pixels start behind 54 header bytes and four per palette entry: 54 + 16 * 4 = 118, and a
    // count of 0 means 256, so 54 + 256 * 4 = 1078.
    EXPECT_EQ(used16.size() - 118, used0.size() - 1078);
    ExpectDecodes(*this, Decode(used16), picture, EKind::AlphaOnly, "8 bits, 16 colours");
    ExpectDecodes(*this, Decode(used0), picture, EKind::AlphaOnly, "8 bits, 256 colours");

    // Width 3 at 24 bits: rows of 12 bytes.
    EXPECT_EQ(cgtool::WriteBMP(picture, 24).size(), 54u + 12 * 4);

    Bytes topDown = cgtool::WriteBMP(picture, 24);
    // The height field; -4 means the same four rows in top-down order, a form the decoder refuses.
    Put32(topDown, 22, std::uint32_t(-4));
    Bytes sixteen = cgtool::WriteBMP(picture, 24);
    sixteen[28] = 16;
    Bytes hugePalette = used0;
    // The colour count. Times four it is 0xFFFFFFFC in 32 bits, or -4, so a wrapped sum would
    // point inside the file.
    Put32(hugePalette, 46, 0xFFFFFFFFu);
    Bytes cut = cgtool::WriteBMP(picture, 24);
    cut.pop_back();
    for (const auto& [what, file] : {std::pair{"negative height", topDown}, std::pair{"16 bits", sixteen},
                                     std::pair{"palette past the end", hugePalette}, std::pair{"short", cut}})
        EXPECT_EQ(Decode(file), nullptr) << what;
    picture->Release();
}

TEST_F(ImageTest, TGAVariants)
{
    ISurface* picture = imagetest::Pattern(9, 4);
    // Flat runs for the run-length writer.
    for (int x = 2; x < 8; ++x)
        std::memcpy(picture->GetPixelAddress(x, 1), picture->GetPixelAddress(1, 1), 4);
    const struct {
        const char* what;
        cgtool::STGAOptions options;
        EKind kind;
    } cases[] = {
        {"32 bits", {32, false, "", true}, EKind::ColorAlpha},
        {"24 bits", {24, false, "", true}, EKind::ColorOnly},
        {"32 bits run-length", {32, true, "", true}, EKind::ColorAlpha},
        {"24 bits run-length with an image ID", {24, true, "made by merel-cg", true}, EKind::ColorOnly},
        {"32 bits with an image ID", {32, false, "id", true}, EKind::ColorAlpha},
    };
    for (const auto& c : cases)
        ExpectDecodes(*this, Decode(cgtool::WriteTGA(picture, c.options)), picture, c.kind, c.what);

    const Bytes plain = cgtool::WriteTGA(picture, {});
    EXPECT_EQ(Format(cgtool::WriteTGA(picture, {32, false, "", false})), cgformat::kUnknown);
    EXPECT_EQ(Format(Bytes(plain.begin(), plain.begin() + 100)), cgformat::kUnknown);
    // Copies plain first, so each variant differs from a good file in a single byte.
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = plain;
        b[at] = value;
        return b;
    };
    // A run-length packet of 10 pixels in a row of 9.
    Bytes passing = cgtool::WriteTGA(picture, {32, true, "", true});
    // Byte 18 is the first packet, right behind the 18-byte header as there is no image ID. A run
    // holds its low seven bits plus one: 9 means 10 pixels, one more than the row.
    passing[18] = 0x80 | 9;
    Bytes cut = plain;
    // Takes 40 bytes out of the middle and keeps the end of the file, which recognition needs, as
    // the 100-byte prefix above shows.
    cut.erase(cut.begin() + 60, cut.begin() + 100);
    for (const auto& [what, file] :
         {std::pair{"colour-mapped", changed(2, 1)}, std::pair{"greyscale", changed(2, 3)},
          std::pair{"16 bits", changed(16, 16)}, std::pair{"packet past the row", passing},
          std::pair{"short", cut}})
        EXPECT_EQ(Decode(file), nullptr) << what;
    picture->Release();
}

} // namespace

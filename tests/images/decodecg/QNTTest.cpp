/*
 * Covers the QNT decoder with files from two sources: the encoders, whose output must come back as
 * the same pixels, and HandMade, which builds headers and streams byte by byte. Deflate packs the
 * planes for it, and PutGrown32 writes the header fields. The hand-made files pin down where each
 * version keeps its data, how pixels are predicted from their neighbours and in what order the
 * planes lie. Further tests hold the decoder to refusing impossible sizes before it asks for a
 * surface, and the encoders to refusing surfaces that are not 32 bits deep.
 */
#include "foundation/nutria/ZlibCodec.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "images/decodecg/DecodeQNT.h"
#include "tests/images/ImageFixture.h"
#include "tests/support/TempFolder.h"

#include <cstring>
#include <string>

namespace {

using imagetest::Bytes;
using imagetest::ImageTest;

Bytes Deflate(const Bytes& bytes)
{
    ICompressor* compressor = new nutria::CZlibCompressor(9);
    IMemory* packed = compressor->Compress(bytes.data(), int(bytes.size()));
    compressor->Release();
    Bytes out(packed->GetBuffer(), packed->GetBuffer() + packed->GetSize());
    packed->Release();
    return out;
}

void PutGrown32(Bytes& b, std::size_t at, std::uint32_t v)
{
    // Grows b with zeros up to the field, so header bytes that are skipped over read as 0.
    if (b.size() < at + 4)
        b.resize(at + 4, 0);
    std::memcpy(b.data() + at, &v, 4);
}

// A QNT file made by hand: the header of the version (header size only for
// versions 1 and up), then the streams as given.
Bytes HandMade(std::uint32_t version, std::uint32_t headerSize, int width, int height, int bits, const Bytes& color,
               const Bytes& alpha)
{
    Bytes b{'Q', 'N', 'T', 0};
    PutGrown32(b, 4, version);
    // The fields come right after the version, or after the header size where there is one. Width
    // is thus at 16 in version 0 and at 20 in the others, and the alpha size, the last field, ends
    // at 40 or 44.
    std::size_t fields = 8;
    if (version != 0) {
        PutGrown32(b, 8, headerSize);
        fields = 12;
    } else {
        headerSize = 48;
    }
    PutGrown32(b, fields + 8, std::uint32_t(width));
    PutGrown32(b, fields + 12, std::uint32_t(height));
    PutGrown32(b, fields + 16, std::uint32_t(bits));
    PutGrown32(b, fields + 24, std::uint32_t(color.size()));
    PutGrown32(b, fields + 28, std::uint32_t(alpha.size()));
    // headerSize must be at least 40, or 44 with a size field, since a smaller one would cut the
    // fields off. For 68 the filler covers bytes 44 to 67.
    b.resize(headerSize, 0xEE); // bytes the reader must not look at
    b.insert(b.end(), color.begin(), color.end());
    b.insert(b.end(), alpha.begin(), alpha.end());
    return b;
}

TEST_F(ImageTest, QNTFilesOfOurEncoderDecodeToTheSameBytes)
{
    const struct {
        bool color;
        bool alpha;
    } kinds[] = {{true, true}, {true, false}, {false, true}};
    for (const auto& kind : kinds) {
        // Odd sizes matter because the planes are stored in whole 2 x 2 blocks: 3 x 3 is kept as 4
        // x 4 and 257 x 131 as 258 x 132.
        for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 3}, std::pair{257, 131}}) {
            ISurface* picture = imagetest::Pattern(width, height, kind.color, kind.alpha);
            const Bytes file = cgtool::WriteQNT(picture);
            ICGSurface* image = Decode(file);
            EXPECT_EQ(imagetest::FirstDifference(picture, image), "")
                << width << "x" << height << " colour " << kind.color << " alpha " << kind.alpha;
            if (image) {
                EXPECT_EQ(image->HasColor(), kind.color);
                EXPECT_EQ(image->HasAlpha(), kind.alpha);
                EXPECT_EQ(image->GetOffsetX(), 0);
                image->Release();
            }
            picture->Release();
        }
    }
}

TEST_F(ImageTest, QNTHeadersOfEveryVersionPlaceTheData)
{
    // One alpha-only pixel of 77 behind headers of each form.
    const Bytes alpha = Deflate(Bytes{77, 0, 0, 0});
    const struct {
        const char* what;
        Bytes file;
        bool decodes;
    } cases[] = {
        {"version 0 (bytes 40 to 47 ignored)", HandMade(0, 0, 1, 1, 8, {}, alpha), true},
        {"version 1, header 80", HandMade(1, 80, 1, 1, 8, {}, alpha), true},
        {"version 2, header 68", HandMade(2, 68, 1, 1, 8, {}, alpha), true},
        {"version 3", HandMade(3, 68, 1, 1, 8, {}, alpha), false},
        {"alpha past the end", [&] {
             Bytes b = HandMade(2, 68, 1, 1, 8, {}, alpha);
             b.pop_back();
             return b;
         }(),
         false},
        {"header size past the end", [&] {
             Bytes b = HandMade(1, 80, 1, 1, 8, {}, alpha);
             // As a signed int this is -16, and in 32 bits adding 16 or more wraps round to a
             // small offset, so a bounds check by plain addition would pass.
             PutGrown32(b, 8, 0xFFFFFFF0u);
             return b;
         }(),
         false},
        {"too short for the fields", Bytes{'Q', 'N', 'T', 0, 1, 0, 0, 0, 80, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        ICGSurface* image = Decode(c.file);
        EXPECT_EQ(image != nullptr, c.decodes) << c.what;
        if (image) {
            EXPECT_EQ(image->GetPixelAddress(0, 0)[3], 77) << c.what;
            image->Release();
        }
    }
}

TEST_F(ImageTest, QNTColourNeedsTwentyFourBitsAndAlphaOnlyAnyDepth)
{
    // One pixel takes a 2 x 2 block in each of three planes, hence 12 bytes. The same depth of 32
    // is accepted below when there is only alpha.
    const Bytes color = Deflate(Bytes(12, 0));
    ICGSurface* deep = Decode(HandMade(2, 68, 1, 1, 32, color, {}));
    EXPECT_EQ(deep, nullptr);

    ICGSurface* alphaOnly = Decode(HandMade(2, 68, 1, 1, 32, {}, Deflate(Bytes{9, 0, 0, 0})));
    ASSERT_NE(alphaOnly, nullptr);
    EXPECT_FALSE(alphaOnly->HasColor());
    const std::uint8_t* p = alphaOnly->GetPixelAddress(0, 0);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0, 0, 0, 9}));
    alphaOnly->Release();

    // Neither part: a black colour-only picture of the header's size.
    ICGSurface* empty = Decode(HandMade(2, 68, 5, 2, 24, {}, {}));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetWidth(), 5);
    EXPECT_TRUE(empty->HasColor());
    EXPECT_FALSE(empty->HasAlpha());
    const std::uint8_t* q = empty->GetPixelAddress(4, 1);
    EXPECT_EQ((std::vector<int>{q[0], q[1], q[2], q[3]}), (std::vector<int>{0, 0, 0, 255}));
    empty->Release();
    // Without an alpha stream the picture counts as colour, so the 24-bit rule applies even though
    // there is no colour stream either.
    EXPECT_EQ(Decode(HandMade(2, 68, 5, 2, 32, {}, {})), nullptr);
}

TEST_F(ImageTest, QNTPredictionAveragesWithoutWrapping)
{
    // Residuals over 2 x 2: 200 stored as is, 0 keeps 200 to the right,
    // 100 takes the left column down to 100; the last pixel is predicted
    // from 200 and 100.
    ICGSurface* image = Decode(HandMade(2, 68, 2, 2, 24, {}, Deflate(Bytes{200, 0, 100, 0})));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPixelAddress(0, 0)[3], 200);
    EXPECT_EQ(image->GetPixelAddress(1, 0)[3], 200);
    // Residuals are subtracted from the prediction: 200 from above less 100.
    EXPECT_EQ(image->GetPixelAddress(0, 1)[3], 100);
    // (200 + 100) / 2 = 150, less a residual of 0. Added in a byte, 300 would wrap to 44 and give
    // 22.
    EXPECT_EQ(image->GetPixelAddress(1, 1)[3], 150);
    image->Release();
}

TEST_F(ImageTest, QNTColourPlanesAreBlueGreenRedInTwoByTwoBlocks)
{
    // A 3 x 3 picture is stored over 4 x 4: 16 bytes per plane. Only pixel
    // (0, 0) gets a residual; the rest repeat it through the prediction.
    Bytes planes(48, 0);
    planes[0] = 10;  // blue
    planes[16] = 20; // green
    planes[32] = 30; // red
    ICGSurface* image = Decode(HandMade(2, 68, 3, 3, 24, Deflate(planes), {}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    // The surface holds red first, so the planes come back in reverse order.
    const std::uint8_t* p = image->GetPixelAddress(2, 2);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{30, 20, 10, 255}));
    image->Release();

    // The second byte of a block belongs to the pixel below.
    planes[1] = 1;
    image = Decode(HandMade(2, 68, 3, 3, 24, Deflate(planes), {}));
    ASSERT_NE(image, nullptr);
    // Index 1 is (0, 1): 10 predicted from above less 1 is 9. In the alpha plane of the test
    // before, the second byte went to the right instead.
    EXPECT_EQ(image->GetPixelAddress(0, 1)[2], 9);
    EXPECT_EQ(image->GetPixelAddress(1, 0)[2], 10);
    image->Release();
}

// A factory that only counts what it is asked for and makes nothing.
class CCountingFactory final : public common::SuicideRefCounter<ISurfaceFactory> {
public:
    ISurface* Create(int, int, int) override { return Count(); }
    ISurface* CreateColorOnly(int, int, int) override { return Count(); }
    ISurface* CreateAlphaOnly(int, int) override { return Count(); }
    int requests = 0;

private:
    ISurface* Count()
    {
        // Null makes a decoder that does ask fail as well, so a test must look at requests and not
        // only at the result.
        ++requests;
        return nullptr;
    }
};

TEST_F(ImageTest, QNTClaimingMoreThanItsStreamsCanFillIsRefusedBeforeAllocating)
{
    // A real small file whose header then claims 16384 x 16384: no stream
    // of its size inflates to 805 MB of planes.
    ISurface* picture = imagetest::Pattern(7, 5);
    Bytes file = cgtool::WriteQNT(picture);
    picture->Release();
    ASSERT_LT(file.size(), 400u);
    // Bytes 20 and 24 are width and height, 12 + 8 and 12 + 12 in HandMade; the streams and their
    // stated sizes stay as they were.
    const auto claim = [&](int width, int height) {
        Bytes b = file;
        PutGrown32(b, 20, std::uint32_t(width));
        PutGrown32(b, 24, std::uint32_t(height));
        return b;
    };
    for (const Bytes& damaged : {claim(16384, 16384), claim(16384, 1), claim(1, 16384)}) {
        CCountingFactory factory;
        factory.AddRef();
        auto* image = new decodecg::CCGSurface;
        EXPECT_FALSE(decodecg::CDecodeQNT().Decode(image, damaged.data(), int(damaged.size()), &factory));
        image->Release();
        EXPECT_EQ(factory.requests, 0);
        EXPECT_EQ(Decode(damaged), nullptr);
    }
    // A stream that fills less than the planes it could fill still decodes.
    ICGSurface* larger = Decode(claim(9, 6));
    // The 7 x 5 picture is stored as 8 x 6, 48 bytes a plane, while 9 x 6 asks for 10 x 6, or 60.
    // The size is held against the most the streams could inflate to, not against what they do
    // hold.
    ASSERT_NE(larger, nullptr);
    larger->Release();
}

TEST_F(ImageTest, TheSpriteEnginesQNTFilesDecodeToTheSamePixels)
{
    testsupport::CTempFolder folder;
    ISurface* picture = imagetest::Pattern(33, 17);
    const std::string name = folder.EnginePath("shot.qnt");
    ASSERT_TRUE(SaveSurfaceAsQNT(name.c_str(), picture));
    const std::string bytes = folder.ReadHostFile("shot.qnt");
    ICGSurface* image = Decode(Bytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(imagetest::FirstDifference(picture, image), "");
    if (image)
        image->Release();
    // Both failures are reported by the return value: no surface, and a folder that is not created
    // on demand.
    EXPECT_FALSE(SaveSurfaceAsQNT(folder.EnginePath("none.qnt").c_str(), nullptr));
    EXPECT_FALSE(SaveSurfaceAsQNT(folder.EnginePath("missing\\folder\\shot.qnt").c_str(), picture));
    picture->Release();
}

// A surface that says it has 24 bits a pixel.
class CShallowSurface final : public common::SuicideRefCounter<ISurface> {
public:
    std::uint8_t* GetPixelAddress(int x, int y) override { return m_pixels + 3 * x + 8 * y; }
    std::uint8_t* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return 2; }
    int GetHeight() override { return 2; }
    int GetBitsPerPixel() override { return 24; }
    int GetPitch() override { return 8; }
    int GetAlphaPitch() override { return 0; }
    bool HasColor() override { return true; }
    bool HasAlpha() override { return false; }

private:
    std::uint8_t m_pixels[16] = {};
};

TEST_F(ImageTest, EncodersNeedThirtyTwoBitSurfaces)
{
    ISurface* shallow = new CShallowSurface;
    // An encoder that stepped four bytes a pixel here would mix neighbours and padding, so the
    // depth is refused with an empty result.
    EXPECT_TRUE(cgtool::WriteQNT(shallow).empty());
    EXPECT_TRUE(cgtool::WriteJPEG(shallow).empty());
    shallow->Release();
}

} // namespace

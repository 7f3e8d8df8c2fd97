#include "foundation/common/InterfaceIds.h"
#include "images/decodecg/DecodeScratch.h"
#include "images/encodecg/EncodeCG.h"
#include "tests/images/ImageFixture.h"
#include "tests/support/PeakAllocation.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

namespace {

using imagetest::Bytes;
using imagetest::ImageTest;

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A buffer that ends with the TGA footer text at 18 bytes before its end.
Bytes WithFooter(const std::string& signature, std::size_t before = 8)
{
    Bytes b(before, 0x11);
    b.insert(b.end(), signature.begin(), signature.end());
    b.resize(before + 18, 0);
    return b;
}

TEST_F(ImageTest, KindsAreToldFromTheFirstBytes)
{
    const Bytes jfif{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1};
    Bytes exif = jfif;
    exif[3] = 0xE1;
    Bytes tgaWithoutFooter = WithFooter("TRUEVISION-XFILE.");
    tgaWithoutFooter.pop_back();
    tgaWithoutFooter.push_back('x');
    const struct {
        const char* what;
        Bytes bytes;
        int kind;
    } cases[] = {
        {"two bytes", Text("BM"), cgformat::kUnknown},
        {"PM", Text("PM\x01"), cgformat::kPM},
        {"BM", Text("BM\x01"), cgformat::kBMP},
        {"QNT with any fourth byte", Text("QNT\x7F"), cgformat::kQNT},
        {"QNT alone", Text("QNT"), cgformat::kQNT},
        {"AJP", Text("AJP\x00"), cgformat::kAJP},
        {"JFIF", jfif, cgformat::kJPEG},
        {"Exif first", exif, cgformat::kUnknown},
        {"JFIF of 10 bytes", Bytes(jfif.begin(), jfif.begin() + 10), cgformat::kUnknown},
        {"PNG", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, cgformat::kPNG},
        {"TGA footer", WithFooter("TRUEVISION-XFILE."), cgformat::kTGA},
        {"TARGA text", WithFooter("TRUEVISION-TARGA"), cgformat::kTGA},
        {"footer only", WithFooter("TRUEVISION-XFILE.", 0), cgformat::kTGA},
        {"no zero at the end", tgaWithoutFooter, cgformat::kUnknown},
        {"other text", WithFooter("TRUEVISION-XFILE"), cgformat::kUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.bytes), c.kind) << c.what;
    EXPECT_EQ(m_decoder->GetFormat(nullptr, 10), cgformat::kUnknown);
}

TEST_F(ImageTest, AFileOfNoDecodedKindGivesNothing)
{
    for (const Bytes& bytes : {Text("B"), Text("PM\x01\x02\x03"), Bytes(64, 0)})
        EXPECT_EQ(Decode(bytes), nullptr);
    EXPECT_EQ(m_decoder->Decode(nullptr, 4), nullptr);
}

TEST_F(ImageTest, SizesComeFromHeadersAlone)
{
    ISurface* picture = imagetest::Pattern(33, 17);
    const Bytes png = cgtool::WritePNG(picture, 6, 8);
    const Bytes qnt = cgtool::WriteQNT(picture);
    const Bytes bmp = cgtool::WriteBMP(picture, 24);
    const Bytes tga = cgtool::WriteTGA(picture, {});
    const Bytes ajp = cgtool::WriteAJP(picture);
    const Bytes jpeg = cgtool::WriteJPEG(picture);
    picture->Release();
    const struct {
        const char* what;
        Bytes bytes;
        bool found;
    } cases[] = {
        {"PNG head", Bytes(png.begin(), png.begin() + 24), true},
        {"QNT head", Bytes(qnt.begin(), qnt.begin() + 44), true},
        {"BMP head", Bytes(bmp.begin(), bmp.begin() + 54), true},
        {"AJP head", Bytes(ajp.begin(), ajp.begin() + 20), true},
        {"TGA", tga, true},
        {"JPEG", jpeg, false},
        {"BMP of 40 bytes", Bytes(bmp.begin(), bmp.begin() + 40), false},
    };
    for (const auto& c : cases) {
        int width = -1;
        int height = -1;
        EXPECT_EQ(m_decoder->GetImageSize(c.bytes.data(), int(c.bytes.size()), &width, &height), c.found) << c.what;
        EXPECT_EQ(width, c.found ? 33 : 0) << c.what;
        EXPECT_EQ(height, c.found ? 17 : 0) << c.what;
    }
}

TEST_F(ImageTest, OnlyAQNTCarriesAnOffset)
{
    ISurface* picture = imagetest::Pattern(4, 4);
    Bytes qnt = cgtool::WriteQNT(picture);
    const std::int32_t x = -12;
    const std::int32_t y = 34;
    std::memcpy(qnt.data() + 12, &x, 4);
    std::memcpy(qnt.data() + 16, &y, 4);
    ICGSurface* image = Decode(qnt);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetOffsetX(), -12);
    EXPECT_EQ(image->GetOffsetY(), 34);
    EXPECT_EQ(image->GetInfo(7), 0);
    image->Release();
    ICGSurface* png = Decode(cgtool::WritePNG(picture, 6, 8));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->GetOffsetX(), 0);
    EXPECT_EQ(png->GetOffsetY(), 0);
    png->Release();
    picture->Release();
}

TEST_F(ImageTest, EncodersAreMadeByTheirIdentifiersOnly)
{
    IEncodeCG* qnt = CreateCGEncoder(CLSID_EncodeQNT);
    IEncodeCG* jpeg = CreateCGEncoder(CLSID_EncodeJPEG);
    EXPECT_NE(qnt, nullptr);
    EXPECT_NE(jpeg, nullptr);
    EXPECT_EQ(CreateCGEncoder(IID_IDecodeCG), nullptr);
    qnt->Release();
    jpeg->Release();
}

} // namespace

namespace {

void Put32At(imagetest::Bytes& b, std::size_t at, std::uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

void PutBE32At(imagetest::Bytes& b, std::size_t at, std::uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (24 - 8 * i));
}

// A file of each kind made of the picture, its header then claiming the
// size (the PNG's header with its checksum made anew, so that the decoder
// reads the claim).
std::vector<std::pair<std::string, Bytes>> Claiming(ISurface* picture, std::uint32_t width, std::uint32_t height)
{
    Bytes qnt = cgtool::WriteQNT(picture);
    Put32At(qnt, 20, width);
    Put32At(qnt, 24, height);
    Bytes bmp = cgtool::WriteBMP(picture, 24);
    Put32At(bmp, 18, width);
    Put32At(bmp, 22, height);
    Bytes tga = cgtool::WriteTGA(picture, {});
    tga[12] = std::uint8_t(width);
    tga[13] = std::uint8_t(width >> 8);
    tga[14] = std::uint8_t(height);
    tga[15] = std::uint8_t(height >> 8);
    Bytes png = cgtool::WritePNG(picture, 6, 8);
    PutBE32At(png, 16, width);
    PutBE32At(png, 20, height);
    PutBE32At(png, 29, std::uint32_t(crc32(0, png.data() + 12, 17)));
    return {{"QNT", qnt}, {"BMP", bmp}, {"TGA", tga}, {"PNG", png}};
}

TEST_F(ImageTest, PicturesBeyondTheSurfaceLimitsFailBeforeAnythingIsAllocated)
{
    ISurface* picture = imagetest::Pattern(2, 2);
    // A side above 16384, or more than 64M pixels in all.
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{16385, 2}, {2, 16385}, {8193, 8193}, {16384, 4097}};
    for (const auto& [width, height] : sizes) {
        for (const auto& claim : Claiming(picture, width, height)) {
            const std::int64_t peak =
                testsupport::PeakAllocationGrowth([&] { EXPECT_EQ(Decode(claim.second), nullptr) << claim.first; });
            EXPECT_LT(peak, std::int64_t(16) << 20) << claim.first << " " << width << " x " << height;
        }
    }
    // An AJP whose mask claims far more than its stream can expand to.
    Bytes hugeMask = cgtool::WriteAJP(picture, false, true);
    Put32At(hugeMask, 36, 1u << 30);
    EXPECT_EQ(Decode(hugeMask), nullptr);

    // 16384 itself is allowed: a real row of that width, whose planes fill it.
    ISurface* row = imagetest::Pattern(16384, 1, false, true);
    const Bytes edge = cgtool::WriteQNT(row);
    row->Release();
    ICGSurface* image = Decode(edge);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 16384);
    image->Release();
    picture->Release();
}

} // namespace

namespace {

// The decoder keeps the memory its decoders work in from one picture to
// the next: each picture decoded right after a larger one, of every kind
// that works in it, has the pixels of a decoder fresh for it. A stream
// that fills less than its planes leaves them zero, not the last
// picture's bytes.
TEST_F(ImageTest, APictureDecodedAfterALargerOneShowsNothingOfIt)
{
    ISurface* large = imagetest::Pattern(301, 203, true, true, 9);
    ISurface* small = imagetest::Pattern(37, 23, true, true, 4);
    ISurface* alphaOnly = imagetest::Pattern(37, 23, false, true, 5);
    const Bytes before = cgtool::WriteQNT(large);
    // A 37 x 23 file that claims 41 x 29: its streams fill part of the planes.
    Bytes partly = cgtool::WriteQNT(small);
    Put32At(partly, 20, 41);
    Put32At(partly, 24, 29);
    Bytes mask(37 * 23);
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = std::uint8_t(i * 11);
    ISurface* narrower = imagetest::Pattern(30, 23);
    const std::pair<const char*, Bytes> files[] = {
        {"a QNT", cgtool::WriteQNT(small)},
        {"a QNT of alpha only", cgtool::WriteQNT(alphaOnly)},
        {"a QNT filling part of its planes", partly},
        {"an AJP with its mask", cgtool::WriteAJP(small)},
        {"an AJP whose JPEG is narrower", cgtool::WriteAJPParts(37, 23, cgtool::WriteJPEG(narrower), mask)},
        {"an AJP of a mask alone", cgtool::WriteAJP(small, false, true)},
        {"a grey PNG", cgtool::WritePNG(alphaOnly, 0, 8)},
        {"a palette PNG", cgtool::WritePNG(alphaOnly, 3, 8)},
    };
    ISurfaceFactory* factory = GetSurfaceFactory();
    auto* fresh = new decodecg::CDecodeCG(factory);
    factory->Release();
    for (const auto& [what, file] : files) {
        ICGSurface* last = Decode(before);
        ASSERT_NE(last, nullptr);
        last->Release();
        ICGSurface* image = Decode(file);
        ICGSurface* alone = fresh->Decode(file.data(), int(file.size()));
        ASSERT_NE(alone, nullptr) << what;
        EXPECT_EQ(imagetest::FirstDifference(alone, image), "") << what;
        if (image) {
            EXPECT_EQ(image->HasColor(), alone->HasColor()) << what;
            EXPECT_EQ(image->HasAlpha(), alone->HasAlpha()) << what;
            image->Release();
        }
        alone->Release();
        // And again, the fresh decoder's memory now also holding the last.
        image = Decode(file);
        EXPECT_EQ(imagetest::FirstDifference(alone = fresh->Decode(file.data(), int(file.size())), image), "") << what;
        if (image)
            image->Release();
        if (alone)
            alone->Release();
    }
    fresh->Release();
    narrower->Release();
    alphaOnly->Release();
    small->Release();
    large->Release();
}

// One block is lent at a time and kept for the next picture; a picture
// decoded meanwhile, or one past the bound, gets a block of its own.
TEST(DecodeScratch, LendsTheBlockItKeepsToOnePictureAtATime)
{
    using decodecg::CDecodeScratch;
    CDecodeScratch scratch;
    std::uint8_t* kept = nullptr;
    {
        const CDecodeScratch::CLease first = scratch.Borrow(1000);
        kept = first.Data();
        ASSERT_NE(kept, nullptr);
        const CDecodeScratch::CLease meanwhile = scratch.Borrow(10);
        ASSERT_NE(meanwhile.Data(), nullptr);
        EXPECT_NE(meanwhile.Data(), kept);
    }
    EXPECT_EQ(scratch.GetKeptSize(), 1000u);
    EXPECT_EQ(scratch.Borrow(600).Data(), kept);
    {
        const CDecodeScratch::CLease beyond = scratch.Borrow(CDecodeScratch::kMaxKept + 1);
        EXPECT_NE(beyond.Data(), kept);
    }
    EXPECT_EQ(scratch.GetKeptSize(), 1000u);
    EXPECT_EQ(scratch.Borrow(1000).Data(), kept);
    // A larger picture within the bound: the block grows for it and stays.
    CDecodeScratch::CLease grown = scratch.Borrow(5000);
    EXPECT_EQ(scratch.GetKeptSize(), 5000u);
    CDecodeScratch::CLease moved = std::move(grown);
    EXPECT_EQ(grown.Data(), nullptr);
    EXPECT_NE(scratch.Borrow(10).Data(), moved.Data());
}

} // namespace

#include "foundation/common/InterfaceIds.h"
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

/*
 * Encodes a generated pattern into a movie, writes it to a temporary folder and decodes it twice,
 * each time with a fresh decoder. The encoder reports which prediction cases it used, and the
 * tests on that report show that the clip really exercises them. The first pass keeps its planes,
 * and the second must reproduce them exactly; both are also measured against the source pictures.
 */
#include "tests/images/apeg/ApegFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string WriteMovie(const testsupport::CTempFolder& folder, const std::string& name,
                       const apegtool::SApegFile& file)
{
    const std::vector<std::uint8_t> bytes = apegtool::WriteApegFile(file);
    // Building the string from iterators keeps zero bytes, where a C string would end at the first
    // one.
    folder.WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
    return folder.EnginePath(name);
}

// A clip of I, P and B pictures whose vectors are forced through every
// half-pel case of both directions decodes close to its source, and the
// same way every time.
TEST(ApegClip, EveryPredictionCaseDecodesCloseToTheSource)
{
    constexpr int kWidth = 72, kHeight = 40, kCount = 40;
    apegtool::SClipSettings settings;
    settings.keyInterval = 12;
    settings.encoder.quantiserScale = 4;
    settings.encoder.forceVectors = true;
    apegtool::SCaseUse cases;
    const apegtool::SApegFile file = apegtest::EncodePattern(kWidth, kHeight, kCount, settings, &cases);
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(cases.lumaSingle[c]) << c;
        EXPECT_TRUE(cases.chromaSingle[c]) << c;
    }
    // The sixteen cases pair the four half-pel positions of one direction with the four of the
    // other.
    for (int c = 0; c < 16; ++c) {
        EXPECT_TRUE(cases.lumaBidirectional[c]) << c;
        EXPECT_TRUE(cases.chromaBidirectional[c]) << c;
    }
    int types[3] = {};
    for (const auto& chunk : file.pictures)
        ++types[chunk.type == 'I' ? 0 : chunk.type == 'P' ? 1 : 2];
    EXPECT_GT(types[0], 1);
    EXPECT_GT(types[1], 1);
    EXPECT_GT(types[2], 1);

    testsupport::CTempFolder folder;
    const std::string path = WriteMovie(folder, "clip.apg", file);
    std::map<std::uint32_t, apegtool::SPlanes8> first;
    for (int pass = 0; pass < 2; ++pass) {
        apeg::CApegDecoder decoder;
        ASSERT_TRUE(decoder.Open(path));
        const auto pictures = apegtest::DecodeAll(decoder);
        // The map is keyed by time, so two pictures with the same time would also make this count
        // too small.
        ASSERT_EQ(pictures.size(), std::size_t{kCount});
        int index = 0;
        for (const auto& [time, planes] : pictures) {
            // The map yields display order, whatever the decoding order was. The division drops
            // the fraction: pictures 1, 2 and 3 are at 33, 66 and 100 ms.
            EXPECT_EQ(time, static_cast<std::uint32_t>(index * 1000 / 30));
            const apegtool::SPlanes8 source =
                apegtool::ToPlanes8(apegtest::PatternPicture(kWidth, kHeight, index), kWidth, kHeight);
            // 32 dB allows a mean squared error of about 41, or roughly 6.4 levels per sample.
            EXPECT_GE(apegtest::Psnr(planes.y, source.y), 32.0) << "picture " << index;
            EXPECT_GE(apegtest::Psnr(planes.cb, source.cb), 32.0) << "picture " << index;
            EXPECT_GE(apegtest::Psnr(planes.cr, source.cr), 32.0) << "picture " << index;
            ++index;
        }
        if (pass == 0)
            first = pictures;
        else
            for (const auto& [time, planes] : pictures)
                EXPECT_TRUE(planes.y == first[time].y && planes.cb == first[time].cb && planes.cr == first[time].cr);
    }
}

} // namespace

// The vector transform and motion kernels against the scalar ones, sample
// for sample: on extreme values, on the blocks a decoder makes, and on whole
// decoded clips.
#include "images/apeg/BlockTransform.h"
#include "images/apeg/DecodeKernels.h"
#include "tests/images/apeg/ApegFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

// Samples that stress the 16-bit averages: both ends of the range, values
// around zero and odd/even neighbours, mixed with any others.
std::int16_t StressSample(std::mt19937& random)
{
    static const std::int16_t kEdges[] = {-32768, -32767, -32766, -3, -2, -1, 0, 1, 2, 3, 32765, 32766, 32767};
    const std::uint32_t pick = random();
    if (pick % 3 == 0)
        return kEdges[(pick >> 8) % std::size(kEdges)];
    return static_cast<std::int16_t>(pick >> 16);
}

// Samples as pictures hold them, where the kernels take unsigned sums: in
// [0, 16384), its ends often, and now and then one just outside it.
std::int16_t PictureSample(std::mt19937& random)
{
    static const std::int16_t kEdges[] = {0, 1, 2, 3, 16381, 16382, 16383};
    const std::uint32_t pick = random();
    if (pick % 500 == 0) {
        static const std::int16_t kOutside[] = {-1, 16384, 32767};
        return kOutside[(pick >> 10) % std::size(kOutside)];
    }
    if (pick % 3 == 0)
        return kEdges[(pick >> 8) % std::size(kEdges)];
    return static_cast<std::int16_t>((pick >> 16) % 16384);
}

TEST(ApegKernels, VectorMotionKernelsMatchTheScalarOnesForEverySampleValue)
{
    const apeg::SMotionKernels& scalar = apeg::ScalarMotionKernels();
    // The baseline build of the lanes everywhere, and the AVX2 one where
    // this processor has it.
    std::vector<const apeg::SMotionKernels*> vectors = {&apeg::VectorMotionKernels()};
    if (const apeg::SMotionKernels* avx2 = apeg::Avx2MotionKernels())
        vectors.push_back(avx2);
    constexpr int kStride = 24;  // a 17 x 17 source with room to spare
    std::mt19937 random(89);
    std::array<std::int16_t, kStride * 17> forward, backward;
    std::array<std::int16_t, 256> residual;
    std::array<std::int16_t, kStride * 16> byScalar, byVector;
    auto fill = [&](auto& samples, std::int16_t (*sample)(std::mt19937&)) {
        for (std::int16_t& s : samples)
            s = sample(random);
    };
    struct SCase {
        int size;
        apeg::SingleKernel scalar, vector;
        apeg::BidirectionalKernel scalar2, vector2;
    };
    std::vector<SCase> cases;
    for (const apeg::SMotionKernels* vector : vectors) {
        for (int c = 0; c < 4; ++c) {
            cases.push_back({16, scalar.lumaSingle[c], vector->lumaSingle[c], nullptr, nullptr});
            cases.push_back({8, scalar.chromaSingle[c], vector->chromaSingle[c], nullptr, nullptr});
        }
        for (int c = 0; c < 16; ++c) {
            cases.push_back({16, nullptr, nullptr, scalar.lumaBidirectional[c], vector->lumaBidirectional[c]});
            cases.push_back({8, nullptr, nullptr, scalar.chromaBidirectional[c], vector->chromaBidirectional[c]});
        }
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const SCase& c = cases[k];
        for (int round = 0; round < 80; ++round) {
            const auto reference = round % 2 ? PictureSample : StressSample;
            fill(forward, reference);
            fill(backward, reference);
            fill(residual, StressSample);
            fill(byScalar, StressSample);
            byVector = byScalar;
            const apeg::SSource f{forward.data(), kStride}, b{backward.data(), kStride};
            if (c.scalar) {
                c.scalar(byScalar.data(), kStride, residual.data(), f);
                c.vector(byVector.data(), kStride, residual.data(), f);
            } else {
                c.scalar2(byScalar.data(), kStride, residual.data(), f, b);
                c.vector2(byVector.data(), kStride, residual.data(), f, b);
            }
            for (int j = 0; j < 16; ++j)
                for (int i = 0; i < 16; ++i)
                    ASSERT_EQ(byVector[j * kStride + i], byScalar[j * kStride + i])
                        << "kernel " << k << " (" << c.size << ") at " << i << ", " << j;
        }
    }
}

TEST(ApegKernels, VectorTransformMatchesTheScalarOneUpToAndPastItsLaneLimit)
{
    std::mt19937 random(720);
    auto uniform = [&](std::int32_t limit) {
        return static_cast<std::int32_t>(random() % (2u * static_cast<std::uint32_t>(limit) + 1)) - limit;
    };
    // Blocks as the decoder makes them (a few coefficients of at most
    // 2048 x 62), dense ones at that bound, dense ones just inside the
    // lanes' limit (the rows then leave it), lone values past it, and the
    // sparse shapes that take shortcuts: only the first row or column set.
    std::vector<std::array<std::int32_t, 64>> blocks;
    for (int n = 0; n < 300; ++n) {
        std::array<std::int32_t, 64> block{};
        const int kind = n % 6;
        if (kind >= 4) {
            for (int i = 0; i < 8; ++i)
                block[kind == 4 ? i : 8 * i] = uniform(2048 * 62);
            blocks.push_back(block);
            continue;
        }
        const int count = kind == 0 ? 1 + static_cast<int>(random() % 6) : 64;
        for (int i = 0; i < count; ++i) {
            const int at = kind == 0 ? static_cast<int>(random() % 64) : i;
            block[at] = kind == 0 || kind == 1 ? uniform(2048 * 62) : kind == 2 ? uniform((1 << 20) - 1) : 0;
        }
        if (kind == 3)
            block[random() % 64] = (random() & 1 ? 1 : -1) * ((1 << 20) + static_cast<std::int32_t>(random() % 4096));
        blocks.push_back(block);
    }
    // The products' worst case: z11 - z13 at four times the limit.
    std::array<std::int32_t, 64> worst{};
    for (int i = 0; i < 64; ++i)
        worst[i] = (i % 8 == 1 || i % 8 == 7 || i / 8 == 1 || i / 8 == 7) ? (1 << 20) - 1 : -(1 << 20);
    blocks.push_back(worst);
    // The baseline build of the lanes everywhere, and the AVX2 one where
    // this processor has it.
    std::vector<apeg::TransformFunction> vectors = {apeg::InverseTransformVector};
    if (apeg::TransformFunction avx2 = apeg::Avx2InverseTransform())
        vectors.push_back(avx2);
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        std::array<std::int32_t, 64> a = blocks[n];
        std::int16_t byScalar[64], byVector[64];
        apeg::InverseTransformScalar(a.data(), byScalar);
        for (std::size_t v = 0; v < vectors.size(); ++v) {
            std::array<std::int32_t, 64> b = blocks[n];
            vectors[v](b.data(), byVector);
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(byVector[i], byScalar[i]) << "transform " << v << " block " << n << " sample " << i;
        }
    }
}

// Every picture of a clip that uses every prediction case, decoded with each
// kernel set, holds the same 16-bit samples.
TEST(ApegKernels, WholeClipsDecodeToTheSameSamplesWithEitherKernelSet)
{
    constexpr int kWidth = 72, kHeight = 40, kCount = 30;
    apegtool::SClipSettings settings;
    settings.keyInterval = 12;
    settings.encoder.quantiserScale = 2;
    settings.encoder.forceVectors = true;
    const std::vector<std::uint8_t> bytes =
        apegtool::WriteApegFile(apegtest::EncodePattern(kWidth, kHeight, kCount, settings));
    testsupport::CTempFolder folder;
    folder.WriteHostFile("clip.apg", std::string(bytes.begin(), bytes.end()));
    apeg::CApegDecoder scalar, vector;
    ASSERT_TRUE(scalar.Open(folder.EnginePath("clip.apg")));
    ASSERT_TRUE(vector.Open(folder.EnginePath("clip.apg")));
    scalar.GetPictureDecoder().SetKernels(apeg::ScalarDecodeKernels());
    // A pool of four frames per decoder, reused once they are no reference.
    std::array<apeg::SApegFrame, 4> scalarFrames, vectorFrames;
    auto next = [](std::array<apeg::SApegFrame, 4>& frames) {
        for (apeg::SApegFrame& f : frames)
            if (!f.reference) {
                f.Allocate(kWidth, kHeight);
                return &f;
            }
        return static_cast<apeg::SApegFrame*>(nullptr);
    };
    int pictures = 0;
    for (;; ++pictures) {
        apeg::SApegFrame* a = next(scalarFrames);
        apeg::SApegFrame* b = next(vectorFrames);
        ASSERT_TRUE(a && b);
        std::uint32_t timeA = 0, timeB = 0;
        const bool readA = scalar.ReadPicture(*a, timeA), readB = vector.ReadPicture(*b, timeB);
        ASSERT_EQ(readA, readB);
        if (!readA)
            break;
        ASSERT_EQ(timeA, timeB);
        ASSERT_TRUE(a->y == b->y && a->cb == b->cb && a->cr == b->cr) << "picture " << pictures;
    }
    EXPECT_EQ(pictures, kCount);
    scalar.GetPictureDecoder().ForgetReferences();
    vector.GetPictureDecoder().ForgetReferences();
}

} // namespace

#include "images/apeg/BlockTransform.h"
#include "images/apeg/MacroBlockDecoder.h"
#include "images/apeg/MotionCompensation.h"
#include "images/apeg/PictureDecoder.h"
#include "tools/apeg/BitWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Bits written as strings of 0 and 1, the way the code tables give them.
std::vector<std::uint8_t> Bits(std::initializer_list<std::string> parts)
{
    apegtool::CBitWriter out;
    for (const std::string& part : parts)
        for (char c : part)
            out.Write(c == '1' ? 1 : 0, 1);
    return out.Finish();
}

// A payload: the 32-bit time stamp, then the bits.
std::vector<std::uint8_t> Payload(std::uint32_t time, std::initializer_list<std::string> parts)
{
    std::vector<std::uint8_t> payload = {std::uint8_t(time), std::uint8_t(time >> 8), std::uint8_t(time >> 16),
                                         std::uint8_t(time >> 24)};
    for (std::uint8_t b : Bits(parts))
        payload.push_back(b);
    return payload;
}

apeg::SApegHeader Header(int width, int height)
{
    apeg::SApegHeader header;
    header.version = 5;
    header.width = static_cast<std::uint16_t>(width);
    header.height = static_cast<std::uint16_t>(height);
    std::memset(header.intraMatrix, 16, 64);
    std::memset(header.nonIntraMatrix, 16, 64);
    return header;
}

// A luma or chroma block with DC size 0 and no AC coefficient.
const std::string kFlatLuma = "100" "00";
const std::string kFlatChroma = "00" "00";

TEST(ApegPicture, IntraBlockOfPredictorDcIsMidGrey)
{
    // DC 128 x 8 = 1024 is even and becomes 1025; 1025 x 32 / 256 = 128.
    const apeg::SApegHeader header = Header(16, 16);
    apeg::CPictureDecoder decoder(&header);
    decoder.Reset();
    apeg::SApegFrame frame;
    frame.Allocate(16, 16);
    const auto payload = Payload(1234, {"0", kFlatLuma, kFlatLuma, kFlatLuma, kFlatLuma, kFlatChroma, kFlatChroma});
    std::uint32_t time = 0;
    ASSERT_TRUE(decoder.DecodeIPicture(frame, time, payload.data(), payload.size()));
    EXPECT_EQ(time, 1234u);
    for (std::int16_t s : frame.y)
        ASSERT_EQ(s, 128);
    for (std::int16_t s : frame.cb)
        ASSERT_EQ(s, 128);
    EXPECT_TRUE(frame.reference);
    EXPECT_EQ(decoder.GetBackwardReference(), &frame);
}

TEST(ApegPicture, DequantisedValuesAreClampedAndMadeOdd)
{
    struct SCase {
        int in, out;
    } const cases[] = {// -2048 is inside the range and even, so it too moves away from zero.
                       {0, -1}, {1024, 1025}, {-2, -3}, {3, 3}, {-1, -1}, {2046, 2047}, {2048, 2047}, {4000, 2047},
                       {-3000, -2048}, {-2049, -2048}, {-2048, -2049}};
    for (const SCase& c : cases)
        EXPECT_EQ(apeg::ClampAndMakeOdd(c.in), c.out) << c.in;
}

TEST(ApegPicture, TransformRoundsTheColumnPassDownAndTheRowPassTowardZero)
{
    // One odd coefficient next to a DC of 127 makes z11 - z13 = -1, whose
    // scaled product -362 rounds to -1 in the column pass (floor) and to 0
    // in the row pass (truncation); with 127 on the rounding edge, the
    // outputs show which rule ran.
    std::int32_t column[64] = {};
    column[0] = 127;
    column[40] = 1;
    std::int16_t samples[64];
    apeg::InverseTransform(column, samples, false);
    const int byRow[8] = {1, 0, 0, 1, 0, 0, 1, 0};
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(samples[i], byRow[i / 8]) << i;

    std::int32_t row[64] = {};
    row[0] = 127;
    row[5] = 1;
    apeg::InverseTransform(row, samples, false);
    const int byColumn[8] = {1, 0, 1, 1, 0, 0, 1, 0};
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(samples[i], byColumn[i % 8]) << i;

    // Only a DC: divided by 256 toward zero, not rounded.
    std::int32_t dc[64] = {-32800 - 255};
    apeg::InverseTransform(dc, samples, true);
    EXPECT_EQ(samples[63], -129);
}

class MacroBlockFields : public testing::Test {
protected:
    apeg::SApegHeader m_header = Header(16, 16);
    apeg::CMacroBlockDecoder m_decoder{&m_header};

    bool Read(const std::vector<std::uint8_t>& bits, apeg::EPictureType type, apeg::CBitReader** reader = nullptr)
    {
        m_bits = bits;
        m_reader = std::make_unique<apeg::CBitReader>(m_bits.data(), m_bits.size());
        if (reader)
            *reader = m_reader.get();
        return m_decoder.Read(*m_reader, type, m_ranges);
    }
    bool ReadMore(apeg::EPictureType type) { return m_decoder.Read(*m_reader, type, m_ranges); }

    apeg::SMotionRanges m_ranges;
    std::vector<std::uint8_t> m_bits;
    std::unique_ptr<apeg::CBitReader> m_reader;
};

TEST_F(MacroBlockFields, SkipCountsFromTheirCodes)
{
    struct SCase {
        std::string code;
        int count;
    } const cases[] = {{"0", 0},           {"100", 1},         {"11110111", 12},          {"1111101000", 15},
                       {"1111111011", 34}, {"11111111" "0", 35}, {"11111111" "11111111" "101", 72}};
    for (const SCase& c : cases) {
        m_decoder.ResetPicture();
        // Forward only, both vector components unchanged, then the skip code.
        ASSERT_TRUE(Read(Bits({"001", "0", "0", c.code}), apeg::EPictureType::Predicted)) << c.code;
        EXPECT_EQ(m_decoder.GetSkipCount(), c.count) << c.code;
    }
}

TEST_F(MacroBlockFields, VectorsWrapWithinTheirRange)
{
    m_decoder.ResetPicture();
    // Range 0: +15 (code of 15, positive), then +2 from 15 gives 17, which
    // wraps to 17 - 32 = -15.
    ASSERT_TRUE(Read(Bits({"001", "111111110", "0", "0", "0", "001", "110", "0", "0", "0"}), apeg::EPictureType::Predicted));
    EXPECT_EQ(m_decoder.GetVectors()[0], 15);
    ASSERT_TRUE(ReadMore(apeg::EPictureType::Predicted));
    EXPECT_EQ(m_decoder.GetVectors()[0], -15);

    // Range 2: magnitude 3, sign negative, extra bits 01: -((3 - 1) * 4 + 1 + 1) = -10.
    m_ranges.forwardRange = 2;
    m_decoder.ResetPicture();
    ASSERT_TRUE(Read(Bits({"001", "1110", "1", "01", "0", "0"}), apeg::EPictureType::Predicted));
    EXPECT_EQ(m_decoder.GetVectors()[0], -10);
}

TEST_F(MacroBlockFields, PatternOfAllOnesCodesEverySixBlocks)
{
    for (const std::string pattern : {"11111111", "110011"}) {
        m_decoder.ResetPicture();
        // Pattern with quantiser 31; each block: (0, 1) positive and its end.
        // (2 + 1) x 31 x 16 / 16 = 93, odd; 93 x 32 / 256 = 11.
        const std::string block = "0" "0" "00";
        ASSERT_TRUE(Read(Bits({"00010", pattern, "11111", "0", block, block, block, block, block, block}),
                         apeg::EPictureType::Predicted));
        apeg::SApegFrame frame;
        frame.Allocate(16, 16);
        m_decoder.Store(frame, 0, 0);
        for (std::int16_t s : frame.y)
            ASSERT_EQ(s, 11) << pattern;
        for (std::int16_t s : frame.cr)
            ASSERT_EQ(s, 11) << pattern;
    }
}

TEST_F(MacroBlockFields, CoefficientPastTheBlockFailsThePicture)
{
    m_decoder.ResetPicture();
    // Escape, run 63 at position 1: 64 is past the block.
    EXPECT_FALSE(Read(Bits({"0", "100", "110110", "111111", "00000001", "00"}), apeg::EPictureType::Intra));
}

// A plane filled by a function of (x, y).
template <class F>
void Fill(std::vector<std::int16_t>& plane, int width, F f)
{
    for (std::size_t i = 0; i < plane.size(); ++i)
        plane[i] = static_cast<std::int16_t>(f(static_cast<int>(i % width), static_cast<int>(i / width)));
}

TEST(ApegMotion, HalfPelOffsetsAndTruncatingAverages)
{
    apeg::SApegFrame reference, frame;
    reference.Allocate(32, 32);
    frame.Allocate(32, 32);
    Fill(reference.y, 32, [](int x, int y) { return 10 * x + 1000 * y; });
    Fill(reference.cb, 16, [](int x, int) { return 3 * x; });
    Fill(reference.cr, 16, [](int x, int) { return -x; });
    // Vector -3: luma offset -2 and a half pixel; chroma -3 / 2 = -1,
    // offset -1 and a half pixel.
    apeg::PredictSingle(frame, reference, 16, 16, -3, 0);
    // Luma (18, 16): (R(16) + R(17) + 1) / 2 with R(x) = 10x + 16000.
    EXPECT_EQ(frame.y[16 * 32 + 18], (160 + 170 + 1) / 2 + 16000);
    // Chroma (9, 8): (R(8) + R(9) + 1) / 2.
    EXPECT_EQ(frame.cb[8 * 16 + 9], (24 + 27 + 1) / 2);
    // Negative samples average toward zero: (-8 + -9 + 1) / 2 = -8.
    EXPECT_EQ(frame.cr[8 * 16 + 9], -8);

    // Vector -1 reads R(x - 1) and R(x) of a negative plane: (-3 + -2 + 1) / 2 = -2.
    Fill(reference.y, 32, [](int x, int) { return x == 15 ? -3 : x == 16 ? -2 : 0; });
    std::fill(frame.y.begin(), frame.y.end(), 0);
    apeg::PredictSingle(frame, reference, 16, 0, -1, 0);
    EXPECT_EQ(frame.y[16], -2);

    // Both directions full-pel: the residual gains (Rf + Rb + 1) / 2.
    apeg::SApegFrame backward;
    backward.Allocate(32, 32);
    Fill(reference.y, 32, [](int, int) { return 7; });
    Fill(backward.y, 32, [](int, int) { return 10; });
    std::fill(frame.y.begin(), frame.y.end(), 5);
    apeg::PredictBidirectional(frame, 0, 0, reference, 0, 0, backward, 0, 0);
    EXPECT_EQ(frame.y[0], 5 + 9);

    // Half in x and y: (a + b + c + d + 2) / 4.
    Fill(reference.y, 32, [](int x, int y) { return x + 4 * y; });
    std::fill(frame.y.begin(), frame.y.end(), 0);
    apeg::PredictSingle(frame, reference, 0, 0, 1, 1);
    EXPECT_EQ(frame.y[0], (0 + 1 + 4 + 5 + 2) / 4);
}

TEST(ApegMotion, VectorsOutsideTheReferenceReadItsNearestEdge)
{
    apeg::SApegFrame reference, frame;
    reference.Allocate(32, 16);
    frame.Allocate(32, 16);
    Fill(reference.y, 32, [](int x, int y) { return x + 100 * y; });
    // 40 pixels to the left and up: every read is clamped to column 0, row 0.
    apeg::PredictSingle(frame, reference, 0, 0, -80, -80);
    EXPECT_EQ(frame.y[0], 0);
    EXPECT_EQ(frame.y[15 * 32 + 15], 0);
    // Right and down past the edge, with half pixels: the last column and row.
    std::fill(frame.y.begin(), frame.y.end(), 0);
    apeg::PredictSingle(frame, reference, 16, 0, 33, 33);
    EXPECT_EQ(frame.y[15 * 32 + 31], 31 + 1500);
}

TEST(ApegPicture, PredictedPicturesNeedAReference)
{
    const apeg::SApegHeader header = Header(16, 16);
    apeg::CPictureDecoder decoder(&header);
    decoder.Reset();
    apeg::SApegFrame frame;
    frame.Allocate(16, 16);
    const auto payload = Payload(99, {"00000000", "1", "0", "0", "0"});
    std::uint32_t time = 0;
    EXPECT_FALSE(decoder.DecodePPicture(frame, time, payload.data(), payload.size()));
    EXPECT_FALSE(decoder.DecodeBPicture(frame, time, payload.data(), payload.size()));
    EXPECT_EQ(time, 0u);

    // With only one reference, a B macroblock predicting forward fails;
    // one predicting backward works.
    apeg::SApegFrame intra;
    intra.Allocate(16, 16);
    const auto i = Payload(0, {"0", kFlatLuma, kFlatLuma, kFlatLuma, kFlatLuma, kFlatChroma, kFlatChroma});
    ASSERT_TRUE(decoder.DecodeIPicture(intra, time, i.data(), i.size()));
    const auto forward = Payload(40, {"0000", "0000", "1101", "0", "0", "0"});
    EXPECT_FALSE(decoder.DecodeBPicture(frame, time, forward.data(), forward.size()));
    const auto backward = Payload(40, {"0000", "0000", "101", "0", "0", "0"});
    EXPECT_TRUE(decoder.DecodeBPicture(frame, time, backward.data(), backward.size()));
    EXPECT_EQ(frame.y[0], 128);
    EXPECT_TRUE(frame.displayable);
    EXPECT_FALSE(frame.reference);

    // A frame sized for another movie is refused.
    apeg::SApegFrame other;
    other.Allocate(32, 16);
    EXPECT_FALSE(decoder.DecodeIPicture(other, time, i.data(), i.size()));
}

TEST(ApegPicture, SkippedMacroBlocksCopyOrRepeatTheLastPrediction)
{
    // Three macroblocks in a row: an I picture of 128, then a P picture whose
    // first macroblock adds a residual to its top-right block and skips two
    // (copies), and a B picture whose backward macroblock with vector
    // (-1 pixel, 0) is repeated by the skip run after it.
    const apeg::SApegHeader header = Header(48, 16);
    apeg::CPictureDecoder decoder(&header);
    decoder.Reset();
    apeg::SApegFrame i, p, b;
    for (apeg::SApegFrame* f : {&i, &p, &b})
        f->Allocate(48, 16);
    std::uint32_t time = 0;
    const std::string flat = "0" + kFlatLuma + kFlatLuma + kFlatLuma + kFlatLuma + kFlatChroma + kFlatChroma;
    const auto intra = Payload(0, {flat, flat, flat});
    ASSERT_TRUE(decoder.DecodeIPicture(i, time, intra.data(), intra.size()));
    // Pattern and quantiser, pattern Y1 ("0100" = 16), quantiser 31, skip 2,
    // then the block: (0, 1) positive and its end.
    const auto predicted = Payload(100, {"0000", "0000", "00010", "0100", "11111", "101", "0" "0" "00"});
    ASSERT_TRUE(decoder.DecodePPicture(p, time, predicted.data(), predicted.size()));
    EXPECT_EQ(p.y[0], 128);
    EXPECT_EQ(p.y[8], 128 + 11);
    EXPECT_EQ(p.y[16], 128);
    EXPECT_EQ(p.y[47], 128);
    EXPECT_TRUE(i.displayable);
    // Backward only ("101"), x -2 half pixels ("110" "1"), y unchanged, skip
    // 1 ("100"); then the last macroblock, backward with the same vector.
    const auto bidirectional = Payload(50, {"0000", "0000", "101", "110", "1", "0", "100", "101", "0", "0", "0"});
    ASSERT_TRUE(decoder.DecodeBPicture(b, time, bidirectional.data(), bidirectional.size()));
    EXPECT_EQ(b.y[0], 128);       // P's column -1 is its column 0
    EXPECT_EQ(b.y[9], 128 + 11);  // P's column 8
    EXPECT_EQ(b.y[16], 128 + 11); // skipped, predicted as before: P's column 15
    EXPECT_EQ(b.y[17], 128);
}

TEST(ApegPicture, BlocksOutsideThePatternAddNothingAfterCodedOnes)
{
    // A P picture of two macroblocks over an I picture of 128: the first
    // codes all six blocks, the second only Y1; each coded block adds 11.
    const apeg::SApegHeader header = Header(32, 16);
    apeg::CPictureDecoder decoder(&header);
    decoder.Reset();
    apeg::SApegFrame i, p;
    i.Allocate(32, 16);
    p.Allocate(32, 16);
    std::uint32_t time = 0;
    const std::string flat = "0" + kFlatLuma + kFlatLuma + kFlatLuma + kFlatLuma + kFlatChroma + kFlatChroma;
    const auto intra = Payload(0, {flat, flat});
    ASSERT_TRUE(decoder.DecodeIPicture(i, time, intra.data(), intra.size()));
    const std::string block = "0" "0" "00";
    const auto predicted = Payload(100, {"0000", "0000", "00010", "110011", "11111", "0", block, block, block, block,
                                         block, block, "00010", "0100", "11111", "0", block});
    ASSERT_TRUE(decoder.DecodePPicture(p, time, predicted.data(), predicted.size()));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(p.y[y * 32 + x], x < 16 || (x >= 24 && y < 8) ? 139 : 128) << x << ", " << y;
    for (int at : {0, 7, 16 * 7})
        EXPECT_EQ(p.cb[at], 139);
    for (int at : {8, 15, 8 * 16 - 1})
        EXPECT_EQ(p.cr[at], 128);
}

} // namespace

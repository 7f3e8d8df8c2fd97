/*
 * Turns one picture into its coded payload in two passes over the macroblocks. The first pass
 * fills an SPlan for each macroblock: it picks intra coding or motion vectors, transforms and
 * quantises the blocks and decides what can be skipped. The second pass writes the plans as bits,
 * keeping DC and vector predictors in step with what a reader of the stream would hold. Encode
 * stores the two references before planning, because the prediction helpers read them from
 * members. Those helpers share one scratch frame, m_prediction, which each call overwrites for its
 * own macroblock.
 */
#include "tools/apeg/PictureEncoder.h"

#include "images/apeg/ApegCodeTables.h"
#include "images/apeg/BlockTransform.h"
#include "images/apeg/MotionCompensation.h"
#include "tools/apeg/BitWriter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

namespace apegtool {

using apeg::EPictureType;
using apeg::SVlcCode;
using apeg::kMacroBlockBackward;
using apeg::kMacroBlockForward;
using apeg::kMacroBlockIntra;
using apeg::kMacroBlockPattern;
using apeg::kMacroBlockQuantiser;

namespace {

// The forward transform of one 8 x 8 block: F(v, u) = 1/4 C(u) C(v) sum
// f(y, x) cos((2x + 1) u pi / 16) cos((2y + 1) v pi / 16), the transform the
// decoder's scaled inverse undoes.
struct SCosines {
    // First index is the frequency, second the sample position. The scale factors are folded in,
    // so a flat block of value s transforms to 8 s at position 0 and to 0 elsewhere.
    double c[8][8];
    SCosines()
    {
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x)
                c[u][x] = (u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * M_PI / 16);
    }
};

// Works in two one-dimensional steps, rows and then columns, which takes 1024 multiplications
// instead of the 4096 of the direct double sum. The output is in raster order with the vertical
// frequency as the row; callers reorder it through kZigzag.
void ForwardTransform(const double in[64], double out[64])
{
    static const SCosines cosines;
    double rows[64];
    for (int y = 0; y < 8; ++y)
        for (int u = 0; u < 8; ++u) {
            double s = 0;
            for (int x = 0; x < 8; ++x)
                s += cosines.c[u][x] * in[8 * y + x];
            rows[8 * y + u] = s;
        }
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v) {
            double s = 0;
            for (int y = 0; y < 8; ++y)
                s += cosines.c[v][y] * rows[8 * y + u];
            out[8 * v + u] = s;
        }
}

// Where block n of the macroblock at (x, y) lies: plane 0 luma, 1 Cb, 2 Cr.
struct SBlockPlace {
    int plane, x, y;
};
SBlockPlace BlockPlace(int block, int x, int y)
{
    // Blocks 0 to 3 are the luma quarters, left to right and then down: block 3 of the macroblock
    // at (16, 32) starts at (24, 40). Chroma planes have half the size both ways, so blocks 4 and
    // 5 of that macroblock start at (8, 16).
    if (block < 4)
        return {0, x + 8 * (block & 1), y + 8 * (block >> 1)};
    return {block - 3, x / 2, y / 2};
}
const std::int16_t* PlaneOf(const apeg::SApegFrame& f, int plane)
{
    return plane == 0 ? f.y.data() : plane == 1 ? f.cb.data() : f.cr.data();
}
std::int16_t* PlaneOf(apeg::SApegFrame& f, int plane)
{
    return plane == 0 ? f.y.data() : plane == 1 ? f.cb.data() : f.cr.data();
}
int StrideOf(const apeg::SApegFrame& f, int plane)
{
    return static_cast<int>(plane == 0 ? f.paddedWidth : f.paddedWidth / 2);
}

void ReadBlock(const apeg::SApegFrame& f, int plane, int x, int y, double out[64])
{
    const std::int16_t* p = PlaneOf(f, plane);
    const int stride = StrideOf(f, plane);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            out[8 * j + i] = p[static_cast<std::ptrdiff_t>(y + j) * stride + x + i];
}

// The code tables turned round for writing.
struct SWriteTables {
    std::map<int, SVlcCode> coefficient, lumaDc, chromaDc, pType, bType, skip, motion, pattern;
    SWriteTables()
    {
        auto fill = [](std::map<int, SVlcCode>& map, std::span<const SVlcCode> codes) {
            // The decoded value is the key. Should a value occur twice, emplace keeps the first
            // code listed.
            for (const SVlcCode& code : codes)
                map.emplace(code.value, code);
        };
        fill(coefficient, apeg::CoefficientCodes());
        fill(lumaDc, apeg::LumaDcSizeCodes());
        fill(chromaDc, apeg::ChromaDcSizeCodes());
        fill(pType, apeg::PMacroBlockTypeCodes());
        fill(bType, apeg::BMacroBlockTypeCodes());
        fill(skip, apeg::SkipCodes());
        fill(motion, apeg::MotionCodes());
        fill(pattern, apeg::BlockPatternCodes());
    }
};
const SWriteTables& Tables()
{
    // Built on the first call and shared by all later ones.
    static const SWriteTables tables;
    return tables;
}

void WriteCoefficient(CBitWriter& out, int run, int level, bool first)
{
    // A level is written in the shortest of three forms that applies: the two-bit form for a
    // leading 1 or -1, a table code with a sign bit, or the escape. The level must not be 0 and
    // must lie within -255 to 255, which the clamps in PlanIntra and PlanResidual ensure.
    const SWriteTables& t = Tables();
    const int magnitude = std::abs(level);
    if (first && run == 0 && magnitude == 1) {
        out.Write(0, 1);
        out.Write(level < 0 ? 1 : 0, 1);
        return;
    }
    if (magnitude <= 40) {
        // The key holds the run above the low eight bits: run 2 with level -3 looks up 2 * 256 + 3
        // = 515, and the sign bit 1 follows the code.
        const auto it = t.coefficient.find(run << 8 | magnitude);
        if (it != t.coefficient.end()) {
            out.Write(it->second);
            out.Write(level < 0 ? 1 : 0, 1);
            return;
        }
    }
    // The escape spells the pair out. Six bits are enough for the run, since at most 63 zeros can
    // come before a coefficient in a block of 64.
    out.Write(t.coefficient.at(apeg::kCoefficientEscape));
    out.Write(static_cast<std::uint32_t>(run), 6);
    // Small levels take one byte in two's complement, so -5 is 0xFB. The bytes 0 and 128 are free
    // to announce a second byte, as level 0 is not coded and -128 falls outside this range.
    if (level >= -127 && level <= 127) {
        out.Write(static_cast<std::uint32_t>(level) & 0xFF, 8);
    } else if (level > 0) {
        // Levels from 128 to 255: 200 becomes the bytes 0 and 200.
        out.Write(0, 8);
        out.Write(static_cast<std::uint32_t>(level), 8);
    } else {
        // Levels from -255 to -128: -200 becomes the bytes 128 and 56.
        out.Write(128, 8);
        out.Write(static_cast<std::uint32_t>(level + 256), 8);
    }
}

void WriteSkip(CBitWriter& out, int count)
{
    const SWriteTables& t = Tables();
    // Long runs are split into escapes, each standing for kSkipEscapeCount macroblocks. The rest
    // is written even when it is 0, because the final code is what ends the count.
    while (count >= apeg::kSkipEscapeCount) {
        out.Write(t.skip.at(apeg::kSkipEscape));
        count -= apeg::kSkipEscapeCount;
    }
    out.Write(t.skip.at(count));
}

// One vector component against its predictor, within range r.
void WriteVector(CBitWriter& out, int value, int& predictor, int range)
{
    // Differences are taken modulo 32 << range, which keeps them codable. With range 0, going from
    // predictor 10 to value -10 gives -20, which wraps to 12; a reader adds 12, gets 22 and wraps
    // it back to -10. One correction is enough as long as both values fit the range that RangeFor
    // chose.
    int delta = value - predictor;
    if (delta < -(16 << range))
        delta += 32 << range;
    else if (delta > (16 << range) - 1)
        delta -= 32 << range;
    // The predictor takes the full value, not the wrapped difference, and must be updated before
    // the early return as well.
    predictor = value;
    if (delta == 0) {
        out.Write(Tables().motion.at(0));
        return;
    }
    // The magnitude less one is split into a table index and range low bits. With range 1, a
    // difference of -7 gives magnitude 6: table entry 4, sign bit 1, then the single low bit 0.
    const int magnitude = std::abs(delta) - 1;
    out.Write(Tables().motion.at((magnitude >> range) + 1));
    out.Write(delta < 0 ? 1 : 0, 1);
    if (range > 0)
        out.Write(static_cast<std::uint32_t>(magnitude & ((1 << range) - 1)), range);
}

int RangeFor(int maxMagnitude)
{
    // Finds the smallest range whose limit, (16 << range) - 1, covers the largest component: 15
    // gives 0, 16 gives 1 and 40 gives 2. It stops at 7 because the picture header has three bits
    // for it.
    int range = 0;
    while (range < 7 && maxMagnitude > (16 << range) - 1)
        ++range;
    return range;
}

// Forced vectors: per component a luma half flag and a chroma half flag
// that run through all combinations, the sign flipping every cycle.
int ForcedComponent(long long k, int component)
{
    const int c = static_cast<int>(k % 16);
    const int lumaHalf = (c >> component) & 1;
    // Multiplying by 5 and adding 3 modulo 16 visits all 16 values once, so the chroma flags also
    // run through every combination, but out of step with the luma flags.
    const int chromaHalf = (((c * 5 + 3) % 16) >> component) & 1;
    // Bit 0 makes the luma position fractional and bit 1 the chroma one, since chroma uses the
    // vector halved. For k = 1 the first component is 1 and the fourth 2; for k = 17 they are -1
    // and -2.
    const int value = lumaHalf + 2 * chromaHalf;
    return (k / 16) % 2 ? -value : value;
}

} // namespace

// What the first pass of Encode decides about one macroblock and the second pass writes. A
// value-initialised plan has no flags, zero vectors and no residual.
struct CPictureEncoder::SPlan {
    int flags = 0;
    // Forward x and y, then backward x and y, in half samples. Entries of a direction that flags
    // leaves out may still be non-zero.
    int vectors[4] = {};
    // Non-intra only: bit 32 >> block is set for each block with a non-zero level, so block 0 is
    // the highest of six bits.
    int pattern = 0;
    // Intra only: the quantised DC values themselves; differences are formed while writing.
    int dc[6] = {};
    // Entry 0 stays 0 in an intra plan, where dc holds that coefficient instead.
    std::int16_t levels[6][64] = {};  // scan order
    bool skip = false;
};

CPictureEncoder::CPictureEncoder(const apeg::SApegHeader& header, const SEncoderSettings& settings)
    : m_header(header), m_settings(settings)
{
    m_prediction.Allocate(header.width, header.height);
}

void CPictureEncoder::PlanIntra(const SSourcePicture& source, int x, int y, SPlan& plan) const
{
    plan.flags = kMacroBlockIntra;
    const int scale = m_settings.quantiserScale;
    for (int block = 0; block < 6; ++block) {
        const SBlockPlace place = BlockPlace(block, x, y);
        double samples[64], f[64];
        ReadBlock(source, place.plane, place.x, place.y, samples);
        ForwardTransform(samples, f);
        // Dividing by 8 turns the first coefficient into the block's mean sample, whatever the
        // quantiser scale.
        plan.dc[block] = std::clamp(static_cast<int>(std::lround(f[0] / 8)), 0, 255);
        for (int k = 1; k < 64; ++k) {
            const int z = apeg::kZigzag[k];
            // With scale 4 and matrix entry 16, a coefficient of 100 gives 800 / 64 = 12.5,
            // rounded to 13. The clamp holds the level to what the escape code can carry.
            const double level = f[z] * 8 / (scale * m_header.intraMatrix[z]);
            plan.levels[block][k] = static_cast<std::int16_t>(std::clamp(std::lround(level), -255L, 255L));
        }
    }
}

void CPictureEncoder::PredictInto(int x, int y, int flags, const int v[4])
{
    // The scratch frame serves one candidate after another, so the macroblock's area in all three
    // planes is cleared before predicting into it.
    apeg::SApegFrame& p = m_prediction;
    for (int plane = 0; plane < 3; ++plane) {
        const int n = plane == 0 ? 16 : 8, px = plane == 0 ? x : x / 2, py = plane == 0 ? y : y / 2;
        std::int16_t* dst = PlaneOf(p, plane);
        const int stride = StrideOf(p, plane);
        for (int j = 0; j < n; ++j)
            std::fill_n(dst + static_cast<std::ptrdiff_t>(py + j) * stride + px, n, std::int16_t{0});
    }
    // Flags with neither direction set fall through to forward prediction. The reference for each
    // direction used must have been set by Encode.
    if ((flags & kMacroBlockForward) && (flags & kMacroBlockBackward))
        apeg::PredictBidirectional(p, x, y, *m_forward, v[0], v[1], *m_backward, v[2], v[3]);
    else if (flags & kMacroBlockBackward)
        apeg::PredictSingle(p, *m_backward, x, y, v[2], v[3]);
    else
        apeg::PredictSingle(p, *m_forward, x, y, v[0], v[1]);
}

int CPictureEncoder::LumaError(const SSourcePicture& source, int x, int y, int flags, const int vectors[4])
{
    // The measure is the sum of absolute luma differences; chroma is predicted too but not
    // counted. The call leaves this candidate in m_prediction, so code that needs a certain
    // prediction afterwards has to make it again.
    PredictInto(x, y, flags, vectors);
    const int w = static_cast<int>(source.paddedWidth);
    int error = 0;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            // One offset serves both pictures, which relies on the source and m_prediction having
            // the same padded width.
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y + j) * w + x + i;
            error += std::abs(source.y[at] - m_prediction.y[at]);
        }
    return error;
}

bool CPictureEncoder::PlanResidual(const SSourcePicture& source, int x, int y, SPlan& plan)
{
    // The last candidate tried need not be the chosen one, so the prediction is made afresh from
    // the plan.
    PredictInto(x, y, plan.flags, plan.vectors);
    const int scale = m_settings.quantiserScale;
    plan.pattern = 0;
    for (int block = 0; block < 6; ++block) {
        const SBlockPlace place = BlockPlace(block, x, y);
        double samples[64], predicted[64], f[64];
        ReadBlock(source, place.plane, place.x, place.y, samples);
        ReadBlock(m_prediction, place.plane, place.x, place.y, predicted);
        for (int i = 0; i < 64; ++i)
            samples[i] -= predicted[i];
        ForwardTransform(samples, f);
        bool any = false;
        for (int k = 0; k < 64; ++k) {
            const int z = apeg::kZigzag[k];
            // value = (2 level + sign) * scale * W / 16: the nearest level.
            const double step = scale * m_header.nonIntraMatrix[z] / 16.0;
            // With scale 4 and matrix entry 16 the step is 4: a coefficient of 30 gives (7.5 - 1)
            // / 2 = 3.25, so level 3, which stands for 7 * 4 = 28. Magnitudes below two steps
            // become 0. The lower clamp matters for a coefficient of 0, where -0.5 rounds to -1.
            const long level = std::lround((std::abs(f[z]) / step - 1) / 2);
            const long clamped = std::clamp(level, 0L, 255L);
            plan.levels[block][k] = static_cast<std::int16_t>(f[z] < 0 ? -clamped : clamped);
            any = any || clamped != 0;
        }
        if (any)
            plan.pattern |= 32 >> block;
    }
    return plan.pattern != 0;
}

void CPictureEncoder::SearchVector(const SSourcePicture& source, int x, int y, int flags, int vectors[4],
                                   int component)
{
    // Vectors count half samples, so the reach is doubled and the first grid moves in steps of 2.
    // A searchRange of 4 tries 9 x 9 whole-sample positions, then 9 around the best one, and can
    // end at a component of 9.
    const int reach = 2 * m_settings.searchRange;
    // The vector passed in is the first candidate, and only a strictly smaller error replaces it.
    // Callers start from zero, so a flat area keeps the zero vector, which a P picture can skip.
    int best = LumaError(source, x, y, flags, vectors);
    int bestX = vectors[component], bestY = vectors[component + 1];
    for (int dy = -reach; dy <= reach; dy += 2) {
        for (int dx = -reach; dx <= reach; dx += 2) {
            vectors[component] = dx;
            vectors[component + 1] = dy;
            const int error = LumaError(source, x, y, flags, vectors);
            if (error < best) {
                best = error;
                bestX = dx;
                bestY = dy;
            }
        }
    }
    // The centre is fixed before refining, because bestX and bestY may change inside the loop.
    const int centreX = bestX, centreY = bestY;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            vectors[component] = centreX + dx;
            vectors[component + 1] = centreY + dy;
            const int error = LumaError(source, x, y, flags, vectors);
            if (error < best) {
                best = error;
                bestX = centreX + dx;
                bestY = centreY + dy;
            }
        }
    }
    vectors[component] = bestX;
    vectors[component + 1] = bestY;
}

void CPictureEncoder::ChooseVectors(EPictureType type, const SSourcePicture& source, int x, int y, SPlan& plan)
{
    if (m_settings.forceVectors) {
        // The counter runs on from picture to picture, so the cycle is not cut short by small
        // pictures. In B pictures three macroblocks in a row share one k and use it for both
        // directions, forward only and backward only: n = 3, 4 and 5 all have k = 1.
        const long long n = m_forcedCounter++;
        const long long k = type == EPictureType::Bidirectional ? n / 3 : n;
        for (int c = 0; c < 4; ++c)
            plan.vectors[c] = ForcedComponent(k, c);
        if (type == EPictureType::Predicted)
            plan.flags = kMacroBlockForward;
        else
            plan.flags = n % 3 == 0 ? kMacroBlockForward | kMacroBlockBackward
                                    : n % 3 == 1 ? kMacroBlockForward : kMacroBlockBackward;
        return;
    }
    int forward[4] = {}, backward[4] = {};
    SearchVector(source, x, y, kMacroBlockForward, forward, 0);
    plan.flags = kMacroBlockForward;
    std::copy_n(forward, 4, plan.vectors);
    if (type != EPictureType::Bidirectional)
        return;
    int best = LumaError(source, x, y, kMacroBlockForward, forward);
    SearchVector(source, x, y, kMacroBlockBackward, backward, 2);
    const int backwardError = LumaError(source, x, y, kMacroBlockBackward, backward);
    // Bidirectional prediction reuses the two separately found vectors and is not searched
    // jointly. On equal errors forward wins over backward, and either one wins over both.
    const int both[4] = {forward[0], forward[1], backward[2], backward[3]};
    const int bothError = LumaError(source, x, y, kMacroBlockForward | kMacroBlockBackward, both);
    if (backwardError < best) {
        best = backwardError;
        plan.flags = kMacroBlockBackward;
    }
    if (bothError < best)
        plan.flags = kMacroBlockForward | kMacroBlockBackward;
    // Both pairs are kept whatever direction won; flags tells which of them count.
    std::copy_n(both, 4, plan.vectors);
}

void CPictureEncoder::NoteCases(const SPlan& plan)
{
    const int* v = plan.vectors;
    // The low bit of a component is its luma half flag; chroma halves the component first,
    // rounding towards zero. The vector (3, -2) gives luma case 1 and chroma case 3.
    auto luma = [](int x, int y) { return (y & 1) << 1 | (x & 1); };
    auto chroma = [](int x, int y) { return ((y / 2) & 1) << 1 | ((x / 2) & 1); };
    if ((plan.flags & kMacroBlockForward) && (plan.flags & kMacroBlockBackward)) {
        m_caseUse.lumaBidirectional[luma(v[0], v[1]) << 2 | luma(v[2], v[3])] = true;
        m_caseUse.chromaBidirectional[chroma(v[0], v[1]) << 2 | chroma(v[2], v[3])] = true;
    } else {
        const int c = plan.flags & kMacroBlockBackward ? 2 : 0;
        m_caseUse.lumaSingle[luma(v[c], v[c + 1])] = true;
        m_caseUse.chromaSingle[chroma(v[c], v[c + 1])] = true;
    }
}

std::vector<std::uint8_t> CPictureEncoder::Encode(EPictureType type, const SSourcePicture& source,
                                                  std::uint32_t time, const apeg::SApegFrame* forward,
                                                  const apeg::SApegFrame* backward)
{
    m_forward = forward;
    m_backward = backward;
    // Partly covered macroblocks at the right and bottom edges count in full: a width of 100 gives
    // 7 per row.
    const int perRow = (m_header.width + 15) / 16;
    const int count = perRow * ((m_header.height + 15) / 16);
    std::vector<SPlan> plans(static_cast<std::size_t>(count));
    // Decide every macroblock first: a coded macroblock carries the length
    // of the skip run that follows it.
    int lastCoded = -1;
    for (int i = 0; i < count; ++i) {
        SPlan& plan = plans[static_cast<std::size_t>(i)];
        const int x = 16 * (i % perRow), y = 16 * (i / perRow);
        if (type == EPictureType::Intra) {
            PlanIntra(source, x, y, plan);
            continue;
        }
        ChooseVectors(type, source, x, y, plan);
        const bool coded = PlanResidual(source, x, y, plan);
        // Without forced vectors, a macroblock whose prediction misses by
        // much more than its own variation is coded intra.
        if (!m_settings.forceVectors && coded) {
            // The deviation from the mean estimates the cost of coding without prediction. The
            // extra 512 is 2 per luma sample, so intra is taken only when prediction is clearly
            // worse.
            const int error = LumaError(source, x, y, plan.flags, plan.vectors);
            int mean = 0;
            for (int j = 0; j < 16; ++j)
                for (int k = 0; k < 16; ++k)
                    mean += source.y[static_cast<std::size_t>(y + j) * source.paddedWidth + x + k];
            mean /= 256;
            int deviation = 0;
            for (int j = 0; j < 16; ++j)
                for (int k = 0; k < 16; ++k)
                    deviation += std::abs(source.y[static_cast<std::size_t>(y + j) * source.paddedWidth + x + k] - mean);
            if (error > deviation + 512) {
                // Starting from an empty plan drops the vectors and residual, which would
                // otherwise widen the vector range and leave stale levels.
                plan = SPlan{};
                PlanIntra(source, x, y, plan);
                lastCoded = i;
                continue;
            }
        }
        // A skipped macroblock writes nothing of its own, so it must have no residual and a
        // prediction the reader can infer. In a P picture that is the zero vector; in a B picture
        // it is the direction and vectors of the last coded macroblock, which therefore cannot be
        // intra. The first macroblock is always coded, as it carries the quantiser scale, and so
        // is the last of a B picture.
        if (m_settings.allowSkip && !coded && i > 0) {
            if (type == EPictureType::Predicted) {
                plan.skip = plan.vectors[0] == 0 && plan.vectors[1] == 0;
            } else if (i < count - 1 && lastCoded >= 0) {
                const SPlan& before = plans[static_cast<std::size_t>(lastCoded)];
                const int direction = kMacroBlockForward | kMacroBlockBackward;
                bool same = (before.flags & direction) == (plan.flags & direction) && !(before.flags & kMacroBlockIntra);
                if (same && (plan.flags & kMacroBlockForward))
                    same = before.vectors[0] == plan.vectors[0] && before.vectors[1] == plan.vectors[1];
                if (same && (plan.flags & kMacroBlockBackward))
                    same = before.vectors[2] == plan.vectors[2] && before.vectors[3] == plan.vectors[3];
                plan.skip = same;
            }
        }
        if (!plan.skip)
            lastCoded = i;
    }

    // One range per direction serves the whole picture, so the largest component has to be known
    // before the header is written.
    int maxForward = 0, maxBackward = 0;
    for (const SPlan& plan : plans) {
        maxForward = std::max({maxForward, std::abs(plan.vectors[0]), std::abs(plan.vectors[1])});
        maxBackward = std::max({maxBackward, std::abs(plan.vectors[2]), std::abs(plan.vectors[3])});
    }
    const int forwardRange = RangeFor(maxForward), backwardRange = RangeFor(maxBackward);

    CBitWriter out;
    // The time stamp goes out lowest byte first, unlike the bits within a byte: 0x0102 becomes 02
    // 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.Write((time >> (8 * i)) & 0xFF, 8);
    if (type == EPictureType::Predicted) {
        out.Write(0, 1);
        out.Write(static_cast<std::uint32_t>(forwardRange), 3);
        out.Write(0, 4);
    } else if (type == EPictureType::Bidirectional) {
        out.Write(0, 1);
        out.Write(static_cast<std::uint32_t>(forwardRange), 3);
        out.Write(0, 1);
        out.Write(static_cast<std::uint32_t>(backwardRange), 3);
    }

    const SWriteTables& tables = Tables();
    // These predictors must change exactly where a reader changes its own; one reset too many or
    // too few would shift every value that follows until the next reset.
    int dcPredictor[3] = {128, 128, 128};
    int vectorPredictor[4] = {};
    bool first = true;
    for (int i = 0; i < count; ++i) {
        const SPlan& plan = plans[static_cast<std::size_t>(i)];
        if (plan.skip)
            continue;
        int skip = 0;
        // Counts the skipped macroblocks right after this one. The outer loop then passes over
        // them.
        while (i + 1 + skip < count && plans[static_cast<std::size_t>(i + 1 + skip)].skip)
            ++skip;
        const bool intra = plan.flags & kMacroBlockIntra;
        // Works on a copy, since NoteCases still needs the planned direction when the forward flag
        // is dropped from the written type. A P macroblock with neither residual nor motion that
        // was not skipped keeps the flag and writes a zero vector.
        int flags = plan.flags;
        if (!intra && plan.pattern)
            flags |= kMacroBlockPattern;
        // A P macroblock with no vector and a residual needs no vector field.
        if (type == EPictureType::Predicted && !intra && plan.pattern && plan.vectors[0] == 0 && plan.vectors[1] == 0)
            flags &= ~kMacroBlockForward;
        // The scale is the same for the whole picture, so only the first macroblock states it.
        if (first)
            flags |= kMacroBlockQuantiser;
        if (type == EPictureType::Intra)
            out.Write(first ? 1 : 0, 1);
        else
            out.Write((type == EPictureType::Predicted ? tables.pType : tables.bType).at(flags));
        if (flags & kMacroBlockForward) {
            WriteVector(out, plan.vectors[0], vectorPredictor[0], forwardRange);
            WriteVector(out, plan.vectors[1], vectorPredictor[1], forwardRange);
        } else if (type == EPictureType::Predicted) {
            std::fill_n(vectorPredictor, 4, 0);
        }
        if (type == EPictureType::Bidirectional) {
            if (flags & kMacroBlockBackward) {
                WriteVector(out, plan.vectors[2], vectorPredictor[2], backwardRange);
                WriteVector(out, plan.vectors[3], vectorPredictor[3], backwardRange);
            } else if (!(flags & kMacroBlockForward)) {
                std::fill_n(vectorPredictor, 4, 0);
            }
        }
        if (flags & kMacroBlockPattern)
            out.Write(tables.pattern.at(plan.pattern));
        if (flags & kMacroBlockQuantiser)
            out.Write(static_cast<std::uint32_t>(m_settings.quantiserScale), 5);
        if (type != EPictureType::Intra)
            WriteSkip(out, skip);
        first = false;
        if (intra) {
            for (int block = 0; block < 6; ++block) {
                // The four luma blocks share one DC predictor, and each chroma plane has its own.
                const int plane = block < 4 ? 0 : block - 3;
                const int difference = plan.dc[block] - dcPredictor[plane];
                dcPredictor[plane] = plan.dc[block];
                // Size is the number of bits in the difference's magnitude, 0 for no change.
                int size = 0;
                while ((std::abs(difference) >> size) != 0)
                    ++size;
                out.Write((plane == 0 ? tables.lumaDc : tables.chromaDc).at(size));
                if (size > 0)
                    out.Write(static_cast<std::uint32_t>(difference > 0 ? difference : difference + (1 << size) - 1), size);
                int run = 0;
                for (int k = 1; k < 64; ++k) {
                    const int level = plan.levels[block][k];
                    if (level == 0) {
                        ++run;
                        continue;
                    }
                    WriteCoefficient(out, run, level, false);
                    run = 0;
                }
                // Zeros after the last non-zero level are not written; this code stands for them.
                out.Write(tables.coefficient.at(apeg::kEndOfBlock));
            }
        } else {
            // Intra DC prediction does not reach across a predicted macroblock, so the next intra
            // one starts from 128 again.
            std::fill_n(dcPredictor, 3, 128);
            for (int block = 0; block < 6; ++block) {
                if (!(plan.pattern & (32 >> block)))
                    continue;
                int run = 0;
                // The two-bit form for a leading 1 or -1 applies to the first coefficient written
                // in a block; the pattern bit guarantees that there is one.
                bool firstCoefficient = true;
                for (int k = 0; k < 64; ++k) {
                    const int level = plan.levels[block][k];
                    if (level == 0) {
                        ++run;
                        continue;
                    }
                    WriteCoefficient(out, run, level, firstCoefficient);
                    firstCoefficient = false;
                    run = 0;
                }
                out.Write(tables.coefficient.at(apeg::kEndOfBlock));
            }
            NoteCases(plan);
        }
        // Skipped macroblocks are predicted ones too, so they reset the DC predictors. In a P
        // picture they stand for zero vectors and clear the vector predictors, while in a B
        // picture the repeated vectors leave them valid.
        if (skip > 0) {
            std::fill_n(dcPredictor, 3, 128);
            if (type == EPictureType::Predicted || i + skip + 1 >= count)
                std::fill_n(vectorPredictor, 4, 0);
            // Skipped B macroblocks still use a prediction case and are noted here; skipped P
            // macroblocks are not.
            for (int j = 1; j <= skip && type == EPictureType::Bidirectional; ++j)
                NoteCases(plans[static_cast<std::size_t>(i + j)]);
        }
    }
    return out.Finish();
}

} // namespace apegtool

/*
 * Decodes one macroblock at a time from the bit stream into six 8 x 8 blocks of samples. Read
 * takes the fields first, then each coded block, whose run/level pairs are dequantised into
 * natural order and inverse transformed. DC predictors, vectors and the quantiser scale carry over
 * between macroblocks, so ResetPicture has to come before the first one of a picture. Store and
 * GetResidual then hand out the blocks, using one mask for the blocks that are current and another
 * for those that may still hold old samples.
 */
#include "images/apeg/MacroBlockDecoder.h"

#include "images/apeg/ApegCodeTables.h"
#include "images/apeg/BlockTransform.h"
#include "images/apeg/VlcTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace apeg {

namespace {

// Sets Count values to zero, a whole vector at a time: a library fill takes
// longer to start than a block takes to clear.
template <class T, int Count>
inline void ClearVectors(T* p)
{
    typedef T Lanes __attribute__((vector_size(32)));
    constexpr int kPerVector = static_cast<int>(sizeof(Lanes) / sizeof(T));
    // A remainder would make the last copy run past the array. 64 values of 32 bits take eight
    // vectors, 64 of 16 bits take four.
    static_assert(Count % kPerVector == 0);
    const Lanes zero = {};
    for (int i = 0; i < Count; i += kPerVector)
        std::memcpy(p + i, &zero, sizeof zero);
}

// A skip run is never longer than a picture; longer counts only need to
// stay "past the last macroblock".
constexpr int kSkipLimit = 1 << 30;

// The coefficient codes each followed by their level's sign bit, so that
// one look-up reads a whole pair: run << 8 | the signed level's low byte,
// and the end of block and the escape as they are.
std::vector<SVlcCode> SignedCoefficientCodes()
{
    std::vector<SVlcCode> codes;
    for (const SVlcCode& code : CoefficientCodes()) {
        // Negative values mark the end of block and the escape, which have no sign bit after them.
        if (code.value < 0) {
            codes.push_back(code);
            continue;
        }
        const int run = CoefficientRun(code.value), level = CoefficientLevel(code.value);
        // Run 3 with level 2 yields 3 << 8 | 2 = 770 for sign 0 and 3 << 8 | 0xFE = 1022 for sign
        // 1. The symbol has to stay non-negative, as ReadPair takes negative ones for the special
        // codes.
        for (int sign = 0; sign < 2; ++sign)
            codes.push_back({code.bits << 1 | sign, static_cast<std::uint8_t>(code.length + 1),
                             static_cast<std::int16_t>(run << 8 | ((sign ? -level : level) & 0xFF))});
    }
    return codes;
}

// One run/level pair of the signed coefficient table, the escape read out.
// False at the end of the block; `failed` when the bits match no code.
inline bool ReadPair(CBitReader& bits, const CVlcTable& table, int& run, int& level, bool& failed)
{
    const int symbol = table.Decode(bits);
    if (symbol >= 0) [[likely]] {
        run = symbol >> 8;
        // The cast restores the sign: a low byte of 0xFE becomes -2.
        level = static_cast<std::int8_t>(symbol & 0xFF);
        return true;
    }
    if (symbol == kCoefficientEscape) {
        // A 6-bit run and an 8-bit level; 128 and 0 announce one of 8 more
        // bits, below -127 and above 127.
        const std::uint32_t next = bits.Peek32();
        run = static_cast<int>(next >> 26);
        const int l = static_cast<int>((next >> 18) & 0xFF);
        if (l == 128 || l == 0) {
            // With a first byte of 128, a second byte of 100 means 100 - 256 = -156; with a first
            // byte of 0, a second byte of 200 means 200.
            level = static_cast<int>((next >> 10) & 0xFF) - (l == 128 ? 256 : 0);
            bits.Skip(22);
        } else {
            level = static_cast<std::int8_t>(l);
            bits.Skip(14);
        }
        return true;
    }
    // The end of block also returns false, so callers must look at `failed` to tell the two apart.
    failed = symbol == CVlcTable::kInvalid;
    return false;
}

} // namespace

struct SMacroBlockTables {
    CVlcTable coefficient{SignedCoefficientCodes(), 8};
    CVlcTable lumaDcSize{LumaDcSizeCodes(), 7};
    CVlcTable chromaDcSize{ChromaDcSizeCodes(), 7};
    CVlcTable pType{PMacroBlockTypeCodes(), 6};
    CVlcTable bType{BMacroBlockTypeCodes(), 7};
    CVlcTable skip{SkipCodes(), 6};
    CVlcTable motion{MotionCodes(), 6};
    CVlcTable pattern{BlockPatternCodes(), 7};
};

const SMacroBlockTables& MacroBlockTables()
{
    // Built once, by whichever thread gets here first, and then shared read-only by the decoders,
    // which keep a pointer to it.
    static const SMacroBlockTables tables;
    return tables;
}

// m_written is left alone: the blocks are not cleared here, and GetResidual still has to know
// which of them hold old samples.
void CMacroBlockDecoder::ResetPicture()
{
    m_quantiserScale = 1;
    ResetDcPredictors();
    ResetVectors();
    m_flags = 0;
    m_skipCount = 0;
    m_coded = 0;
}

[[gnu::always_inline]] inline int CMacroBlockDecoder::ReadVector(CBitReader& bits, int range, int predictor,
                                                                  bool& failed) const
{
    const int magnitude = m_tables->motion.Decode(bits);
    if (magnitude == CVlcTable::kInvalid) {
        failed = true;
        return predictor;
    }
    // A zero magnitude has neither a sign nor extra bits after it.
    if (magnitude == 0)
        return predictor;
    // The sign, then range bits of the magnitude's low part.
    const std::uint32_t next = bits.Peek32();
    const bool negative = next >> 31;
    // Widened to 64 bits because a range of 0 shifts by 32, which a 32-bit value does not allow;
    // the result is then 0.
    const int extra = static_cast<int>(static_cast<std::uint64_t>(next << 1) >> (32 - range));
    bits.Skip(static_cast<unsigned>(1 + range));
    // With range 2, magnitude 3 and extra bits 1, the delta is (2 << 2) + 1 + 1 = 10.
    int delta = ((magnitude - 1) << range) + extra + 1;
    if (negative)
        delta = -delta;
    // Vectors wrap around within [-(16 << range), (16 << range) - 1]. For range 2 that is -64 to
    // 63, so predictor 60 plus delta 10 gives 70, which becomes 70 - 128 = -58.
    int value = predictor + delta;
    if (value < -(16 << range))
        value += 32 << range;
    else if (value > (16 << range) - 1)
        value -= 32 << range;
    return value;
}

bool CMacroBlockDecoder::Read(CBitReader& stream, EPictureType type, const SMotionRanges& ranges)
{
    int pattern = 0;
    if (!ReadFields(stream, type, ranges, pattern))
        return false;
    // Cleared before the blocks are read, so that a failure halfway leaves none of them marked as
    // current.
    m_coded = 0;
    if (m_flags & kMacroBlockIntra) {
        for (int block = 0; block < 6; ++block) {
            if (!ReadIntraBlock(stream, block))
                return false;
        }
        m_coded = 63;
        return true;
    }
    // An intra macroblock that follows a non-intra one therefore predicts its DC values from 128
    // again.
    ResetDcPredictors();
    for (int block = 0; block < 6; ++block) {
        // Block 0 is bit 32 and block 5 is bit 1, the same layout as m_coded and m_written.
        if (pattern & (32 >> block)) {
            if (!ReadNonIntraBlock(stream, block))
                return false;
        }
    }
    m_coded = pattern;
    return true;
}

bool CMacroBlockDecoder::ReadFields(CBitReader& stream, EPictureType type, const SMotionRanges& ranges, int& pattern)
{
    // A copy of the reader, which the compiler keeps in registers: a field
    // that fails ends the picture, so only fields read whole move the
    // caller's reader. The same goes for the blocks.
    CBitReader bits = stream;
    const SMacroBlockTables& tables = *m_tables;
    if (type == EPictureType::Intra) {
        m_flags = bits.ReadBit() ? kMacroBlockIntra | kMacroBlockQuantiser : kMacroBlockIntra;
    } else {
        const int flags = (type == EPictureType::Predicted ? tables.pType : tables.bType).Decode(bits);
        if (flags == CVlcTable::kInvalid)
            return false;
        m_flags = flags;
    }
    bool failed = false;
    if (m_flags & kMacroBlockForward) {
        // The previous vector is the predictor, and the new one replaces it for the next
        // macroblock.
        m_vector[0] = ReadVector(bits, ranges.forwardRange, m_vector[0], failed);
        m_vector[1] = ReadVector(bits, ranges.forwardRange, m_vector[1], failed);
    } else if (type == EPictureType::Predicted) {
        ResetVectors();
    }
    if (type == EPictureType::Bidirectional) {
        if (m_flags & kMacroBlockBackward) {
            m_vector[2] = ReadVector(bits, ranges.backwardRange, m_vector[2], failed);
            m_vector[3] = ReadVector(bits, ranges.backwardRange, m_vector[3], failed);
        } else if (!(m_flags & kMacroBlockForward)) {
            // Only a macroblock with neither direction resets the vectors. With just one direction
            // present, the other keeps its old value as the predictor for later.
            ResetVectors();
        }
    }
    if (m_flags & kMacroBlockPattern) {
        pattern = tables.pattern.Decode(bits);
        if (pattern == CVlcTable::kInvalid)
            return false;
    }
    if (m_flags & kMacroBlockQuantiser)
        m_quantiserScale = static_cast<int>(bits.Read(5));
    m_skipCount = 0;
    if (type != EPictureType::Intra) {
        for (;;) {
            const int code = tables.skip.Decode(bits);
            if (code == CVlcTable::kInvalid)
                return false;
            if (code != kSkipEscape) {
                // Capping after every addition keeps a long chain of escapes from overflowing the
                // int.
                m_skipCount = std::min(m_skipCount + code, kSkipLimit);
                break;
            }
            m_skipCount = std::min(m_skipCount + kSkipEscapeCount, kSkipLimit);
        }
    }
    // A bad vector code is reported only here. The caller's reader has not moved, but the flags,
    // vectors and quantiser scale may already have changed.
    if (failed)
        return false;
    stream = bits;
    return true;
}

bool CMacroBlockDecoder::ReadIntraBlock(CBitReader& stream, int block)
{
    CBitReader bits = stream;
    const SMacroBlockTables& tables = *m_tables;
    // Blocks 0 to 3 share the luma predictor; blocks 4 and 5 use predictors 1 and 2.
    const int plane = block < 4 ? 0 : block - 3;
    const int size = (plane == 0 ? tables.lumaDcSize : tables.chromaDcSize).Decode(bits);
    int difference = 0;
    if (size > 0) {
        const int d = static_cast<int>(bits.Read(static_cast<unsigned>(size)));
        // A leading 0 bit marks a negative difference. With size 3, the bits 101 give 5 and 010
        // give 2 + 1 - 8 = -5.
        difference = (d >> (size - 1)) ? d : d + 1 - (1 << size);
    }
    m_dcPredictor[plane] += difference;
    std::int32_t c[64];
    ClearVectors<std::int32_t, 64>(c);
    // The DC value ignores the matrix and the quantiser scale. A predictor of 128 gives 1024, made
    // odd as 1025, times 32 = 32800, which the transform's division by 256 brings back to 128.
    c[0] = ClampAndMakeOdd(m_dcPredictor[plane] * 8) * 32;
    const int scale = m_quantiserScale;
    const std::uint8_t* matrix = m_header->intraMatrix;
    bool failed = false;
    bool ac = false;
    int run = 0, level = 0;
    for (int k = 1; ReadPair(bits, tables.coefficient, run, level, failed); ++k) {
        // The run counts the zeros to jump over: at k = 1 a run of 2 leads to scan position 3,
        // natural position 16. The bound is checked before k indexes the zigzag.
        k += run;
        if (k > 63)
            return false;
        const int z = kZigzag[k];
        // Level 3, scale 4 and matrix entry 16 give 3 * 4 * 16 * 2 / 16 = 24, made odd as 25,
        // before the transform's own scale.
        c[z] = ClampAndMakeOdd(level * scale * matrix[z] * 2 / 16) * kCoefficientScale[z];
        ac = true;
    }
    if (failed)
        return false;
    stream = bits;
    Transform(c, block, !ac);
    return true;
}

bool CMacroBlockDecoder::ReadNonIntraBlock(CBitReader& stream, int block)
{
    CBitReader bits = stream;
    const SMacroBlockTables& tables = *m_tables;
    const int scale = m_quantiserScale;
    const std::uint8_t* matrix = m_header->nonIntraMatrix;
    std::int32_t c[64];
    ClearVectors<std::int32_t, 64>(c);
    auto set = [&](int k, int level) {
        const int z = kZigzag[k];
        const int sign = level > 0 ? 1 : -1;
        // The added sign moves the value half a step away from zero: level 1, scale 2 and matrix
        // entry 16 give 3 * 2 * 16 / 16 = 6, made odd as 7.
        c[z] = ClampAndMakeOdd((2 * level + sign) * scale * matrix[z] / 16) * kCoefficientScale[z];
    };
    int run = 0, level = 0;
    bool failed = false;
    // The first coefficient: a code starting with 0 is (0, 1) and its sign.
    if ((bits.Peek32() >> 31) == 0) {
        bits.Skip(1);
        run = 0;
        level = bits.ReadBit() ? -1 : 1;
    } else if (!ReadPair(bits, tables.coefficient, run, level, failed)) {
        // An end of block fails here as well, since a block in the pattern must have at least one
        // coefficient.
        return false;
    }
    int k = run;
    if (k > 63)
        return false;
    set(k, level);
    bool single = true;
    for (++k; ReadPair(bits, tables.coefficient, run, level, failed); ++k) {
        k += run;
        if (k > 63)
            return false;
        set(k, level);
        single = false;
    }
    if (failed)
        return false;
    stream = bits;
    // If the loop body never ran, k is the first run plus 1, so 1 means the only coefficient is
    // number 0. A lone coefficient after a run of 2 leaves k at 3 and needs the full transform.
    Transform(c, block, single && k == 1);
    return true;
}

void CMacroBlockDecoder::Transform(std::int32_t coefficients[64], int block, bool dcOnly)
{
    // Marked here and not at the end of Read, so that blocks finished before a later one fails are
    // still known to hold samples.
    m_written |= 32 >> block;
    if (dcOnly)
        InverseTransform(coefficients, m_blocks[block], true);
    else
        m_kernels->inverseTransform(coefficients, m_blocks[block]);
}

void CMacroBlockDecoder::Store(SApegFrame& frame, int x, int y) const
{
    for (int block = 0; block < 6; ++block) {
        const SFrameBlock place = frame.BlockOf(x, y, block);
        for (int row = 0; row < 8; ++row) {
            std::int16_t* dst = place.samples + static_cast<std::ptrdiff_t>(row) * place.stride;
            // Blocks that are not current are written as zeros, whatever m_blocks holds for them.
            // 16 bytes are one row of eight samples.
            if (m_coded & (32 >> block))
                std::memcpy(dst, m_blocks[block] + 8 * row, 16);
            else
                std::memset(dst, 0, 16);
        }
    }
}

const MacroBlockResidual& CMacroBlockDecoder::GetResidual()
{
    // Blocks outside the pattern still hold the samples of an earlier
    // macroblock.
    if (const int stale = m_written & ~m_coded) {
        // After an intra macroblock m_written is 63; if the next one codes only blocks 0 and 5
        // (33), the stale mask is 30 and blocks 1 to 4 are cleared.
        for (int block = 0; block < 6; ++block)
            if (stale & (32 >> block))
                ClearVectors<std::int16_t, 64>(m_blocks[block]);
    }
    // Every other block is zero by now, so a second call clears nothing. The returned blocks are
    // overwritten by the next Read.
    m_written = m_coded;
    return m_blocks;
}

} // namespace apeg

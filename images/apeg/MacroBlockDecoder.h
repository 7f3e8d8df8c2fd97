#pragma once

#include "images/apeg/ApegFrame.h"
#include "images/apeg/ApegHeader.h"
#include "images/apeg/BitReader.h"
#include "images/apeg/DecodeKernels.h"
#include "images/apeg/MotionCompensation.h"

#include <cstdint>

namespace apeg {

enum class EPictureType { Intra, Predicted, Bidirectional };

// Macroblock type flags.
inline constexpr int kMacroBlockIntra = 1;
inline constexpr int kMacroBlockPattern = 2;
inline constexpr int kMacroBlockBackward = 4;
inline constexpr int kMacroBlockForward = 8;
inline constexpr int kMacroBlockQuantiser = 16;

// The vector ranges a P or B picture gives before its macroblocks.
struct SMotionRanges {
    bool fullPelForward = false;
    int forwardRange = 0;
    bool fullPelBackward = false;
    int backwardRange = 0;
};

// The code tables of the macroblock fields, made on first use.
struct SMacroBlockTables;
const SMacroBlockTables& MacroBlockTables();

// Reads one coded macroblock's fields and blocks, keeping the predictors
// that run from one macroblock to the next within a picture.
class CMacroBlockDecoder {
public:
    explicit CMacroBlockDecoder(const SApegHeader* header) : m_header(header), m_tables(&MacroBlockTables()) {}
    virtual ~CMacroBlockDecoder() = default;

    // Quantiser 1, DC predictors 128, vectors 0, no type, no skip.
    void ResetPicture();
    // Reads the fields and the blocks of the next coded macroblock; the
    // blocks then hold the reconstruction (intra) or the residual. False on
    // a code that matches nothing or a coefficient past the block's end.
    bool Read(CBitReader& bits, EPictureType type, const SMotionRanges& ranges);
    // Writes the six blocks into the frame at luma (x, y).
    void Store(SApegFrame& frame, int x, int y) const;
    // The six blocks as a residual, those outside the pattern all zero.
    const MacroBlockResidual& GetResidual();

    // Before a run of skipped macroblocks.
    void ResetDcPredictors() { m_dcPredictor[0] = m_dcPredictor[1] = m_dcPredictor[2] = 128; }
    void ResetVectors() { m_vector[0] = m_vector[1] = m_vector[2] = m_vector[3] = 0; }
    void ClearBlocks() { m_coded = 0; }

    int GetFlags() const { return m_flags; }
    int GetSkipCount() const { return m_skipCount; }
    // Forward x, forward y, backward x, backward y: the decoded components.
    const int* GetVectors() const { return m_vector; }
    int GetQuantiserScale() const { return m_quantiserScale; }

    void SetKernels(const SDecodeKernels& kernels) { m_kernels = &kernels; }
    const SDecodeKernels& GetKernels() const { return *m_kernels; }

private:
    // The fields before the blocks: type, vectors, pattern (0 when there
    // is none), quantiser, skip.
    bool ReadFields(CBitReader& bits, EPictureType type, const SMotionRanges& ranges, int& pattern);
    bool ReadIntraBlock(CBitReader& bits, int block);
    bool ReadNonIntraBlock(CBitReader& bits, int block);
    // The block's samples from its coefficients (the work area).
    void Transform(std::int32_t coefficients[64], int block, bool dcOnly);
    // One run/level pair after the first coefficient; false at the end of
    // the block or on a code that matches nothing (then `failed`).
    int ReadVector(CBitReader& bits, int range, int predictor, bool& failed) const;

    const SApegHeader* m_header;
    const SMacroBlockTables* m_tables;
    const SDecodeKernels* m_kernels = &VectorDecodeKernels();
    int m_quantiserScale = 1;
    int m_dcPredictor[3] = {128, 128, 128};
    int m_vector[4] = {};
    int m_flags = 0;
    int m_skipCount = 0;
    // Bit 5 - n set: block n holds samples; the others are zero.
    int m_coded = 0;
    // Bit 5 - n set: block n's samples may differ from zero.
    int m_written = 0;
    MacroBlockResidual m_blocks = {};
};

} // namespace apeg

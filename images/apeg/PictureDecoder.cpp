/*
 * Decodes intra, predicted and bidirectional pictures into frames the caller supplies, and tracks
 * which two of them serve as references. Reset() derives the macroblock grid from the movie
 * header, and later frames are checked against it. The three public decode calls share Decode(),
 * which reads the picture header, has DecodeMacroBlocks() fill the frame and then updates the
 * references. References are plain pointers to the caller's frames, so a frame must stay alive and
 * unchanged while its reference flag is set.
 */
#include "images/apeg/PictureDecoder.h"

#include "images/apeg/MotionCompensation.h"

#include <algorithm>

namespace apeg {

void CPictureDecoder::Reset()
{
    // Rounds up to whole macroblocks: a width of 100 gives 115 / 16 = 7, so the padded width is
    // 112.
    m_macroBlocksPerRow = (m_header->width + 15) / 16;
    m_macroBlockRows = (m_header->height + 15) / 16;
    m_macroBlockCount = m_macroBlocksPerRow * m_macroBlockRows;
    ForgetReferences();
}

// Only the reference flags are cleared; a dropped frame that was not yet displayable does not
// become so here.
void CPictureDecoder::ForgetReferences()
{
    if (m_forward)
        m_forward->reference = false;
    if (m_backward)
        m_backward->reference = false;
    m_forward = nullptr;
    m_backward = nullptr;
}

// The newer reference becomes the forward one and only now displayable, because bidirectional
// pictures decoded before this point come ahead of it on screen. The backward slot stays empty
// until a new reference has been decoded.
void CPictureDecoder::RotateReferences()
{
    if (m_forward)
        m_forward->reference = false;
    m_forward = m_backward;
    if (m_forward)
        m_forward->displayable = true;
    m_backward = nullptr;
}

bool CPictureDecoder::FitsMovie(const SApegFrame& frame) const
{
    const std::size_t luma = std::size_t{frame.paddedWidth} * frame.paddedHeight;
    return frame.paddedWidth == static_cast<std::uint32_t>(m_macroBlocksPerRow) * 16 &&
           frame.paddedHeight == static_cast<std::uint32_t>(m_macroBlockRows) * 16 && frame.y.size() >= luma &&
           frame.cb.size() >= luma / 4 && frame.cr.size() >= luma / 4;
}

bool CPictureDecoder::DecodeIPicture(SApegFrame& frame, std::uint32_t& time, const std::uint8_t* payload,
                                     std::size_t size)
{
    return Decode(EPictureType::Intra, frame, time, payload, size);
}

bool CPictureDecoder::DecodePPicture(SApegFrame& frame, std::uint32_t& time, const std::uint8_t* payload,
                                     std::size_t size)
{
    return Decode(EPictureType::Predicted, frame, time, payload, size);
}

bool CPictureDecoder::DecodeBPicture(SApegFrame& frame, std::uint32_t& time, const std::uint8_t* payload,
                                     std::size_t size)
{
    return Decode(EPictureType::Bidirectional, frame, time, payload, size);
}

bool CPictureDecoder::Decode(EPictureType type, SApegFrame& frame, std::uint32_t& time, const std::uint8_t* payload,
                             std::size_t size)
{
    // A predicted picture needs the backward reference too, as the rotation below turns it into
    // the forward one.
    if (type != EPictureType::Intra && !m_backward)
        return false;
    if (!FitsMovie(frame))
        return false;
    // Rotation comes after the checks, so a rejected frame leaves the references alone. If
    // decoding fails later, the backward slot stays null and predicted and bidirectional pictures
    // are refused until an intra picture succeeds.
    if (type == EPictureType::Predicted)
        RotateReferences();
    CBitReader bits(payload, size);
    // The time stamp is little-endian: bytes 0x10, 0x27, 0, 0 give 10000. A payload shorter than
    // four bytes leaves the missing high bytes zero. The caller's time is set even when the
    // macroblocks then fail.
    const std::size_t stampBytes = std::min<std::size_t>(size, 4);
    std::uint32_t stamp = 0;
    for (std::size_t i = 0; i < stampBytes; ++i)
        stamp |= std::uint32_t{payload[i]} << (8 * i);
    time = stamp;
    bits.Skip(static_cast<unsigned>(8 * stampBytes));
    SMotionRanges ranges;
    if (type != EPictureType::Intra) {
        ranges.fullPelForward = bits.ReadBit();
        ranges.forwardRange = static_cast<int>(bits.Read(3));
        if (type == EPictureType::Predicted) {
            // Skips the four bits that hold the backward fields in a bidirectional picture, so
            // macroblocks start at the same bit in both types.
            bits.Skip(4);
        } else {
            ranges.fullPelBackward = bits.ReadBit();
            ranges.backwardRange = static_cast<int>(bits.Read(3));
        }
    }
    if (!DecodeMacroBlocks(type, frame, bits, ranges))
        return false;
    switch (type) {
    case EPictureType::Intra:
        // An intra picture rotates only after it has decoded completely, so a failed one keeps
        // both old references.
        RotateReferences();
        [[fallthrough]];
    case EPictureType::Predicted:
        m_backward = &frame;
        frame.reference = true;
        break;
    case EPictureType::Bidirectional:
        frame.displayable = true;
        break;
    }
    return true;
}

bool CPictureDecoder::DecodeMacroBlocks(EPictureType type, SApegFrame& frame, CBitReader& bits,
                                        const SMotionRanges& ranges)
{
    CMacroBlockDecoder& mb = m_macroBlock;
    mb.ResetPicture();
    const int perRow = m_macroBlocksPerRow;
    const SMotionKernels& kernels = *mb.GetKernels().motion;
    // Writes the macroblock at index i: the blocks as they are, or their
    // residual plus the prediction with the current flags and vectors.
    auto write = [&](int i) {
        const int x = 16 * (i % perRow), y = 16 * (i / perRow);
        const int flags = mb.GetFlags();
        const int* v = mb.GetVectors();
        // Prediction takes half pixels, so full-pixel vectors are doubled: a component of 3
        // becomes 6.
        const int f = ranges.fullPelForward ? 2 : 1, b = ranges.fullPelBackward ? 2 : 1;
        if (flags & kMacroBlockIntra) {
            mb.Store(frame, x, y);
            return true;
        }
        if (type == EPictureType::Predicted) {
            PredictSingle(frame, mb.GetResidual(), *m_forward, x, y, v[0] * f, v[1] * f, kernels);
            return true;
        }
        const bool forward = flags & kMacroBlockForward, backward = flags & kMacroBlockBackward;
        // With a single reference decoded so far there is no forward frame, and a bidirectional
        // picture can use backward prediction only. Decode() has already ensured that the backward
        // one exists.
        if (forward && !m_forward) {
            // The residual is written all the same.
            mb.Store(frame, x, y);
            return false;
        }
        if (forward && backward)
            PredictBidirectional(frame, mb.GetResidual(), x, y, *m_forward, v[0] * f, v[1] * f, *m_backward, v[2] * b,
                                 v[3] * b, kernels);
        else if (backward)
            PredictSingle(frame, mb.GetResidual(), *m_backward, x, y, v[2] * b, v[3] * b, kernels);
        else if (forward)
            PredictSingle(frame, mb.GetResidual(), *m_forward, x, y, v[0] * f, v[1] * f, kernels);
        else
            mb.Store(frame, x, y);
        return true;
    };
    for (int i = 0; i < m_macroBlockCount;) {
        // On failure the macroblocks written so far stay in the frame, but it is marked neither
        // reference nor displayable.
        if (!mb.Read(bits, type, ranges))
            return false;
        if (!write(i))
            return false;
        if (type == EPictureType::Intra) {
            ++i;
            continue;
        }
        const int skip = mb.GetSkipCount();
        if (skip == 0) {
            ++i;
            continue;
        }
        // A run that would pass the last macroblock ends there.
        const int last = static_cast<int>(std::min<long long>(static_cast<long long>(i) + skip, m_macroBlockCount - 1));
        // A skipped run breaks the DC prediction chain, so the next macroblock read starts from
        // reset predictors.
        mb.ResetDcPredictors();
        if (type == EPictureType::Predicted) {
            mb.ResetVectors();
            // Skipped macroblocks of a predicted picture have no motion and no residual, hence the
            // plain copy from the forward reference.
            for (int j = i + 1; j <= last; ++j)
                CopyMacroBlock(frame, *m_forward, 16 * (j % perRow), 16 * (j / perRow));
        } else {
            // Skipped bidirectional macroblocks go through write() again, with no new bits read.
            mb.ClearBlocks();
            // A run that reaches the end of the picture resets the vectors before it is written:
            // with 20 macroblocks, i = 15 and skip = 4 give 20, which meets the test. The wide
            // type keeps a large skip count from overflowing.
            if (static_cast<long long>(i) + skip + 1 >= m_macroBlockCount)
                mb.ResetVectors();
            for (int j = i + 1; j <= last; ++j) {
                if (!write(j))
                    return false;
            }
        }
        // With i = 5 and skip = 3, macroblocks 6 to 8 were filled above and reading resumes at 9.
        i = last + 1;
    }
    return true;
}

} // namespace apeg

#pragma once

#include "images/apeg/ApegFrame.h"
#include "images/apeg/ApegHeader.h"
#include "images/apeg/MacroBlockDecoder.h"

#include <cstddef>
#include <cstdint>

namespace apeg {

// Decodes picture payloads into frames and keeps the two reference
// pictures that P and B pictures predict from.
class CPictureDecoder {
public:
    explicit CPictureDecoder(const SApegHeader* header) : m_header(header), m_macroBlock(header) {}
    virtual ~CPictureDecoder() = default;
    CPictureDecoder(const CPictureDecoder&) = delete;
    CPictureDecoder& operator=(const CPictureDecoder&) = delete;

    // Takes the macroblock counts from the header and forgets both references.
    void Reset();
    void ForgetReferences();

    // Each decodes one payload into frame (sized for the movie) and sets
    // time when it has read it. False on a malformed payload (the frame
    // keeps what was written so far), a frame of another size, and for P
    // and B pictures without a reference to predict from.
    bool DecodeIPicture(SApegFrame& frame, std::uint32_t& time, const std::uint8_t* payload, std::size_t size);
    bool DecodePPicture(SApegFrame& frame, std::uint32_t& time, const std::uint8_t* payload, std::size_t size);
    bool DecodeBPicture(SApegFrame& frame, std::uint32_t& time, const std::uint8_t* payload, std::size_t size);

    // The vector kernels unless set otherwise.
    void SetKernels(const SDecodeKernels& kernels) { m_macroBlock.SetKernels(kernels); }

    const SApegFrame* GetForwardReference() const { return m_forward; }
    const SApegFrame* GetBackwardReference() const { return m_backward; }

private:
    bool Decode(EPictureType type, SApegFrame& frame, std::uint32_t& time, const std::uint8_t* payload,
                std::size_t size);
    bool DecodeMacroBlocks(EPictureType type, SApegFrame& frame, CBitReader& bits, const SMotionRanges& ranges);
    // The older reference is let go, the newer one becomes the older.
    void RotateReferences();
    bool FitsMovie(const SApegFrame& frame) const;

    const SApegHeader* m_header;
    int m_macroBlocksPerRow = 0;
    int m_macroBlockRows = 0;
    int m_macroBlockCount = 0;
    SApegFrame* m_forward = nullptr;
    SApegFrame* m_backward = nullptr;
    CMacroBlockDecoder m_macroBlock;
};

} // namespace apeg

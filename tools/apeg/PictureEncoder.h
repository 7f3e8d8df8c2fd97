#pragma once

#include "images/apeg/ApegFrame.h"
#include "images/apeg/ApegHeader.h"
#include "images/apeg/MacroBlockDecoder.h"
#include "tools/apeg/SourcePicture.h"

#include <cstdint>
#include <vector>

namespace apegtool {

struct SEncoderSettings {
    // 1 (finest) to 31.
    int quantiserScale = 4;
    // Motion search reach in whole pixels, refined to half pixels.
    int searchRange = 4;
    // Vectors and directions follow a fixed cycle over the macroblocks
    // instead of a search, so that every prediction case is used.
    bool forceVectors = false;
    bool allowSkip = true;
};

// Which prediction cases the coded pictures used: single-direction luma and
// chroma cases (hy << 1 | hx) and bidirectional ones (forward hy, forward
// hx, backward hy, backward hx from the highest bit).
struct SCaseUse {
    bool lumaSingle[4] = {};
    bool chromaSingle[4] = {};
    bool lumaBidirectional[16] = {};
    bool chromaBidirectional[16] = {};
};

// Codes one picture's payload. References are the decoder's reconstructions,
// so that the encoder predicts from exactly what the player will see.
class CPictureEncoder {
public:
    CPictureEncoder(const apeg::SApegHeader& header, const SEncoderSettings& settings);

    // forward: the older reference (P pictures predict from it), backward:
    // the newer one (B pictures only).
    std::vector<std::uint8_t> Encode(apeg::EPictureType type, const SSourcePicture& source, std::uint32_t time,
                                     const apeg::SApegFrame* forward, const apeg::SApegFrame* backward);
    const SCaseUse& GetCaseUse() const { return m_caseUse; }

private:
    struct SPlan;
    void PlanIntra(const SSourcePicture& source, int x, int y, SPlan& plan) const;
    // Residual blocks against the prediction; false when all quantise to 0.
    bool PlanResidual(const SSourcePicture& source, int x, int y, SPlan& plan);
    void PredictInto(int x, int y, int flags, const int vectors[4]);
    int LumaError(const SSourcePicture& source, int x, int y, int flags, const int vectors[4]);
    void ChooseVectors(apeg::EPictureType type, const SSourcePicture& source, int x, int y, SPlan& plan);
    void SearchVector(const SSourcePicture& source, int x, int y, int flags, int vectors[4], int component);
    void NoteCases(const SPlan& plan);

    apeg::SApegHeader m_header;
    SEncoderSettings m_settings;
    const apeg::SApegFrame* m_forward = nullptr;
    const apeg::SApegFrame* m_backward = nullptr;
    apeg::SApegFrame m_prediction;
    SCaseUse m_caseUse;
    long long m_forcedCounter = 0;
};

} // namespace apegtool

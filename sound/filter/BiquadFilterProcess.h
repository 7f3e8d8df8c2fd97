/*
 * Declares the shared second-order filter and four kinds that differ only in their constructors,
 * so processing and state live in the base class alone.
 */
#pragma once

#include "foundation/common/RefCounter.h"
#include "sound/filter/FilterProcess.h"

namespace zure {

// A second-order section in direct form I with a state per channel;
// the derived classes only compute the coefficients.
class CBiquadFilterProcess : public common::SuicideRefCounter<IFilterProcess> {
public:
    void ProcessMono(std::vector<float>& block, int frames) override;
    void ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames) override;
    // Although the filter feeds back its output, it asks for no extra frames and leaves the block
    // length unchanged.
    unsigned GetTailLength() override { return 0; }
    bool NeedsStereo() override { return false; }

    // These defaults give y = x, so a filter whose coefficients were not set passes its input
    // through.
    float a1 = 0.0f, a2 = 0.0f, b0 = 1.0f, b1 = 0.0f, b2 = 0.0f;

protected:
    // Normalises by a0.
    void SetCoefficients(float b0, float b1, float b2, float a0, float a1, float a2);

private:
    struct SState {
        // The last two inputs and outputs; zeros mean silence before the first block.
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };
    void Run(std::vector<float>& block, SState& state) const;

    // Mono blocks use this state too.
    SState m_left;
    SState m_right;
};

class CLowPassFilterProcess : public CBiquadFilterProcess {
public:
    CLowPassFilterProcess(float frequency, float q, int rate);
};

class CHighPassFilterProcess : public CBiquadFilterProcess {
public:
    CHighPassFilterProcess(float frequency, float q, int rate);
};

class CBandPassFilterProcess : public CBiquadFilterProcess {
public:
    CBandPassFilterProcess(float frequency, float bandwidth, int rate);
};

class CEqualizerProcess : public CBiquadFilterProcess {
public:
    CEqualizerProcess(float frequency, float bandwidth, float gainRatio, int rate);
};

} // namespace zure

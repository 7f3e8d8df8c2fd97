#pragma once

#include "foundation/common/RefCounter.h"
#include "sound/filter/FilterProcess.h"

#include <cstdint>
#include <vector>

namespace zure {

using CFilterChain = std::vector<IFilterProcess*>;

// Runs every stage of the chain on the block, in order.
void RunChainStereo(CFilterChain& chain, std::vector<float>& left, std::vector<float>& right, int frames);
// The largest tail among the chain's stages.
unsigned GetChainTail(const CFilterChain& chain);
void ReleaseChain(CFilterChain& chain);

// Dry signal mixed with the reverb chain's wet signal (plus, with early
// reflections, the early chain's) delayed by the pre-delay within each
// block.
class CReverbProcess : public common::SuicideRefCounter<IFilterProcess> {
public:
    // Takes over the stages of both chains; the early chain may be empty.
    CReverbProcess(CFilterChain reverb, CFilterChain early, float reverbSignalRatio, std::uint32_t preDelay,
                   bool withEarlyReflections);
    ~CReverbProcess() override;
    void ProcessMono(std::vector<float>&, int) override {}
    void ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames) override;
    unsigned GetTailLength() override;
    bool NeedsStereo() override { return true; }

private:
    CFilterChain m_reverb;
    CFilterChain m_early;
    float m_ratio;
    std::uint32_t m_preDelay;
    bool m_withEarly;
};

// Multiplies every sample by the ratio.
class CGainProcess : public common::SuicideRefCounter<IFilterProcess> {
public:
    explicit CGainProcess(float ratio) : m_ratio(ratio) {}
    void ProcessMono(std::vector<float>& block, int frames) override;
    void ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames) override;
    unsigned GetTailLength() override { return 0; }
    bool NeedsStereo() override { return false; }

private:
    float m_ratio;
};

// Cuts every sample to +-threshold.
class CClipProcess : public common::SuicideRefCounter<IFilterProcess> {
public:
    explicit CClipProcess(float threshold) : m_threshold(threshold) {}
    void ProcessMono(std::vector<float>& block, int frames) override;
    void ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames) override;
    unsigned GetTailLength() override { return 0; }
    bool NeedsStereo() override { return false; }

private:
    float m_threshold;
};

// Scales a peak down to the threshold, the gain climbing back to 1 within
// the return time; both channels share one gain.
class CLimitProcess : public common::SuicideRefCounter<IFilterProcess> {
public:
    CLimitProcess(float threshold, std::uint32_t returnTime) : m_threshold(threshold), m_returnTime(returnTime) {}
    void ProcessMono(std::vector<float>& block, int frames) override;
    void ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames) override;
    unsigned GetTailLength() override { return 0; }
    bool NeedsStereo() override { return false; }

private:
    // The step that brings gain m back to 1 within the return time.
    float ReturnStep(float m) const;

    float m_threshold;
    std::uint32_t m_returnTime;
};

} // namespace zure

/*
 * Runs blocks of samples through chains of stages and implements the reverb, gain, clip and limit
 * stages. The reverb sends copies of the block through its own chains and mixes the result with
 * the dry signal; the other three change the samples in place and keep the block length.
 * RunChainStereo hands the same two vectors from stage to stage, so the order of a chain matters.
 * Chains hold counted references, which ReleaseChain gives back.
 */
#include "sound/filter/ReverbProcess.h"

#include <algorithm>
#include <cmath>

namespace zure {

void RunChainStereo(CFilterChain& chain, std::vector<float>& left, std::vector<float>& right, int frames)
{
    for (IFilterProcess* stage : chain)
        stage->ProcessStereo(left, right, frames);
}

unsigned GetChainTail(const CFilterChain& chain)
{
    unsigned tail = 0;
    for (IFilterProcess* stage : chain)
        tail = std::max(tail, stage->GetTailLength());
    return tail;
}

void ReleaseChain(CFilterChain& chain)
{
    for (IFilterProcess* stage : chain)
        stage->Release();
    // Cleared so that a second call finds nothing left to release.
    chain.clear();
}

CReverbProcess::CReverbProcess(CFilterChain reverb, CFilterChain early, float reverbSignalRatio,
                               std::uint32_t preDelay, bool withEarlyReflections)
    : m_reverb(std::move(reverb)),
      m_early(std::move(early)),
      m_ratio(reverbSignalRatio),
      m_preDelay(preDelay),
      m_withEarly(withEarlyReflections)
{
}

CReverbProcess::~CReverbProcess()
{
    ReleaseChain(m_reverb);
    ReleaseChain(m_early);
}

unsigned CReverbProcess::GetTailLength()
{
    const unsigned chains = std::max(GetChainTail(m_reverb), m_withEarly ? GetChainTail(m_early) : 0u);
    // Added in 64 bits and capped, so a long pre-delay cannot wrap the sum to a short tail.
    return static_cast<unsigned>(std::min<unsigned long long>(0xFFFFFFFFull,
                                                              static_cast<unsigned long long>(chains) + m_preDelay));
}

void CReverbProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames)
{
    const unsigned tail = GetTailLength();
    // The zeros go in before the copies are made, which gives the wet chains room to ring and the
    // mix room to hold it.
    AppendTail(left, tail, frames);
    AppendTail(right, tail, frames);
    std::vector<float> wetLeft = left;
    std::vector<float> wetRight = right;
    RunChainStereo(m_reverb, wetLeft, wetRight, frames);
    if (m_withEarly) {
        std::vector<float> earlyLeft = left;
        std::vector<float> earlyRight = right;
        RunChainStereo(m_early, earlyLeft, earlyRight, frames);
        for (std::size_t k = 0; k < wetLeft.size() && k < earlyLeft.size(); ++k)
            wetLeft[k] += earlyLeft[k];
        for (std::size_t k = 0; k < wetRight.size() && k < earlyRight.size(); ++k)
            wetRight[k] += earlyRight[k];
    }
    const float dry = 1.0f - m_ratio;
    auto mix = [&](std::vector<float>& block, const std::vector<float>& wet) {
        for (std::size_t k = 0; k < block.size(); ++k) {
            float value = dry * block[k];
            // The first test also keeps the unsigned subtraction from wrapping. With a pre-delay
            // of 100, frames 0 to 99 get no wet part and frame 100 gets wet[0].
            if (k >= m_preDelay && k - m_preDelay < wet.size())
                value += m_ratio * wet[k - m_preDelay];
            block[k] = value;
        }
    };
    mix(left, wetLeft);
    mix(right, wetRight);
}

void CGainProcess::ProcessMono(std::vector<float>& block, int)
{
    for (float& x : block)
        x *= m_ratio;
}

void CGainProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames)
{
    ProcessMono(left, frames);
    ProcessMono(right, frames);
}

void CClipProcess::ProcessMono(std::vector<float>& block, int)
{
    for (float& x : block) {
        if (x > m_threshold)
            x = m_threshold;
        else if (x < -m_threshold)
            x = -m_threshold;
    }
}

void CClipProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, int frames)
{
    ProcessMono(left, frames);
    ProcessMono(right, frames);
}

float CLimitProcess::ReturnStep(float m) const
{
    // A return time of 0 returns at once: any gain times this is above 1.
    if (m_returnTime == 0 || m <= 0.0f)
        return 1.0e30f;
    // Chosen so that m times the step raised to the return time is 1: m = 0.25 over 2 frames gives
    // a step of 2, and the gain goes 0.25, 0.5, 1.
    return 1.0f / std::pow(m, 1.0f / static_cast<float>(m_returnTime));
}

void CLimitProcess::ProcessMono(std::vector<float>& block, int)
{
    float gain = 1.0f;
    float step = 1.0f;
    for (float& x : block) {
        gain = std::min(gain * step, 1.0f);
        if (x * gain > m_threshold) {
            // Computed from the unscaled sample, so that x * gain lands on the threshold: 32000
            // against 16000 gives 0.5. The step is renewed too, as it depends on how far the gain
            // fell.
            gain = m_threshold / x;
            step = ReturnStep(gain);
        } else if (x * gain < -m_threshold) {
            gain = -m_threshold / x;
            step = ReturnStep(gain);
        }
        x *= gain;
    }
}

void CLimitProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, int)
{
    float gain = 1.0f;
    float step = 1.0f;
    const std::size_t frames = std::min(left.size(), right.size());
    for (std::size_t k = 0; k < frames; ++k) {
        gain = std::min(gain * step, 1.0f);
        const float l = left[k] * gain;
        const float r = right[k] * gain;
        // The louder channel decides for both, which keeps the balance between them.
        const bool leftLouder = std::fabs(l) > std::fabs(r);
        const float scaled = leftLouder ? l : r;
        const float raw = leftLouder ? left[k] : right[k];
        float m = 0.0f;
        if (scaled > m_threshold)
            m = m_threshold / raw;
        else if (scaled < -m_threshold)
            m = -m_threshold / raw;
        // While m is 0 the running gain applies. Otherwise m replaces it: with a threshold of
        // 16000, a pair of 32000 and 8000 gets m = 0.5 and becomes 16000 and 4000.
        if (m != 0.0f) {
            left[k] *= m;
            right[k] *= m;
            gain = m;
            step = ReturnStep(m);
        } else {
            left[k] = l;
            right[k] = r;
        }
    }
}

} // namespace zure
